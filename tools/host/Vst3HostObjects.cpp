/*
 * Implements the host-side objects a VST3 plug-in talks to: the application context with an
 * optional run loop, a component handler that forwards edits to a callback, a reusable parameter
 * change list and a growable in-memory stream. Each one answers queryInterface for FUnknown and
 * its own interface, and none of them counts references. ParameterChanges keeps its queues across
 * Clear and reuses them. The queues sit in a deque, so addresses already handed out stay valid as
 * the list grows.
 */
#include "tools/host/Vst3HostObjects.h"

#include <algorithm>

#include "tools/host/PluginBackend.h"

namespace host::vst3 {

using namespace Steinberg;

namespace {
template <typename I>
tresult Answer(I* self, const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, I::iid)) {
    *obj = self;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}
}  // namespace

// IRunLoop is answered only when the constructor asked for it, so the tool can also act as a host
// that offers no run loop.
tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, sv::IHostApplication::iid)) {
    *obj = static_cast<sv::IHostApplication*>(this);
    return kResultOk;
  }
  if (mOfferRunLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// Copies at most 127 characters and then a terminator, staying inside the 128 units of String128.
// Each byte becomes one UTF-16 unit on its own, so a multi-byte UTF-8 character turns into several
// units.
tresult PLUGIN_API HostApplication::getName(sv::String128 name) {
  size_t n = std::min<size_t>(mName.size(), 127);
  for (size_t i = 0; i < n; ++i) name[i] = static_cast<char16>(static_cast<unsigned char>(mName[i]));
  name[n] = 0;
  return kResultOk;
}

// A zero interval is accepted here, unlike in the editor frame. The interval is ignored because
// RunTimers fires every timer on each call.
tresult PLUGIN_API HostApplication::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) {
  if (!handler) return kInvalidArgument;
  mTimers.push_back(handler);
  return kResultOk;
}

tresult PLUGIN_API HostApplication::unregisterTimer(Linux::ITimerHandler* handler) {
  auto it = std::find(mTimers.begin(), mTimers.end(), handler);
  if (it == mTimers.end()) return kInvalidArgument;
  mTimers.erase(it);
  return kResultOk;
}

// Iterates a copy so that a callback can unregister timers; a timer removed earlier in the same
// pass is skipped.
void HostApplication::RunTimers() {
  std::vector<Linux::ITimerHandler*> timers = mTimers;
  for (auto* t : timers)  // a timer may unregister another
    if (std::find(mTimers.begin(), mTimers.end(), t) != mTimers.end()) t->onTimer();
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, obj); }
// All four handler methods only forward to the callback with a HostEvent kind, and each returns
// kResultOk. beginEdit and endEdit pass the value 0, and restartComponent passes its flags with id
// 0.
tresult PLUGIN_API ComponentHandler::beginEdit(sv::ParamID id) {
  mCallback(HostEvent::kBeginEdit, id, 0.0, 0);
  return kResultOk;
}
tresult PLUGIN_API ComponentHandler::performEdit(sv::ParamID id, sv::ParamValue value) {
  mCallback(HostEvent::kPerformEdit, id, value, 0);
  return kResultOk;
}
tresult PLUGIN_API ComponentHandler::endEdit(sv::ParamID id) {
  mCallback(HostEvent::kEndEdit, id, 0.0, 0);
  return kResultOk;
}
tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
  mCallback(HostEvent::kRestart, 0, 0.0, flags);
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, obj); }
tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& offset, sv::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  offset = mPoints[index].first;
  value = mPoints[index].second;
  return kResultOk;
}
// Appends without sorting or merging, so points keep the order they were added in; index is the
// new point's position.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 offset, sv::ParamValue value, int32& index) {
  mPoints.emplace_back(offset, value);
  index = getPointCount() - 1;
  return kResultOk;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, obj); }
// Only the first mUsed queues count. Queues past that point are kept from earlier lists for reuse,
// but they report null.
sv::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  return index >= 0 && index < mUsed ? &mQueues[index] : nullptr;
}
// An id already in the list gets its existing queue back, so all points for one id collect in one
// queue. Otherwise the first unused slot is reused with its old points cleared, or a new queue is
// appended. Example: after Clear with 3 queues kept, adding id 7 takes slot 0 and returns index 0.
sv::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const sv::ParamID& id, int32& index) {
  for (int32 i = 0; i < mUsed; ++i)
    if (mQueues[i].mId == id) {
      index = i;
      return &mQueues[i];
    }
  if (mUsed == static_cast<int32>(mQueues.size())) mQueues.emplace_back();
  ParamValueQueue& q = mQueues[mUsed];
  q.mId = id;
  q.mPoints.clear();
  index = mUsed++;
  return &q;
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, obj); }
// Reads what remains from mPos, up to numBytes. Past the end n is clamped to 0 and the call still
// succeeds; numBytesRead tells the caller how much was read. Example: with 10 bytes at position 8
// and numBytes 4, n is 2 and the position becomes 10.
tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
  int64 n = std::min<int64>(numBytes, static_cast<int64>(mBytes.size()) - mPos);
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(buffer, mBytes.data() + mPos, n);
  mPos += n;
  if (numBytesRead) *numBytesRead = static_cast<int32>(n);
  return kResultOk;
}
tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
  // After a seek past the end, resize zero-fills the gap before the new bytes are copied in.
  if (mPos + numBytes > static_cast<int64>(mBytes.size())) mBytes.resize(mPos + numBytes);
  if (numBytes > 0) std::memcpy(mBytes.data() + mPos, buffer, numBytes);
  mPos += numBytes;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultOk;
}
tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  // Any mode other than set or current counts from the end. A negative target is refused and
  // leaves the position as it was. A target past the end is allowed: reads there return 0 bytes,
  // and writes extend the buffer.
  int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPos : static_cast<int64>(mBytes.size());
  if (base + pos < 0) return kInvalidArgument;
  mPos = base + pos;
  if (result) *result = mPos;
  return kResultOk;
}
tresult PLUGIN_API MemoryStream::tell(int64* pos) {
  if (!pos) return kInvalidArgument;
  *pos = mPos;
  return kResultOk;
}

}  // namespace host::vst3
