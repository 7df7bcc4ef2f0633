// The VST3 backend: loads a bundle through GetPluginFactory and drives instances through
// IComponent, IAudioProcessor and IEditController.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/vst3/Utf16.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Vst3Editor.h"
#include "tools/host/Vst3HostObjects.h"

namespace host {

namespace {

using namespace Steinberg;
using namespace host::vst3;
using iplug::vst3::Narrow;

// Builds the 32-character uppercase hex form of a 16-byte class id, two digits per byte; for
// example, bytes 0x0A then 0xFF begin the text as "0AFF". Each byte goes through unsigned char
// first, so high bytes print as two digits and are not sign-extended.
std::string Hex(const TUID cid) {
  std::string s;
  char b[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(cid[i]));
    s += b;
  }
  return s;
}

// Reads a fixed-size text field that may fill its array with no terminator: strnlen stops at the
// first NUL or at n. A 64-byte field filled completely yields all 64 characters.
std::string Field(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

// Wraps one created VST3 class. The component, its processor and its controller all come from the
// same object, and controller callbacks reach this instance through mHandler as HostEvents.
class Vst3Instance : public PluginInstance {
 public:
  // The handler's lambda captures this, so every callback the controller makes through mHandler
  // lands in OnHandler of this instance.
  Vst3Instance(const HostOptions& options)
      : mApp(options.hostName, options.offerRunLoop),
        mHandler([this](int kind, sv::ParamID id, double value, int32 flags) { OnHandler(kind, id, value, flags); }) {}

  // Tears down in the reverse order of Init. Processing stops first, then the handler is detached
  // before the controller's reference goes. The component is terminated only after both interface
  // references taken from it are released.
  ~Vst3Instance() override {
    if (mActive) SetActive(false);
    if (mController) {
      mController->setComponentHandler(nullptr);
      mController->release();
    }
    if (mProcessor) mProcessor->release();
    if (mComponent) {
      mComponent->terminate();
      mComponent->release();
    }
  }

  // The steps run in a fixed order: create as IComponent, initialize with the host application,
  // then query the processor and controller from the component itself. A failure at any step
  // leaves the pointers obtained so far for the destructor to release.
  bool Init(IPluginFactory* factory, const TUID cid, std::string& error) {
    if (factory->createInstance(cid, sv::IComponent::iid, reinterpret_cast<void**>(&mComponent)) != kResultOk ||
        !mComponent) {
      error = "createInstance failed";
      return false;
    }
    if (mComponent->initialize(static_cast<sv::IHostApplication*>(&mApp)) != kResultOk) {
      error = "initialize failed";
      return false;
    }
    if (mComponent->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor)) != kResultOk) {
      error = "no IAudioProcessor";
      return false;
    }
    if (mComponent->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&mController)) != kResultOk) {
      error = "not a single-component effect (no IEditController on the component)";
      return false;
    }
    mController->setComponentHandler(&mHandler);
    return true;
  }

  // --- Parameters
  int NumParams() override { return mController->getParameterCount(); }
  // Titles and units are String128 fields, hence the length of 128. The automate and read-only
  // booleans are taken from the same flags that are also copied whole.
  bool GetParamInfo(int index, ParamInfo& info) override {
    sv::ParameterInfo pi{};
    if (mController->getParameterInfo(index, pi) != kResultOk) return false;
    info.id = pi.id;
    info.title = Narrow(pi.title, 128);
    info.shortTitle = Narrow(pi.shortTitle, 128);
    info.units = Narrow(pi.units, 128);
    info.stepCount = pi.stepCount;
    info.defaultNormalized = pi.defaultNormalizedValue;
    info.flags = pi.flags;
    info.canAutomate = (pi.flags & sv::ParameterInfo::kCanAutomate) != 0;
    info.readOnly = (pi.flags & sv::ParameterInfo::kIsReadOnly) != 0;
    return true;
  }
  double GetParamNormalized(uint32_t id) override { return mController->getParamNormalized(id); }
  // Any result other than kResultOk gives an empty string, so an empty text can also mean the
  // plug-in refused the value.
  std::string ParamToText(uint32_t id, double normalized) override {
    sv::String128 s{};
    if (mController->getParamStringByValue(id, normalized, s) != kResultOk) return "";
    return Narrow(s, 128);
  }
  // The text is widened into a 128-unit buffer, and normalized is written only by the plug-in's
  // call.
  bool TextToParam(uint32_t id, const std::string& text, double& normalized) override {
    sv::String128 s{};
    iplug::vst3::WidenInto(s, 128, text);
    return mController->getParamValueByString(id, s, normalized) == kResultOk;
  }
  double NormalizedToPlain(uint32_t id, double normalized) override {
    return mController->normalizedParamToPlain(id, normalized);
  }
  // Two copies are updated. The controller takes the value at once, and the processor gets a point
  // at sampleOffset in the queue that the next Process hands over and then clears.
  void SetParam(uint32_t id, double normalized, int sampleOffset) override {
    mController->setParamNormalized(id, normalized);  // the host's controller copy, as hosts keep it
    int32 qi = 0, pi = 0;
    if (auto* q = mInChanges.addParameterData(id, qi)) q->addPoint(sampleOffset, normalized, pi);
  }
  // Unlike SetParam, this queues the point for the processor only and leaves the controller's
  // value as it was.
  void AutomateParam(uint32_t id, double normalized, int sampleOffset) override {
    int32 qi = 0, pi = 0;
    if (auto* q = mInChanges.addParameterData(id, qi)) q->addPoint(sampleOffset, normalized, pi);
  }
  void SetParamNow(uint32_t id, double normalized) override { mController->setParamNormalized(id, normalized); }

  // --- Buses
  std::vector<BusInfo> Buses(bool input) override {
    // Buses whose info call fails are skipped, so positions in the returned list can differ from
    // the plug-in's bus indices.
    std::vector<BusInfo> out;
    const auto dir = input ? sv::kInput : sv::kOutput;
    for (int32 i = 0; i < mComponent->getBusCount(sv::kAudio, dir); ++i) {
      sv::BusInfo bi{};
      if (mComponent->getBusInfo(sv::kAudio, dir, i, bi) != kResultOk) continue;
      BusInfo b;
      b.name = Narrow(bi.name, 128);
      b.channels = bi.channelCount;
      b.busType = bi.busType;
      b.flags = bi.flags;
      sv::SpeakerArrangement arr = 0;
      if (mProcessor->getBusArrangement(dir, i, arr) == kResultOk) b.arrangement = arr;
      out.push_back(b);
    }
    return out;
  }
  // The masks are passed through unchanged as speaker arrangements. Success needs kResultTrue, so
  // a plug-in that declines keeps its previous arrangement.
  bool ProposeArrangement(const std::vector<uint64_t>& inputs, const std::vector<uint64_t>& outputs) override {
    std::vector<sv::SpeakerArrangement> in(inputs.begin(), inputs.end()), out(outputs.begin(), outputs.end());
    return mProcessor->setBusArrangements(in.data(), static_cast<int32>(in.size()), out.data(),
                                          static_cast<int32>(out.size())) == kResultTrue;
  }

  // --- Processing
  bool Setup(double sampleRate, int maxBlockSize, bool double64) override {
    // 64-bit processing is used only when both the caller asks for it and the processor reports
    // support for kSample64.
    mDouble = double64 && mProcessor->canProcessSampleSize(sv::kSample64) == kResultTrue;
    sv::ProcessSetup setup{sv::kRealtime, mDouble ? sv::kSample64 : sv::kSample32, maxBlockSize, sampleRate};
    mSampleRate = sampleRate;
    mMaxBlock = maxBlockSize;
    if (mProcessor->setupProcessing(setup) != kResultOk) return false;
    // Float mode needs buffers of its own: 64 per direction, each maxBlockSize long. Process picks
    // one by channel number modulo 64.
    for (auto* list : {&mInFloat, &mOutFloat}) {
      list->assign(64, std::vector<float>(maxBlockSize, 0.f));
    }
    return true;
  }
  // On activation every audio bus is switched on before setActive, and processing starts last.
  // Deactivation stops processing before deactivating. mActive stays unchanged if setActive(true)
  // fails.
  bool SetActive(bool active) override {
    if (active) {
      for (bool input : {true, false}) {
        const auto n = static_cast<int32>(Buses(input).size());
        for (int32 i = 0; i < n; ++i) mComponent->activateBus(sv::kAudio, input ? sv::kInput : sv::kOutput, i, true);
      }
      if (mComponent->setActive(true) != kResultOk) return false;
      mProcessor->setProcessing(true);
    } else {
      mProcessor->setProcessing(false);
      mComponent->setActive(false);
    }
    mActive = active;
    return true;
  }

  // Channels are numbered across all buses in order. For example, a stereo bus followed by a mono
  // bus uses host channels 0 and 1, then 2.
  bool Process(const double* const* in, int nIn, double* const* out, int nOut, int nFrames,
               const Transport& t) override {
    mSamplePos = t.samplePos;
    auto inBuses = Buses(true), outBuses = Buses(false);
    std::vector<sv::AudioBusBuffers> inBufs(inBuses.size()), outBufs(outBuses.size());
    std::vector<std::vector<void*>> inPtrs(inBuses.size()), outPtrs(outBuses.size());
    int ch = 0;
    for (size_t b = 0; b < inBuses.size(); ++b) {
      for (int c = 0; c < inBuses[b].channels; ++c, ++ch) {
        if (mDouble) {
          // In double mode the caller's input arrays go straight to the plug-in. Plug-in channels
          // the caller lacks read the shared silence buffer.
          inPtrs[b].push_back(const_cast<double*>(ch < nIn ? in[ch] : Silence(nFrames)));
        } else {
          float* f = mInFloat[ch % 64].data();
          for (int i = 0; i < nFrames; ++i) f[i] = ch < nIn ? static_cast<float>(in[ch][i]) : 0.f;
          inPtrs[b].push_back(f);
        }
      }
      inBufs[b].numChannels = inBuses[b].channels;
      inBufs[b].channelBuffers64 = reinterpret_cast<double**>(inPtrs[b].data());
    }
    ch = 0;
    // Holds zeroed scratch outputs for plug-in channels the caller has no buffer for. Growing this
    // vector moves the inner vectors, and a moved vector keeps its heap buffer, so pointers taken
    // earlier stay valid.
    std::vector<std::vector<double>> spare;
    for (size_t b = 0; b < outBuses.size(); ++b) {
      for (int c = 0; c < outBuses[b].channels; ++c, ++ch) {
        if (mDouble) {
          if (ch < nOut) {
            outPtrs[b].push_back(out[ch]);
          } else {
            spare.emplace_back(nFrames, 0.0);
            outPtrs[b].push_back(spare.back().data());
          }
        } else {
          outPtrs[b].push_back(mOutFloat[ch % 64].data());
        }
      }
      outBufs[b].numChannels = outBuses[b].channels;
      // AudioBusBuffers keeps its 32-bit and 64-bit pointer members in one union. Storing the
      // array through channelBuffers64 therefore also serves the float path.
      outBufs[b].channelBuffers64 = reinterpret_cast<double**>(outPtrs[b].data());
    }

    sv::ProcessContext ctx{};
    ctx.state = sv::ProcessContext::kTempoValid | sv::ProcessContext::kTimeSigValid |
                sv::ProcessContext::kProjectTimeMusicValid | (t.playing ? sv::ProcessContext::kPlaying : 0);
    ctx.sampleRate = mSampleRate;
    ctx.projectTimeSamples = t.samplePos;
    ctx.tempo = t.tempo;
    // Musical position in quarter notes. For example, samplePos 96000 at 48000 Hz and 120 BPM
    // gives 2 s × 2 = 4 quarters. The meter is always reported as 4/4.
    ctx.projectTimeMusic = static_cast<double>(t.samplePos) / mSampleRate * t.tempo / 60.0;
    ctx.timeSigNumerator = 4;
    ctx.timeSigDenominator = 4;

    // Output changes are cleared before the call, so only the points this block produces are
    // turned into events below.
    mOutChanges.Clear();
    sv::ProcessData data{};
    data.processMode = sv::kRealtime;
    data.symbolicSampleSize = mDouble ? sv::kSample64 : sv::kSample32;
    data.numSamples = nFrames;
    data.numInputs = static_cast<int32>(inBufs.size());
    data.numOutputs = static_cast<int32>(outBufs.size());
    data.inputs = inBufs.empty() ? nullptr : inBufs.data();
    data.outputs = outBufs.empty() ? nullptr : outBufs.data();
    data.inputParameterChanges = &mInChanges;
    data.outputParameterChanges = &mOutChanges;
    data.processContext = &ctx;
    // Handler callbacks made while this flag is set are marked duringProcess in OnHandler.
    mInProcess = true;
    const bool ok = mProcessor->process(data) == kResultOk;
    mInProcess = false;
    // Clearing here makes each queued point reach the processor in exactly one block.
    mInChanges.Clear();

    // In float mode ch now holds the plug-in's total output channel count. Only channels that
    // exist on both sides are copied back.
    if (!mDouble) {
      for (int c = 0; c < nOut && c < ch; ++c)
        for (int i = 0; i < nFrames; ++i) out[c][i] = mOutFloat[c % 64][i];
    }
    // Host output channels beyond the plug-in's outputs are zeroed rather than left with old data.
    for (int c = ch; c < nOut; ++c) std::fill_n(out[c], nFrames, 0.0);

    // Each output point becomes its own event. The block's start position is kept separate from
    // the point's sample offset within the block.
    for (int32 q = 0; q < mOutChanges.getParameterCount(); ++q) {
      auto* queue = mOutChanges.getParameterData(q);
      for (int32 p = 0; p < queue->getPointCount(); ++p) {
        int32 offset = 0;
        double value = 0;
        queue->getPoint(p, offset, value);
        HostEvent e;
        e.kind = HostEvent::kOutputParam;
        e.samplePos = t.samplePos;
        e.paramId = queue->getParameterId();
        e.value = value;
        e.sampleOffset = offset;
        e.duringProcess = true;
        mEvents.push_back(e);
      }
    }
    return ok;
  }
  // The processor reports an unsigned count, which is converted to int here.
  int Latency() override { return static_cast<int>(mProcessor->getLatencySamples()); }
  // Idle drives only the host application's timers and does not call into the plug-in directly.
  void Idle() override { mApp.RunTimers(); }

  // --- State
  bool SaveState(std::vector<uint8_t>& bytes) override {
    // Only the component's state is saved; the controller's separate state is not part of these
    // bytes.
    MemoryStream s;
    if (mComponent->getState(&s) != kResultOk) return false;
    bytes = s.Bytes();
    return true;
  }
  bool LoadState(const std::vector<uint8_t>& bytes) override {
    MemoryStream s(bytes);
    if (mComponent->setState(&s) != kResultOk) return false;
    // A fresh stream over the same bytes is needed because the component's read has moved the
    // first stream's position. The controller's result is ignored once the component has accepted
    // the state.
    MemoryStream again(bytes);
    mController->setComponentState(&again);
    return true;
  }

  std::vector<HostEvent> TakeEvents() override { return std::exchange(mEvents, {}); }
  std::string HostName() const override {
    sv::String128 s{};
    // getName is not const, hence the cast on the host application object.
    const_cast<HostApplication&>(mApp).getName(s);
    return Narrow(s, 128);
  }
  std::unique_ptr<PluginEditor> OpenEditor(unsigned long parent, double scale, std::string& error) override {
    return OpenVst3Editor(mController, mApp, parent, scale, error);
  }
  bool HasEditor() override { return Vst3HasEditor(mController); }

 private:
  // The buffer only grows, so one zeroed array long enough for the largest block so far serves
  // every missing input channel.
  const double* Silence(int nFrames) {
    if (static_cast<int>(mSilence.size()) < nFrames) mSilence.assign(nFrames, 0.0);
    return mSilence.data();
  }

  // kind arrives as a HostEvent::Kind value and is cast back. Events record the position of the
  // last processed block.
  void OnHandler(int kind, sv::ParamID id, double value, int32 flags) {
    HostEvent e;
    e.kind = static_cast<HostEvent::Kind>(kind);
    e.samplePos = mSamplePos;
    e.paramId = id;
    e.value = value;
    e.flags = flags;
    e.duringProcess = mInProcess;
    mEvents.push_back(e);
    // A restart that flags a latency change also yields a kLatency event carrying the processor's
    // latency at that moment.
    if (kind == HostEvent::kRestart && (flags & sv::kLatencyChanged)) {
      HostEvent l = e;
      l.kind = HostEvent::kLatency;
      l.value = mProcessor ? mProcessor->getLatencySamples() : 0;
      mEvents.push_back(l);
    }
  }

  HostApplication mApp;
  ComponentHandler mHandler;
  // mInChanges feeds parameter points into the next process call; mOutChanges receives the points
  // the plug-in sends back.
  ParameterChanges mInChanges, mOutChanges;
  sv::IComponent* mComponent = nullptr;
  sv::IAudioProcessor* mProcessor = nullptr;
  sv::IEditController* mController = nullptr;
  bool mDouble = true, mActive = false, mInProcess = false;
  double mSampleRate = 48000.0;
  int mMaxBlock = 0;
  int64_t mSamplePos = 0;
  // Float-mode channel buffers, 64 per direction, sized in Setup.
  std::vector<std::vector<float>> mInFloat, mOutFloat;
  std::vector<double> mSilence;
  std::vector<HostEvent> mEvents;
};

class Vst3Module : public PluginModule {
 public:
  // The factory is released before ModuleExit runs, and ModuleExit is called only when the library
  // exports it.
  ~Vst3Module() override {
    if (mFactory) mFactory->release();
    if (mLib) {
      using ExitFn = bool (*)();
      if (auto exitFn = reinterpret_cast<ExitFn>(dlsym(mLib, "ModuleExit"))) exitFn();
      // The library stays mapped: a plug-in's process-wide tables live until the process ends.
    }
  }

  bool Open(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // A bundle directory maps to its Linux binary. For example, "/x/Foo.vst3/" has an empty
    // filename, so the parent's "Foo.vst3" is used and the result is
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so".
    std::string so = path;
    if (fs::is_directory(path)) {
      fs::path p(path);
      std::string stem = p.filename().string();
      if (stem.empty()) stem = p.parent_path().filename().string();
      // Without ".vst3" in the name, rfind gives npos and substr keeps the whole name.
      stem = stem.substr(0, stem.rfind(".vst3"));
      so = (p / "Contents" / "x86_64-linux" / (stem + ".so")).string();
    }
    mLib = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mLib) {
      error = std::string("dlopen: ") + dlerror();
      return false;
    }
    using EntryFn = bool (*)(void*);
    // ModuleEntry is optional. Opening fails only when the library exports it and it returns
    // false.
    if (auto entry = reinterpret_cast<EntryFn>(dlsym(mLib, "ModuleEntry")); entry && !entry(mLib)) {
      error = "ModuleEntry failed";
      return false;
    }
    using FactoryFn = IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<FactoryFn>(dlsym(mLib, "GetPluginFactory"));
    if (!getFactory || !(mFactory = getFactory())) {
      error = "no GetPluginFactory or no factory";
      return false;
    }
    // A second call must hand out the same factory with one more reference.
    IPluginFactory* again = getFactory();
    mInfo.extra.emplace_back("factory_same_object", again == mFactory ? "yes" : "no");
    if (again) {
      // The extra addRef and its release only read the count. The second release returns the
      // reference that the second getFactory call added.
      const uint32 count = again->addRef();  // one above the count after the second call
      again->release();
      mInfo.extra.emplace_back("factory_refcount_after_second_call", std::to_string(count - 1));
      again->release();
    }
    PFactoryInfo fi;
    mFactory->getFactoryInfo(&fi);
    mInfo.format = "VST3";
    mInfo.vendor = Field(fi.vendor, sizeof fi.vendor);
    mInfo.url = Field(fi.url, sizeof fi.url);
    mInfo.email = Field(fi.email, sizeof fi.email);
    mInfo.flags = fi.flags;
    // IPluginFactory2 is optional. When it is absent, or its query for a class fails, the basic
    // class info is used instead.
    IPluginFactory2* f2 = nullptr;
    mFactory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&f2));
    for (int32 i = 0; i < mFactory->countClasses(); ++i) {
      ClassInfo c;
      PClassInfo2 ci2;
      PClassInfo ci;
      if (f2 && f2->getClassInfo2(i, &ci2) == kResultOk) {
        // A cid is stored only for classes that are also pushed to mInfo.classes, so both lists
        // share the same index.
        std::memcpy(mCids.emplace_back().data(), ci2.cid, 16);
        c.cid = Hex(ci2.cid);
        c.category = Field(ci2.category, sizeof ci2.category);
        c.name = Field(ci2.name, sizeof ci2.name);
        c.vendor = Field(ci2.vendor, sizeof ci2.vendor);
        c.version = Field(ci2.version, sizeof ci2.version);
        c.sdkVersion = Field(ci2.sdkVersion, sizeof ci2.sdkVersion);
        c.subCategories = Field(ci2.subCategories, sizeof ci2.subCategories);
        c.cardinality = ci2.cardinality;
        c.classFlags = ci2.classFlags;
      } else if (mFactory->getClassInfo(i, &ci) == kResultOk) {
        std::memcpy(mCids.emplace_back().data(), ci.cid, 16);
        c.cid = Hex(ci.cid);
        c.category = Field(ci.category, sizeof ci.category);
        c.name = Field(ci.name, sizeof ci.name);
        c.cardinality = ci.cardinality;
      } else {
        continue;
      }
      mInfo.classes.push_back(c);
    }
    if (f2) f2->release();
    return true;
  }

  // Module-level facts the tests check: the factory reference count after a second call.
  IPluginFactory* Factory() const { return mFactory; }
  const ModuleInfo& Info() const override { return mInfo; }

  std::unique_ptr<PluginInstance> CreateInstance(int classIndex, const HostOptions& options,
                                                 std::string& error) override {
    if (classIndex < 0 || classIndex >= static_cast<int>(mCids.size())) {
      error = "no such class";
      return nullptr;
    }
    // Only classes in the audio module category can be instantiated. Other classes the factory
    // lists, such as controllers, are refused here.
    if (mInfo.classes[classIndex].category != "Audio Module Class") {
      error = "not an audio module class";
      return nullptr;
    }
    auto inst = std::make_unique<Vst3Instance>(options);
    TUID cid;
    std::memcpy(cid, mCids[classIndex].data(), 16);
    if (!inst->Init(mFactory, cid, error)) return nullptr;
    return inst;
  }

 private:
  void* mLib = nullptr;
  IPluginFactory* mFactory = nullptr;
  ModuleInfo mInfo;
  std::vector<std::array<char, 16>> mCids;
};

}  // namespace

// On failure the partly opened module is destroyed right away, and its destructor releases
// whatever the failed Open had obtained.
std::unique_ptr<PluginModule> OpenVst3Module(const std::string& path, std::string& error) {
  auto m = std::make_unique<Vst3Module>();
  if (!m->Open(path, error)) return nullptr;
  return m;
}

}  // namespace host
