#include "platform/vst3/IPlugVST3Component.h"

#include <cstring>

#include "platform/IByteChunk.h"
#include "platform/vst3/IPlugVST3View.h"
#include "platform/vst3/Utf16.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace iplug::vst3 {

using namespace Steinberg;

namespace {
constexpr int kMaxStateBytes = 64 << 20;  // a larger stream is not a state of ours
constexpr int kHostNameChars = 127;
}  // namespace

void PLUGIN_API IdleTimer::onTimer() { mOwner.Idle(); }

tresult PLUGIN_API IdleTimer::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
    *obj = this;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

IPlugVST3Component::IPlugVST3Component(std::unique_ptr<IPlugFormatBase> plug)
    : mPlug(std::move(plug)), mProcessor(*mPlug), mEditsWanted(mPlug->NParams()) {
  const int n = mPlug->NParams();
  mGestureOpen.reset(new std::atomic<bool>[n]);
  mGestureWanted.reset(new std::atomic<uint8_t>[n]);
  mGestureTaken.reset(new uint8_t[n]);
  for (int i = 0; i < n; ++i) {
    mGestureOpen[i] = false;
    mGestureWanted[i] = 0;
    mGestureTaken[i] = 0;
  }
  mPlug->SetHostLink(this);
}

IPlugVST3Component::~IPlugVST3Component() {
  mEditor.Close();
  if (mRunLoop) {
    mRunLoop->unregisterTimer(&mIdleTimer);
    mRunLoop->release();
  }
  mPlug->SetHostLink(nullptr);
  if (mFactoryContext) mFactoryContext->release();
}

void IPlugVST3Component::SetFactoryContext(FUnknown* context) {
  if (context) context->addRef();
  if (mFactoryContext) mFactoryContext->release();
  mFactoryContext = context;
}

tresult PLUGIN_API IPlugVST3Component::initialize(FUnknown* context) {
  HostCallScope call;
  if (SingleComponentEffect::initialize(context) != kResultOk) return kResultFalse;
  // The host sets its instances up on its UI thread: the thread its handler calls belong to.
  mPlug->Threads().SetUIThread();
  try {
    mProcessor.SetupBuses(*this);
    if (mPlug->GetHost() == kHostUninit && context) {
      sv::IHostApplication* app = nullptr;
      if (context->queryInterface(sv::IHostApplication::iid, reinterpret_cast<void**>(&app)) == kResultOk && app) {
        sv::String128 name{};
        if (app->getName(name) == kResultOk) {
          name[127] = 0;
          mPlug->SetHost(Narrow(name, kHostNameChars).c_str(), 0);
        }
        app->release();
      }
    }
    mPlug->OnParamReset(kReset);
    // The host's GUI run loop, where it offers one, drives the idle work every 20 ms.
    if (!TakeRunLoop(context)) TakeRunLoop(mFactoryContext);
  } catch (...) {
    return kResultFalse;
  }
  return kResultOk;
}

// Host GUI thread. Some hosts answer for their run loop only through the component handler,
// and only once they have one (Ardour, after a first editor of the instance).
bool IPlugVST3Component::TakeRunLoop(FUnknown* from) {
  if (mRunLoop || !from) return mRunLoop != nullptr;
  Linux::IRunLoop* loop = nullptr;
  if (from->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk || !loop) return false;
  if (loop->registerTimer(&mIdleTimer, 20) != kResultOk) {
    loop->release();
    return false;
  }
  mRunLoop = loop;
  return true;
}

tresult PLUGIN_API IPlugVST3Component::setComponentHandler(sv::IComponentHandler* handler) {
  HostCallScope call;
  const tresult result = SingleComponentEffect::setComponentHandler(handler);
  if (mPlug->Threads().OnUIThread()) TakeRunLoop(handler);
  return result;
}

tresult PLUGIN_API IPlugVST3Component::terminate() {
  HostCallScope call;
  // The editor's X connection closes here: an attached view's handlers go with it, before
  // the host's run loop polls a descriptor that a later open may reuse.
  if (mEditorOwner) mEditorOwner->EditorClosed();
  mEditor.Close();
  if (mRunLoop) {
    mRunLoop->unregisterTimer(&mIdleTimer);
    mRunLoop->release();
    mRunLoop = nullptr;
  }
  return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3Component::setActive(TBool state) {
  HostCallScope call;
  ScopedSetup setup(mGuard);
  if (!setup.Held()) return kResultFalse;
  tresult result = kResultOk;
  try {
    if (state) mPlug->OnReset();
    mPlug->OnActivate(state != 0);
  } catch (...) {
    result = kResultFalse;
  }
  return result;
}

tresult PLUGIN_API IPlugVST3Component::getState(IBStream* stream) {
  HostCallScope call;
  if (!stream) return kInvalidArgument;
  try {
    IByteChunk chunk;
    if (!mPlug->SerializeState(chunk)) return kResultFalse;
    const int32 bypass = mBypass;
    chunk.Put(&bypass);
    int32 written = 0;
    if (stream->write(chunk.GetData(), chunk.Size(), &written) != kResultOk || written != chunk.Size())
      return kResultFalse;
  } catch (...) {
    return kResultFalse;
  }
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3Component::setComponentState(IBStream*) {
  HostCallScope call;
  mInStateLoad = true;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3Component::setState(IBStream* stream) {
  HostCallScope call;
  mInStateLoad = true;
  if (!stream) return kInvalidArgument;
  try {
    IByteChunk chunk;
    uint8 buf[4096];
    for (;;) {
      int32 got = 0;
      if (stream->read(buf, sizeof buf, &got) != kResultOk || got <= 0) break;
      if (got > static_cast<int32>(sizeof buf)) return kResultFalse;  // a broken stream: more than buf holds
      if (chunk.Size() + got > kMaxStateBytes) return kResultFalse;
      chunk.PutBytes(buf, got);
    }
    // The whole load is checked before any of it is applied: a refused state changes nothing.
    const int pos = mPlug->CheckState(chunk, 0);
    // No block: the bytes are not a state of ours, and the bypass word would be their first four.
    if (pos <= 0) return kResultFalse;
    int32 bypass = 0;
    if (chunk.Get(&bypass, pos) < 0) return kResultFalse;  // no room for the bypass word
    if (mPlug->UnserializeState(chunk, 0) != pos) return kResultFalse;
    mBypass = bypass != 0 ? 1 : 0;
    mPlug->OnRestoreState();
  } catch (...) {
    return kResultFalse;
  }
  // The host may hold its own locks around this call: the new values are announced at the
  // next safe point, like the latency the load may have changed.
  if (ComponentHandler()) mValuesPending = true;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3Component::setBusArrangements(sv::SpeakerArrangement* inputs, int32 numIns,
                                                          sv::SpeakerArrangement* outputs, int32 numOuts) {
  HostCallScope call;
  ScopedSetup setup(mGuard);
  if (!setup.Held()) return kResultFalse;
  try {
    return mProcessor.SetBusArrangements(*this, inputs, numIns, outputs, numOuts) ? kResultTrue : kResultFalse;
  } catch (...) {
    return kResultFalse;
  }
}

tresult PLUGIN_API IPlugVST3Component::canProcessSampleSize(int32 size) {
  return size == sv::kSample32 || size == sv::kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IPlugVST3Component::getLatencySamples() {
  const int latency = mPlug->GetLatency();
  return latency > 0 ? static_cast<uint32>(latency) : 0;
}

tresult PLUGIN_API IPlugVST3Component::setupProcessing(sv::ProcessSetup& setup) {
  HostCallScope call;
  ScopedSetup held(mGuard);
  if (!held.Held()) return kResultFalse;
  return mProcessor.SetupProcessing(setup) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3Component::process(sv::ProcessData& data) {
  // No HostCallScope here: the audio thread never calls the handler, and its first touch of a
  // loaded library's thread-local storage may allocate.
  mPlug->Threads().EnterAudio();
  mOutputChanges = data.outputParameterChanges;
  if (mGuard.TryBeginBlock()) {
    mProcessor.PrepareProcessContext(data.processContext);
    mProcessor.ProcessAudio(data, mBypass != 0);
    mGuard.EndBlock();
  } else {
    mProcessor.SkipAudio(data);  // a set-up call runs meanwhile
  }
  mOutputChanges = nullptr;
  mInStateLoad = false;  // the host runs its audio again: a state load before is over
  mPlug->Threads().LeaveAudio();
  return kResultOk;
}

// --- Edit controller

int32 PLUGIN_API IPlugVST3Component::getParameterCount() { return mPlug->NParams(); }

tresult PLUGIN_API IPlugVST3Component::getParameterInfo(int32 paramIndex, sv::ParameterInfo& info) {
  HostCallScope call;
  const IParam* p = mPlug->GetParam(paramIndex);
  if (!p) return kInvalidArgument;
  std::memset(static_cast<void*>(&info), 0, sizeof info);
  info.id = static_cast<sv::ParamID>(paramIndex);
  WidenInto(info.title, 128, p->GetName());
  WidenInto(info.shortTitle, 128, p->GetName());
  WidenInto(info.units, 128, p->GetLabel());
  info.stepCount = p->GetNumSteps();
  info.defaultNormalizedValue = p->ToNormalized(p->GetDefault());
  info.unitId = 0;  // the root unit
  int32 flags = 0;
  if (p->GetCanAutomate()) flags |= sv::ParameterInfo::kCanAutomate;
  if (p->Type() == IParam::kTypeEnum) flags |= sv::ParameterInfo::kIsList;
  info.flags = flags;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3Component::getParamStringByValue(sv::ParamID id, sv::ParamValue v, sv::String128 out) {
  HostCallScope call;
  IdleFromHostCall();
  const IParam* p = mPlug->GetParam(static_cast<int>(id));
  if (!p || !out) return kInvalidArgument;
  try {
    WidenInto(out, 128, p->GetDisplay(p->FromNormalized(v)));
  } catch (...) {
    return kResultFalse;
  }
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3Component::getParamValueByString(sv::ParamID id, sv::TChar* text,
                                                             sv::ParamValue& valueNormalized) {
  HostCallScope call;
  IdleFromHostCall();
  const IParam* p = mPlug->GetParam(static_cast<int>(id));
  if (!p || !text) return kInvalidArgument;
  try {
    double plain = 0.0;
    if (!p->StringToValue(Narrow(text, 127), plain)) return kResultFalse;
    valueNormalized = p->ToNormalized(plain);
  } catch (...) {
    return kResultFalse;
  }
  return kResultOk;
}

sv::ParamValue PLUGIN_API IPlugVST3Component::normalizedParamToPlain(sv::ParamID id, sv::ParamValue v) {
  HostCallScope call;
  IdleFromHostCall();
  const IParam* p = mPlug->GetParam(static_cast<int>(id));
  return p ? p->FromNormalized(v) : v;
}

sv::ParamValue PLUGIN_API IPlugVST3Component::plainParamToNormalized(sv::ParamID id, sv::ParamValue plain) {
  HostCallScope call;
  IdleFromHostCall();
  const IParam* p = mPlug->GetParam(static_cast<int>(id));
  return p ? p->ToNormalized(plain) : plain;
}

sv::ParamValue PLUGIN_API IPlugVST3Component::getParamNormalized(sv::ParamID id) {
  HostCallScope call;
  const IParam* p = mPlug->GetParam(static_cast<int>(id));
  return p ? p->GetNormalized() : 0.0;
}

// The host's controller side brings its copy in line and the editor shows it; the change
// reaches the plug-in's dispatch with the next block, as the host queues it for process.
tresult PLUGIN_API IPlugVST3Component::setParamNormalized(sv::ParamID id, sv::ParamValue value) {
  HostCallScope call;
  IParam* p = mPlug->GetParam(static_cast<int>(id));
  if (!p) return kInvalidArgument;
  if (!(value >= 0.0)) value = 0.0;
  if (value > 1.0) value = 1.0;
  mPlug->SetParameterFromHost(static_cast<int>(id), value, false);
  if (mPlug->Threads().OnUIThread() && !OnAudioThread()) mPlug->OnParamChangeUI(static_cast<int>(id), kHost);
  return kResultOk;
}

// --- Host link

void IPlugVST3Component::InformHostOfParamChange(int idx, double normalized) {
  if (idx < 0 || idx >= mPlug->NParams()) return;
  if (OnAudioThread()) {
    // Inside process: an output parameter change of this block, at the piece it came from.
    if (!mOutputChanges) return;
    int32 queueIdx = 0, pointIdx = 0;
    if (sv::IParamValueQueue* q = mOutputChanges->addParameterData(static_cast<sv::ParamID>(idx), queueIdx))
      q->addPoint(mProcessor.PieceOffset(), normalized, pointIdx);
    return;
  }
  if (!ComponentHandler()) return;
  if (!mPlug->Threads().MayCallHost()) {
    mEditsWanted.Mark(idx);
    mEditsPending = true;
    return;
  }
  ServeHandOvers();  // what waits goes first
  // One edit, inside a gesture only when one is open: the plug-in opens gestures itself where a
  // host needs them (Write Automation, per-write gestures of the gain automation), and under
  // hosts that must get none (Reason) a gesture of our own would be one too many.
  CallHandler([&](sv::IComponentHandler& h) { h.performEdit(static_cast<sv::ParamID>(idx), normalized); });
}

void IPlugVST3Component::BeginInformHostOfParamChange(int idx) { InformHostOfGesture(idx, true); }

void IPlugVST3Component::EndInformHostOfParamChange(int idx) { InformHostOfGesture(idx, false); }

void IPlugVST3Component::InformHostOfGesture(int idx, bool open) {
  if (idx < 0 || idx >= mPlug->NParams() || !ComponentHandler()) return;
  if (!mPlug->Threads().MayCallHost()) {
    mGestureWanted[idx].fetch_or(open ? kWantOpen : kWantClose);
    mGesturePending = true;
    return;
  }
  ServeHandOvers();
  if (mGestureOpen[idx].exchange(open) != open)
    CallHandler([&](sv::IComponentHandler& h) {
      open ? h.beginEdit(static_cast<sv::ParamID>(idx)) : h.endEdit(static_cast<sv::ParamID>(idx));
    });
}

void IPlugVST3Component::InformHostOfLatencyChange(int) {
  // A host answers restartComponent by de- and re-activating the processor, under its own
  // locks: only where it may be called; getLatencySamples already gives the new value.
  if (!ComponentHandler()) return;
  mLatencyPending = true;
  if (mPlug->Threads().MayCallHost()) ServeHandOvers();
}

void IPlugVST3Component::Idle() {
  if (mInIdle) return;  // a host call made from inside the idle work
  mInIdle = true;
  // The run loop's timer is a safe point unless the host runs it from inside one of its calls.
  const bool safe = HostCallScope::Depth() == 0 || mPlug->Threads().InOutermostUICall();
  if (safe) ServeHandOvers();
  mPlug->OnIdle();
  if (safe) ServeHandOvers();
  mLastIdle = std::chrono::steady_clock::now();
  mInIdle = false;
}

void IPlugVST3Component::IdleFromHostCall() {
  // Without a run loop, the host's display calls on its UI thread that are not nested in
  // another host call are the safe points, outside a state load; its state, program and
  // parameter-value calls never are (a host may hold its locks around them).
  if (!mPlug->Threads().InOutermostUICall()) return;
  if (!mRunLoop) TakeRunLoop(ComponentHandler());
  if (!mRunLoop && mInStateLoad) return;
  if (mRunLoop) return;
  if (mIdleDrivenByView) {
    ServeHandOvers();
    return;
  }
  if (std::chrono::steady_clock::now() - mLastIdle >= std::chrono::milliseconds(20)) {
    Idle();
    mEditor.Tick();  // an open editor without a run loop at all ticks on these calls too
  } else {
    ServeHandOvers();
  }
}

IPlugView* PLUGIN_API IPlugVST3Component::createView(FIDString name) {
  HostCallScope call;
  if (!name || std::strcmp(name, sv::ViewType::kEditor) != 0 || !EditorWindow::Offered(*mPlug)) return nullptr;
  try {
    return new IPlugVST3View(*this);
  } catch (...) {
    return nullptr;
  }
}

void IPlugVST3Component::ServeHandOvers() {
  if (OnAudioThread()) return;
  int32 flags = 0;
  if (mLatencyPending.TestAndClear()) flags |= sv::kLatencyChanged;
  if (mValuesPending.TestAndClear()) flags |= sv::kParamValuesChanged;
  if (flags) CallHandler([&](sv::IComponentHandler& h) { h.restartComponent(flags); });
  const bool gestures = mGesturePending.TestAndClear();
  const int n = mPlug->NParams();
  if (gestures)
    for (int i = 0; i < n; ++i) {
      mGestureTaken[i] = mGestureWanted[i].exchange(0);
      if ((mGestureTaken[i] & kWantOpen) && !mGestureOpen[i].exchange(true))
        CallHandler([&](sv::IComponentHandler& h) { h.beginEdit(static_cast<sv::ParamID>(i)); });
    }
  if (mEditsPending.TestAndClear())
    mEditsWanted.Take([&](int i) {
      const double value = mPlug->GetParam(i)->GetNormalized();
      CallHandler([&](sv::IComponentHandler& h) { h.performEdit(static_cast<sv::ParamID>(i), value); });
    });
  if (gestures)
    for (int i = 0; i < n; ++i)
      if ((mGestureTaken[i] & kWantClose) && mGestureOpen[i].exchange(false))
        CallHandler([&](sv::IComponentHandler& h) { h.endEdit(static_cast<sv::ParamID>(i)); });
}

}  // namespace iplug::vst3
