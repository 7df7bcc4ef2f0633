#pragma once
// The host side of the VST3 interfaces the tool offers a plug-in: application context with a
// run loop, component handler, parameter change lists and memory streams. One thread.
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <deque>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace host::vst3 {

namespace sb = Steinberg;
namespace sv = Steinberg::Vst;

// Objects owned by the tool and handed to the plug-in by pointer: counting is not needed,
// the tool outlives every plug-in use of them.
#define HOST_FIXED_REFCOUNT                                             \
  sb::uint32 PLUGIN_API addRef() override { return 1; }                 \
  sb::uint32 PLUGIN_API release() override { return 1; }

class HostApplication : public sv::IHostApplication, public sb::Linux::IRunLoop {
 public:
  // offerRunLoop: the context answers for IRunLoop (the tool plays a host without one otherwise).
  explicit HostApplication(std::string name, bool offerRunLoop = true)
      : mName(std::move(name)), mOfferRunLoop(offerRunLoop) {}
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  sb::tresult PLUGIN_API getName(sv::String128 name) override;
  sb::tresult PLUGIN_API createInstance(sb::TUID, sb::TUID, void** obj) override {
    *obj = nullptr;
    return sb::kNotImplemented;
  }
  sb::tresult PLUGIN_API registerEventHandler(sb::Linux::IEventHandler*, sb::Linux::FileDescriptor) override {
    return sb::kNotImplemented;
  }
  sb::tresult PLUGIN_API unregisterEventHandler(sb::Linux::IEventHandler*) override { return sb::kNotImplemented; }
  sb::tresult PLUGIN_API registerTimer(sb::Linux::ITimerHandler* handler, sb::Linux::TimerInterval ms) override;
  sb::tresult PLUGIN_API unregisterTimer(sb::Linux::ITimerHandler* handler) override;
  // The GUI thread's turn: every registered timer fires once.
  void RunTimers();
  int NumTimers() const { return static_cast<int>(mTimers.size()); }

 private:
  std::string mName;
  bool mOfferRunLoop;
  std::vector<sb::Linux::ITimerHandler*> mTimers;
};

class ComponentHandler : public sv::IComponentHandler {
 public:
  using Callback = std::function<void(int kind, sv::ParamID id, double value, sb::int32 flags)>;
  explicit ComponentHandler(Callback cb) : mCallback(std::move(cb)) {}
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  sb::tresult PLUGIN_API beginEdit(sv::ParamID id) override;
  sb::tresult PLUGIN_API performEdit(sv::ParamID id, sv::ParamValue value) override;
  sb::tresult PLUGIN_API endEdit(sv::ParamID id) override;
  sb::tresult PLUGIN_API restartComponent(sb::int32 flags) override;

 private:
  Callback mCallback;
};

// final: the queues live in a deque that destroys them by their own type.
class ParamValueQueue final : public sv::IParamValueQueue {
 public:
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  sv::ParamID PLUGIN_API getParameterId() override { return mId; }
  sb::int32 PLUGIN_API getPointCount() override { return static_cast<sb::int32>(mPoints.size()); }
  sb::tresult PLUGIN_API getPoint(sb::int32 index, sb::int32& offset, sv::ParamValue& value) override;
  sb::tresult PLUGIN_API addPoint(sb::int32 offset, sv::ParamValue value, sb::int32& index) override;

  sv::ParamID mId = 0;
  std::vector<std::pair<sb::int32, sv::ParamValue>> mPoints;
};

class ParameterChanges : public sv::IParameterChanges {
 public:
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  sb::int32 PLUGIN_API getParameterCount() override { return mUsed; }
  sv::IParamValueQueue* PLUGIN_API getParameterData(sb::int32 index) override;
  sv::IParamValueQueue* PLUGIN_API addParameterData(const sv::ParamID& id, sb::int32& index) override;
  void Clear() { mUsed = 0; }

 private:
  std::deque<ParamValueQueue> mQueues;  // stable addresses while the plug-in holds a queue
  sb::int32 mUsed = 0;
};

class MemoryStream : public sb::IBStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<sb::uint8> bytes) : mBytes(std::move(bytes)) {}
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  sb::tresult PLUGIN_API read(void* buffer, sb::int32 numBytes, sb::int32* numBytesRead) override;
  sb::tresult PLUGIN_API write(void* buffer, sb::int32 numBytes, sb::int32* numBytesWritten) override;
  sb::tresult PLUGIN_API seek(sb::int64 pos, sb::int32 mode, sb::int64* result) override;
  sb::tresult PLUGIN_API tell(sb::int64* pos) override;
  const std::vector<sb::uint8>& Bytes() const { return mBytes; }

 private:
  std::vector<sb::uint8> mBytes;
  sb::int64 mPos = 0;
};

}  // namespace host::vst3
