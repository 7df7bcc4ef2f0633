#pragma once
// A VST3 effect whose component, audio processor and edit controller are one object: the
// COM plumbing, the host context, the component handler and the bus lists. A format
// wrapper derives from it and supplies the plug-in's own answers.
#include <atomic>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace iplug::vst3 {

namespace sv = Steinberg::Vst;

struct AudioBus {
  std::string name;
  sv::SpeakerArrangement arrangement = 0;
  sv::BusType busType = sv::kMain;
  Steinberg::int32 flags = 0;
  bool active = false;
};

struct EventBus {
  std::string name;
  Steinberg::int32 channels = 16;
  sv::BusType busType = sv::kMain;
  Steinberg::int32 flags = 0;
  bool active = false;
};

class SingleComponentEffect : public sv::IComponent,
                              public sv::IAudioProcessor,
                              public sv::IProcessContextRequirements,
                              public sv::IEditController {
 public:
  SingleComponentEffect() = default;
  virtual ~SingleComponentEffect();
  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  // --- FUnknown (any thread): reference counts are atomic; never allocates or waits.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // --- IPluginBase (host main thread; may allocate): keeps the context with a reference.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // --- IComponent (host main thread, processing off; may allocate, never waits on the audio thread)
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API setIoMode(sv::IoMode) override { return Steinberg::kNotImplemented; }
  Steinberg::int32 PLUGIN_API getBusCount(sv::MediaType type, sv::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(sv::MediaType type, sv::BusDirection dir, Steinberg::int32 index,
                                           sv::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(sv::RoutingInfo&, sv::RoutingInfo&) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API activateBus(sv::MediaType type, sv::BusDirection dir, Steinberg::int32 index,
                                            Steinberg::TBool state) override;

  // --- IAudioProcessor defaults (host main thread; setProcessing may come on the audio thread: no allocation)
  Steinberg::tresult PLUGIN_API getBusArrangement(sv::BusDirection dir, Steinberg::int32 index,
                                                  sv::SpeakerArrangement& arr) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool) override { return Steinberg::kResultOk; }

  // --- IProcessContextRequirements (host main thread): transport, tempo and positions for DAW sync.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  // --- IEditController defaults (host main thread; may allocate)
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setComponentHandler(sv::IComponentHandler* handler) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString) override { return nullptr; }

  // --- Bus lists, for the wrapper's set-up and negotiation.
  void AddAudioInput(const std::string& name, sv::SpeakerArrangement arr, sv::BusType type, Steinberg::int32 flags);
  void AddAudioOutput(const std::string& name, sv::SpeakerArrangement arr, sv::BusType type, Steinberg::int32 flags);
  void AddEventInput(const std::string& name);
  void AddEventOutput(const std::string& name);
  void RemoveAudioBuses(sv::BusDirection dir);
  void ClearBuses();
  std::vector<AudioBus>& AudioBuses(sv::BusDirection dir) { return dir == sv::kInput ? mAudioIn : mAudioOut; }
  std::vector<EventBus>& EventBuses(sv::BusDirection dir) { return dir == sv::kInput ? mEventIn : mEventOut; }

 protected:
  Steinberg::FUnknown* HostContext() const { return mHostContext; }
  sv::IComponentHandler* ComponentHandler() const { return mComponentHandler; }

 private:
  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::FUnknown* mHostContext = nullptr;
  sv::IComponentHandler* mComponentHandler = nullptr;
  std::vector<AudioBus> mAudioIn, mAudioOut;
  std::vector<EventBus> mEventIn, mEventOut;
};

}  // namespace iplug::vst3
