#pragma once
// A VST3 host that, like Ardour, holds one non-recursive lock of its own across the calls it
// makes into the plug-in to load a state, a preset or a program, and takes the same lock when
// the plug-in calls its component handler (restartComponent de- and re-activates the
// processor, then reads the latency). A handler call that would wait for the lock its own
// thread holds is recorded as a deadlock and returns at once; one that waits for another
// thread gives up after a generous bound with a message: a test never hangs.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/IPlugVST3Component.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vst3test {

class LockingHost : public Steinberg::Vst::IComponentHandler {
 public:
  struct Call {
    std::string what;  // "restartComponent", "performEdit", "beginEdit", "endEdit"
    std::thread::id thread;
    int32_t flagsOrId;
  };

  // The host's instance, initialised and set up by the caller; the host becomes its handler.
  void Attach(iplug::vst3::IPlugVST3Component* component) {
    mComponent = component;
    component->setComponentHandler(this);
    mLatency = static_cast<int>(component->getLatencySamples());
  }
  void Detach() {
    if (mComponent) mComponent->setComponentHandler(nullptr);
    mComponent = nullptr;
  }

  // Runs call as the host's entry point `what` with the host lock held on this thread.
  template <typename F>
  void Locked(const char* what, F&& call) {
    mLock.lock();
    mOwner.store(std::this_thread::get_id());
    mHeldBy.store(what);
    call();
    mHeldBy.store("");
    mOwner.store(std::thread::id{});
    mLock.unlock();
  }

  // The latency the host compensates: read at attach and after each latency restart.
  int Latency() const { return mLatency.load(); }
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> g(mRecordLock);
    return mCalls;
  }
  std::vector<std::string> Deadlocks() const {
    std::lock_guard<std::mutex> g(mRecordLock);
    return mDeadlocks;
  }
  void ClearRecord() {
    std::lock_guard<std::mutex> g(mRecordLock);
    mCalls.clear();
    mDeadlocks.clear();
  }

  // --- IComponentHandler
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override {
    Record("restartComponent", flags);
    if (!Acquire("restartComponent")) return Steinberg::kResultOk;
    if (flags & Steinberg::Vst::kLatencyChanged) {
      mComponent->setActive(false);
      mComponent->setActive(true);
      mLatency = static_cast<int>(mComponent->getLatencySamples());
    }
    if (flags & Steinberg::Vst::kParamValuesChanged)
      for (int i = 0; i < mComponent->getParameterCount(); ++i) mComponent->getParamNormalized(i);
    Release();
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue) override {
    return Edit("performEdit", id);
  }
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override { return Edit("beginEdit", id); }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return Edit("endEdit", id); }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid)) {
      *obj = this;
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  // The bound only guards against a hang; a sound plug-in never comes near it.
  static constexpr std::chrono::seconds kDeadlockBound{60};

  Steinberg::tresult Edit(const char* what, Steinberg::Vst::ParamID id) {
    Record(what, static_cast<int32_t>(id));
    if (Acquire(what)) Release();
    return Steinberg::kResultOk;
  }
  void Record(const char* what, int32_t flagsOrId) {
    std::lock_guard<std::mutex> g(mRecordLock);
    mCalls.push_back({what, std::this_thread::get_id(), flagsOrId});
  }
  bool Acquire(const char* what) {
    if (mOwner.load() == std::this_thread::get_id()) {
      Deadlock(std::string(what) + " was called inside the host's " + mHeldBy.load() +
               ", while the host holds its lock on this thread: a real host hangs here");
      return false;
    }
    if (!mLock.try_lock_for(kDeadlockBound)) {
      Deadlock(std::string(what) + " waited 60 s for the host lock held by " + mHeldBy.load() +
               " on another thread: deadlock");
      return false;
    }
    mOwner.store(std::this_thread::get_id());
    return true;
  }
  void Release() {
    mOwner.store(std::thread::id{});
    mLock.unlock();
  }
  void Deadlock(std::string message) {
    std::lock_guard<std::mutex> g(mRecordLock);
    mDeadlocks.push_back(std::move(message));
  }

  iplug::vst3::IPlugVST3Component* mComponent = nullptr;
  std::timed_mutex mLock;
  std::atomic<std::thread::id> mOwner{};
  std::atomic<const char*> mHeldBy{""};
  std::atomic<int> mLatency{0};
  mutable std::mutex mRecordLock;
  std::vector<Call> mCalls;
  std::vector<std::string> mDeadlocks;
};

}  // namespace vst3test
