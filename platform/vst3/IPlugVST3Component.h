#pragma once
// The VST3 face of one plug-in instance: component, audio processor and edit controller in
// one object around the plug-in, and the plug-in's link back to its host.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/EditorWindow.h"
#include "platform/HostCallRule.h"
#include "platform/IHostLink.h"
#include "platform/ParamHandOver.h"
#include "platform/ProcessGuard.h"
#include "platform/Relaxed.h"
#include "platform/vst3/IPlugVST3ProcessorBase.h"
#include "platform/vst3/SingleComponentEffect.h"
#include "pluginterfaces/gui/iplugview.h"

namespace iplug::vst3 {

class IPlugVST3Component;
class IPlugVST3View;

// Ticks the instance's idle work on the host's GUI run loop (every 20 ms).
class IdleTimer : public Steinberg::Linux::ITimerHandler {
 public:
  explicit IdleTimer(IPlugVST3Component& owner) : mOwner(owner) {}
  // GUI thread.
  void PLUGIN_API onTimer() override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  // Lives exactly as long as its owner, which unregisters it first.
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  IPlugVST3Component& mOwner;
};

class IPlugVST3Component : public SingleComponentEffect, public IHostLink {
 public:
  // Takes ownership of the plug-in.
  explicit IPlugVST3Component(std::unique_ptr<IPlugFormatBase> plug);
  ~IPlugVST3Component() override;

  // --- IPluginBase (host main thread; may allocate)
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  // Also asks the handler for the host's run loop.
  Steinberg::tresult PLUGIN_API setComponentHandler(sv::IComponentHandler* handler) override;

  // --- IComponent (host main thread; the state calls allocate, none waits on the audio thread)
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // One override serves IComponent's and IEditController's setState and getState alike.
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
  // The controller's copy of the component state: the same object, nothing to copy.
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;

  // --- IAudioProcessor: set-up calls on the host main thread with processing off (they may
  // allocate and take the reset lock; one that comes while a block runs waits for its end, and
  // one from inside process is refused); process on the audio thread (no allocation, no
  // waiting: a block that comes while a set-up runs is silent). setActive is a set-up call too.
  Steinberg::tresult PLUGIN_API setBusArrangements(sv::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   sv::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(sv::ProcessSetup& setup) override;
  // Audio thread.
  Steinberg::tresult PLUGIN_API process(sv::ProcessData& data) override;

  // --- IEditController (host main thread; setParamNormalized also from the host's automation
  // thread): no waiting; only the string conversions allocate.
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex, sv::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(sv::ParamID id, sv::ParamValue valueNormalized,
                                                      sv::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(sv::ParamID id, sv::TChar* string,
                                                      sv::ParamValue& valueNormalized) override;
  sv::ParamValue PLUGIN_API normalizedParamToPlain(sv::ParamID id, sv::ParamValue valueNormalized) override;
  sv::ParamValue PLUGIN_API plainParamToNormalized(sv::ParamID id, sv::ParamValue plainValue) override;
  sv::ParamValue PLUGIN_API getParamNormalized(sv::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(sv::ParamID id, sv::ParamValue value) override;

  // --- IHostLink: the plug-in tells the host (any thread; never allocates or waits). Sent at
  // once only where the host may be called (HostThreads::MayCallHost); else queued for the
  // next safe point, and the audio thread's edits become output changes of its block.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latency) override;

  // Host UI thread, at a safe point (the run loop's timer): sends what is queued, then the
  // plug-in's idle work.
  void Idle();
  // Host UI thread, at a safe point only: sends what is queued to the component handler.
  void ServeHandOvers();

  IPlugFormatBase& Plug() { return *mPlug; }

  // --- Editor (host GUI thread): a view for "editor" while the instance offers one.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  EditorWindow& Editor() { return mEditor; }
  // The view whose window shows the editor now (a host may make a second view; the last
  // attached one has the editor), or null.
  IPlugVST3View* mEditorOwner = nullptr;
  // The host's run loop (from the initialise context, the factory's or the handler), or null.
  Steinberg::Linux::IRunLoop* RunLoop() const { return mRunLoop; }
  bool HasIdleTimer() const { return mRunLoop != nullptr; }
  // An open view's timer runs the idle work (a host that offers its run loop only to views).
  void SetIdleDrivenByView(bool driven) { mIdleDrivenByView = driven; }
  // Host thread that creates the instance: the factory's host context, asked for a run loop
  // when the initialise context has none.
  void SetFactoryContext(Steinberg::FUnknown* context);

 private:
  bool OnAudioThread() const { return mPlug->Threads().OnAudioThread(); }
  // Every call to the handler goes through here: it counts as a host call on this thread.
  template <typename Call>
  void CallHandler(Call&& call) {
    if (sv::IComponentHandler* handler = ComponentHandler()) {
      HostCallScope scope;
      call(*handler);
    }
  }
  // Sends (at once) or queues one gesture edge of a parameter.
  void InformHostOfGesture(int idx, bool open);

  std::unique_ptr<IPlugFormatBase> mPlug;
  IPlugVST3ProcessorBase mProcessor;
  ProcessGuard mGuard;  // set-up calls against the audio blocks
  Relaxed<int> mBypass{0};  // the state's bypass word; the audio passes unchanged while set
  sv::IParameterChanges* mOutputChanges = nullptr;  // audio thread only, inside process
  // Announcements queued for the next safe point: a latency change, new values after a state
  // load, the plug-in's own edits (the parameter's value at sending time) and gesture edges
  // (kWantOpen / kWantClose bits; at sending, opens go first, then the edits, then closes).
  Flag mLatencyPending;
  Flag mValuesPending;
  // A host's state load, and whatever it reads back after it (values, their display texts),
  // may run under the host's locks: the display calls of a host without a run loop send
  // nothing from the load on until the host runs an audio block again (Ardour keeps the audio
  // out for the whole load, and reads every changed value back inside it).
  Relaxed<bool> mInStateLoad{false};
  ParamHandOver mEditsWanted;
  Flag mEditsPending;
  enum : uint8_t { kWantOpen = 1, kWantClose = 2 };
  std::unique_ptr<std::atomic<bool>[]> mGestureOpen;  // gestures open towards the host (UI thread)
  std::unique_ptr<std::atomic<uint8_t>[]> mGestureWanted;
  std::unique_ptr<uint8_t[]> mGestureTaken;  // UI thread: the edges one sending takes
  Flag mGesturePending;
  IdleTimer mIdleTimer{*this};
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  Steinberg::FUnknown* mFactoryContext = nullptr;  // with a reference
  // Hosts without a run loop: the idle work runs on their display calls on the UI thread
  // (parameter texts and conversions) that are not nested in another host call, at most once
  // per tick; the queued announcements go with each of them.
  std::chrono::steady_clock::time_point mLastIdle{};
  bool mIdleDrivenByView = false;
  bool mInIdle = false;
  void IdleFromHostCall();
  // Registers the idle timer with the run loop from's object offers; true when there is one.
  bool TakeRunLoop(Steinberg::FUnknown* from);
  EditorWindow mEditor{*mPlug};
};

}  // namespace iplug::vst3
