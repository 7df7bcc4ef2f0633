/*
 * Provides the COM side shared by component, processor and controller in one object: one reference
 * count behind all four interfaces, the host context and component handler held with references,
 * and four bus lists that answer the host's bus queries. The wrapper fills the lists with the Add
 * methods, or empties them, and reads them back through AudioBuses and EventBuses. getBusCount,
 * getBusInfo, activateBus and getBusArrangement index into those same vectors. terminate clears
 * the buses and drops both references, after which initialize can take a new context.
 */
#include "platform/vst3/SingleComponentEffect.h"

#include <cstring>

#include "platform/vst3/Utf16.h"

namespace iplug::vst3 {

using namespace Steinberg;

SingleComponentEffect::~SingleComponentEffect() {
  // Releases whichever references terminate has not already dropped.
  if (mComponentHandler) mComponentHandler->release();
  if (mHostContext) mHostContext->release();
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // All four interfaces share one count, so a reference taken through any of them counts the same;
  // FUnknown and IPluginBase both resolve to the IComponent base.
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
      FUnknownPrivate::iidEqual(iid, sv::IComponent::iid))
    *obj = static_cast<sv::IComponent*>(this);
  else if (FUnknownPrivate::iidEqual(iid, sv::IAudioProcessor::iid))
    *obj = static_cast<sv::IAudioProcessor*>(this);
  else if (FUnknownPrivate::iidEqual(iid, sv::IProcessContextRequirements::iid))
    *obj = static_cast<sv::IProcessContextRequirements*>(this);
  else if (FUnknownPrivate::iidEqual(iid, sv::IEditController::iid))
    *obj = static_cast<sv::IEditController*>(this);
  else
    return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API SingleComponentEffect::addRef() { return ++mRefCount; }

uint32 PLUGIN_API SingleComponentEffect::release() {
  uint32 n = --mRefCount;
  if (n == 0) delete this;
  return n;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
  // A second initialize without terminate is refused. A null context is accepted, but leaves
  // mHostContext null, so a later initialize succeeds again.
  if (mHostContext) return kResultFalse;
  mHostContext = context;
  if (mHostContext) mHostContext->addRef();
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
  ClearBuses();
  if (mComponentHandler) {
    mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  if (mHostContext) {
    mHostContext->release();
    mHostContext = nullptr;
  }
  return kResultOk;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(sv::MediaType type, sv::BusDirection dir) {
  // Any direction other than input or output has no buses.
  if (dir != sv::kInput && dir != sv::kOutput) return 0;
  if (type == sv::kAudio) return static_cast<int32>(AudioBuses(dir).size());
  if (type == sv::kEvent) return static_cast<int32>(EventBuses(dir).size());
  return 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(sv::MediaType type, sv::BusDirection dir, int32 index,
                                                     sv::BusInfo& bus) {
  if (dir != sv::kInput && dir != sv::kOutput) return kInvalidArgument;
  // Zeroed first, so the name's tail and unset fields read as zero, even on the kInvalidArgument
  // returns below.
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = type;
  bus.direction = dir;
  if (type == sv::kAudio) {
    auto& list = AudioBuses(dir);
    if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
    const AudioBus& b = list[index];
    // The count comes from the arrangement's speaker bits: a stereo arrangement gives 2.
    bus.channelCount = sv::SpeakerArr::getChannelCount(b.arrangement);
    // 128 is the capacity of bus.name, in UTF-16 units.
    WidenInto(bus.name, 128, b.name);
    bus.busType = b.busType;
    bus.flags = static_cast<uint32>(b.flags);
    return kResultOk;
  }
  if (type == sv::kEvent) {
    auto& list = EventBuses(dir);
    if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
    const EventBus& b = list[index];
    // Event buses report their stored channel count, 16 unless set otherwise.
    bus.channelCount = b.channels;
    WidenInto(bus.name, 128, b.name);
    bus.busType = b.busType;
    bus.flags = static_cast<uint32>(b.flags);
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(sv::MediaType type, sv::BusDirection dir, int32 index,
                                                      TBool state) {
  if (dir != sv::kInput && dir != sv::kOutput) return kInvalidArgument;
  if (type == sv::kAudio) {
    auto& list = AudioBuses(dir);
    if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
    // Any nonzero TBool activates the bus.
    list[index].active = state != 0;
    return kResultOk;
  }
  if (type == sv::kEvent) {
    auto& list = EventBuses(dir);
    if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
    list[index].active = state != 0;
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(sv::BusDirection dir, int32 index,
                                                            sv::SpeakerArrangement& arr) {
  if (dir != sv::kInput && dir != sv::kOutput) return kInvalidArgument;
  // Only audio buses have an arrangement; the index is checked against the list for that
  // direction.
  auto& list = AudioBuses(dir);
  if (index < 0 || index >= static_cast<int32>(list.size())) return kInvalidArgument;
  arr = list[index].arrangement;
  return kResultOk;
}

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() {
  using R = sv::IProcessContextRequirements;
  // Asks the host for tempo, time signature, positions, cycle and transport state in each block's
  // process context.
  return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedTempo |
         R::kNeedTimeSignature | R::kNeedTransportState;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(sv::IComponentHandler* handler) {
  // Setting the same handler again is a no-op; releasing it first could drop its last reference
  // before the addRef.
  if (handler == mComponentHandler) return kResultOk;
  if (mComponentHandler) mComponentHandler->release();
  mComponentHandler = handler;
  if (mComponentHandler) mComponentHandler->addRef();
  return kResultOk;
}

void SingleComponentEffect::AddAudioInput(const std::string& name, sv::SpeakerArrangement arr, sv::BusType type,
                                          int32 flags) {
  // A new bus starts active exactly when its flags include kDefaultActive.
  mAudioIn.push_back({name, arr, type, flags, (flags & sv::BusInfo::kDefaultActive) != 0});
}

void SingleComponentEffect::AddAudioOutput(const std::string& name, sv::SpeakerArrangement arr, sv::BusType type,
                                           int32 flags) {
  mAudioOut.push_back({name, arr, type, flags, (flags & sv::BusInfo::kDefaultActive) != 0});
}

void SingleComponentEffect::AddEventInput(const std::string& name) { mEventIn.push_back({name}); }
void SingleComponentEffect::AddEventOutput(const std::string& name) { mEventOut.push_back({name}); }

// Only the audio list for that direction is emptied; event buses stay.
void SingleComponentEffect::RemoveAudioBuses(sv::BusDirection dir) { AudioBuses(dir).clear(); }

void SingleComponentEffect::ClearBuses() {
  // Leaves every list empty, so bus counts read zero until the buses are set up again.
  mAudioIn.clear();
  mAudioOut.clear();
  mEventIn.clear();
  mEventOut.clear();
}

}  // namespace iplug::vst3
