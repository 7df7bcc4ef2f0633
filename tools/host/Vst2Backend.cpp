// The VST2 backend: loads a Linux VST2 library through VSTPluginMain (or main) and drives
// each instance through its effect record, answering the plug-in's host requests.
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/vst2/Vst2Api.h"
#include "tools/host/PluginBackend.h"

namespace host {

namespace {

using EntryFn = AEffect* (*)(audioMasterCallback);
using iplug::kAudioMasterIOChanged;
using iplug::kEffIdle;

constexpr int kTextLen = 256;  // room given to every text the plug-in writes

class Vst2Instance;
// The instance whose effect is being created: the plug-in may call back before its
// record carries our pointer.
thread_local Vst2Instance* tCreating = nullptr;

class Vst2Instance : public PluginInstance {
 public:
  explicit Vst2Instance(const HostOptions& options) : mOptions(options) {}

  ~Vst2Instance() override {
    if (!mEffect) return;
    if (mActive) SetActive(false);
    Dispatch(effClose);
  }

  bool Init(EntryFn entry, std::string& error) {
    tCreating = this;
    mEffect = entry(&HostCallback);
    tCreating = nullptr;
    if (!mEffect || mEffect->magic != kEffectMagic) {
      error = "the entry point returned no effect";
      mEffect = nullptr;
      return false;
    }
    mEffect->user = this;
    Dispatch(effOpen);
    mInChannels = mEffect->numInputs;
    mOutChannels = mEffect->numOutputs;
    for (int i = 0; i < mEffect->numParams; ++i) mDefaults.push_back(mEffect->getParameter(mEffect, i));
    return true;
  }

  AEffect* Effect() const { return mEffect; }

  VstIntPtr Dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f) {
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
  }

  std::string Text(int opcode, int index = 0) {
    char buf[kTextLen] = {};
    Dispatch(opcode, index, 0, buf);
    buf[kTextLen - 1] = '\0';
    return buf;
  }

  // --- Parameters: ids are the parameter indices.
  int NumParams() override { return mEffect->numParams; }
  bool GetParamInfo(int index, ParamInfo& info) override {
    if (index < 0 || index >= mEffect->numParams) return false;
    info.id = static_cast<uint32_t>(index);
    info.title = Text(effGetParamName, index);
    info.units = Text(effGetParamLabel, index);
    info.stepCount = 0;  // VST2 tells no steps
    info.defaultNormalized = mDefaults[index];
    info.canAutomate = Dispatch(effCanBeAutomated, index) != 0;
    return true;
  }
  double GetParamNormalized(uint32_t id) override { return mEffect->getParameter(mEffect, static_cast<int>(id)); }
  // VST2 shows only the current value: another value is set for the reading and put back.
  // What the plug-in tells the host meanwhile belongs to the probe and is dropped.
  std::string ParamToText(uint32_t id, double normalized) override {
    const float before = mEffect->getParameter(mEffect, static_cast<int>(id));
    if (static_cast<float>(normalized) == before) return Text(effGetParamDisplay, static_cast<int>(id));
    const size_t mark = mEvents.size();
    mEffect->setParameter(mEffect, static_cast<int>(id), static_cast<float>(normalized));
    std::string text = Text(effGetParamDisplay, static_cast<int>(id));
    mEffect->setParameter(mEffect, static_cast<int>(id), before);
    mEvents.resize(mark);
    return text;
  }
  // The plug-in reads a text by setting the parameter: the value is read back and put back.
  bool TextToParam(uint32_t id, const std::string& text, double& normalized) override {
    const float before = mEffect->getParameter(mEffect, static_cast<int>(id));
    const size_t mark = mEvents.size();
    std::string copy = text;
    const bool read = Dispatch(effString2Parameter, static_cast<int>(id), 0, copy.data()) != 0;
    if (read) normalized = mEffect->getParameter(mEffect, static_cast<int>(id));
    mEffect->setParameter(mEffect, static_cast<int>(id), before);
    mEvents.resize(mark);
    return read;
  }
  // VST2 has no plain values: they are read from the plug-in's display. A parameter whose display
  // follows a straight line from its two ends is computed on that line (exact, beyond the display's
  // digits); any other shows its number; a value shown as text keeps its normalised value.
  double NormalizedToPlain(uint32_t id, double normalized) override {
    const Line& line = LineOf(id);
    if (line.straight) return line.lo + normalized * (line.hi - line.lo);
    double v = 0;
    int decimals = 0;
    return ShownNumber(id, normalized, v, decimals) ? v : normalized;
  }
  // Applied before the next block; VST2 has no sample offsets.
  void SetParam(uint32_t id, double normalized, int) override { mPending.emplace_back(id, normalized); }
  void SetParamNow(uint32_t id, double normalized) override {
    mEffect->setParameter(mEffect, static_cast<int>(id), static_cast<float>(normalized));
  }

  // --- One bus each way; its channel count follows the accepted speaker arrangement.
  std::vector<BusInfo> Buses(bool input) override {
    BusInfo b;
    b.name = input ? "Input" : "Output";
    b.channels = input ? mInChannels : mOutChannels;
    return {b};
  }
  bool ProposeArrangement(const std::vector<uint64_t>& inputs, const std::vector<uint64_t>& outputs) override {
    const int nIn = Channels(inputs), nOut = Channels(outputs);
    if (nIn > mEffect->numInputs || nOut > mEffect->numOutputs) return false;
    alignas(VstSpeakerArrangement) unsigned char inBytes[sizeof(VstSpeakerArrangement)] = {};
    alignas(VstSpeakerArrangement) unsigned char outBytes[sizeof(VstSpeakerArrangement)] = {};
    auto* in = reinterpret_cast<VstSpeakerArrangement*>(inBytes);
    auto* out = reinterpret_cast<VstSpeakerArrangement*>(outBytes);
    in->numChannels = nIn;
    out->numChannels = nOut;
    in->type = nIn == 1 ? kSpeakerArrMono : nIn == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
    out->type = nOut == 1 ? kSpeakerArrMono : nOut == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
    if (!Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(in), out)) return false;
    mInChannels = nIn;
    mOutChannels = nOut;
    if (mBlock > 0) Buffers();
    return true;
  }

  // --- Processing
  bool Setup(double sampleRate, int maxBlockSize, bool double64) override {
    mBlock = maxBlockSize;
    mSampleRate = sampleRate;
    mDouble = double64 && (mEffect->flags & effFlagsCanDoubleReplacing);
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, maxBlockSize);
    Dispatch(effSetProcessPrecision, 0, mDouble ? kVstProcessPrecision64 : kVstProcessPrecision32);
    Buffers();
    return true;
  }
  bool SetActive(bool active) override {
    Dispatch(effMainsChanged, 0, active ? 1 : 0);
    mActive = active;
    return true;
  }

  bool Process(const double* const* in, int nIn, double* const* out, int nOut, int nFrames,
               const Transport& t) override {
    for (auto [id, value] : std::exchange(mPending, {}))
      mEffect->setParameter(mEffect, static_cast<int>(id), static_cast<float>(value));
    mSamplePos = t.samplePos;
    mTime = {};
    mTime.samplePos = static_cast<double>(t.samplePos);
    mTime.sampleRate = mSampleRate;
    mTime.tempo = t.tempo;
    mTime.ppqPos = static_cast<double>(t.samplePos) / mSampleRate * t.tempo / 60.0;
    mTime.barStartPos = 4.0 * static_cast<int64_t>(mTime.ppqPos / 4.0);
    mTime.timeSigNumerator = 4;
    mTime.timeSigDenominator = 4;
    mTime.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid |
                  (t.playing ? kVstTransportPlaying : 0);

    // The record's channel counts are how many buffers the plug-in is handed; it reads and writes
    // only the accepted arrangement's. The others share one buffer, silent since Setup.
    if (nFrames > mBlock) return false;
    const int usedIn = std::min(mInChannels, mEffect->numInputs), usedOut = std::min(mOutChannels, mEffect->numOutputs);
    if (mDouble) {
      for (int c = 0; c < usedIn; ++c) {
        double* dst = mInDoublePtrs[c];
        if (c < nIn) std::copy_n(in[c], nFrames, dst);
        else std::fill_n(dst, nFrames, 0.0);
      }
      mEffect->processDoubleReplacing(mEffect, mInDoublePtrs.data(), mOutDoublePtrs.data(), nFrames);
      for (int c = 0; c < nOut; ++c)
        if (c < usedOut) std::copy_n(mOutDoublePtrs[c], nFrames, out[c]);
        else std::fill_n(out[c], nFrames, 0.0);
    } else {
      for (int c = 0; c < usedIn; ++c) {
        float* dst = mInFloatPtrs[c];
        for (int i = 0; i < nFrames; ++i) dst[i] = c < nIn ? static_cast<float>(in[c][i]) : 0.f;
      }
      mEffect->processReplacing(mEffect, mInFloatPtrs.data(), mOutFloatPtrs.data(), nFrames);
      for (int c = 0; c < nOut; ++c)
        for (int i = 0; i < nFrames; ++i) out[c][i] = c < usedOut ? mOutFloatPtrs[c][i] : 0.0;
    }
    return true;
  }
  int Latency() override { return mEffect->initialDelay; }
  void Idle() override { Dispatch(kEffIdle); }

  // --- State: the bank chunk as hosts keep it with a session, or the program chunk.
  bool SaveState(std::vector<uint8_t>& bytes) override {
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, mOptions.programChunk ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return false;
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
  }
  bool LoadState(const std::vector<uint8_t>& bytes) override {
    std::vector<uint8_t> copy = bytes;
    return Dispatch(effSetChunk, mOptions.programChunk ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data()) != 0;
  }

  std::vector<HostEvent> TakeEvents() override { return std::exchange(mEvents, {}); }
  std::string HostName() const override { return mOptions.hostName; }

  bool HasEditor() override { return (mEffect->flags & effFlagsHasEditor) != 0; }
  std::unique_ptr<PluginEditor> OpenEditor(unsigned long parent, double, std::string& error) override;
  // The editor's host side: size, idle and the size the plug-in asked for.
  class Editor : public PluginEditor {
   public:
    explicit Editor(Vst2Instance& inst) : mInst(inst) {}
    ~Editor() override { mInst.Dispatch(effEditClose); }
    bool Size(int& w, int& h) override {
      ERect* r = nullptr;
      if (!mInst.Dispatch(effEditGetRect, 0, 0, &r) || !r) return false;
      w = r->right - r->left;
      h = r->bottom - r->top;
      return true;
    }
    std::vector<int> Descriptors() override { return {}; }
    void OnReadable(int) override {}
    void Tick() override { mInst.Dispatch(effEditIdle); }
    bool TakeResizeRequest(int& w, int& h) override {
      if (!mInst.mResizePending) return false;
      mInst.mResizePending = false;
      w = mInst.mResizeW;
      h = mInst.mResizeH;
      return true;
    }

   private:
    Vst2Instance& mInst;
  };

 private:
  // One buffer per channel of the arrangement, and one more that every other channel of a
  // direction points to: the unused inputs read it as silence, the unused outputs are written there.
  void Buffers() {
    const size_t block = static_cast<size_t>(std::max(mBlock, 0));
    auto make = [block](auto& store, auto& ptrs, int used, int count) {
      store.assign(static_cast<size_t>(std::max(used, 0)) + 1, {});
      for (auto& b : store) b.assign(block, 0);
      ptrs.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
      for (int c = 0; c < count; ++c) ptrs[c] = store[std::min(c, used)].data();
    };
    const int usedIn = std::min(mInChannels, mEffect->numInputs), usedOut = std::min(mOutChannels, mEffect->numOutputs);
    make(mInFloat, mInFloatPtrs, usedIn, mEffect->numInputs);
    make(mOutFloat, mOutFloatPtrs, usedOut, mEffect->numOutputs);
    make(mInDouble, mInDoublePtrs, usedIn, mEffect->numInputs);
    make(mOutDouble, mOutDoublePtrs, usedOut, mEffect->numOutputs);
  }

  // The number a parameter shows for a value, and its decimals; false for a text ("-INF", "On").
  bool ShownNumber(uint32_t id, double normalized, double& v, int& decimals) {
    const std::string text = ParamToText(id, normalized);
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    const auto dot = text.find('.');
    decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    return true;
  }

  // A parameter's display as a line through its ends: the ends from the numbers shown at the first
  // and last of five points that show one, put on the display's digits; straight when every point
  // shown lies on the line within half a last digit (steps included).
  struct Line {
    bool straight = false;
    double lo = 0, hi = 0;
  };
  const Line& LineOf(uint32_t id) {
    auto found = mLines.find(id);
    if (found != mLines.end()) return found->second;
    Line& line = mLines[id];
    std::vector<std::pair<double, double>> shown;
    int decimals = 0;
    for (double n : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      double v = 0;
      int d = 0;
      if (!ShownNumber(id, n, v, d)) continue;
      shown.emplace_back(n, v);
      decimals = std::max(decimals, d);
    }
    if (shown.size() < 3) return line;
    const auto [n0, v0] = shown.front();
    const auto [n1, v1] = shown.back();
    const double slope = (v1 - v0) / (n1 - n0);
    const double unit = std::pow(10.0, -decimals);
    auto digits = [unit](double v) { return std::round(v / unit) * unit; };
    line.lo = digits(v0 - n0 * slope);
    line.hi = digits(line.lo + slope);
    line.straight = line.hi != line.lo;
    for (const auto& [n, v] : shown)
      line.straight = line.straight && std::fabs(line.lo + n * (line.hi - line.lo) - v) <= 0.5 * unit + 1e-9 * std::fabs(v);
    return line;
  }

  static int Channels(const std::vector<uint64_t>& masks) {
    int n = 0;
    for (uint64_t m : masks) n += m == (1ull << 19) ? 1 : std::popcount(m);
    return n;
  }

  static VstIntPtr HostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt) {
    Vst2Instance* self = effect && effect->user ? static_cast<Vst2Instance*>(effect->user) : tCreating;
    if (opcode == audioMasterVersion) return kVstVersion;
    if (!self) return 0;
    return self->OnHostRequest(opcode, index, value, ptr, opt);
  }

  VstIntPtr OnHostRequest(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
      case audioMasterAutomate: Record(HostEvent::kPerformEdit, index, opt); return 0;
      case audioMasterBeginEdit: Record(HostEvent::kBeginEdit, index, 0.0); return 0;
      case audioMasterEndEdit: Record(HostEvent::kEndEdit, index, 0.0); return 0;
      case kAudioMasterIOChanged: Record(HostEvent::kLatency, 0, mEffect ? mEffect->initialDelay : 0); return 1;
      case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&mTime);
      case audioMasterGetSampleRate: return static_cast<VstIntPtr>(mSampleRate);
      case audioMasterGetCurrentProcessLevel: return kVstProcessLevelRealtime;
      case audioMasterGetProductString:
        if (ptr) std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", mOptions.hostName.c_str());
        return ptr ? 1 : 0;
      case audioMasterGetVendorString:
        if (ptr) std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", "Varnolt project");
        return ptr ? 1 : 0;
      case audioMasterGetVendorVersion: return mOptions.hostVersion;
      case audioMasterSizeWindow:
        if (index <= 0 || value <= 0) return 0;
        mResizePending = true;
        mResizeW = index;
        mResizeH = static_cast<int>(value);
        return 1;
      case audioMasterCanDo:
        return ptr && (!std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") ||
                       !std::strcmp(static_cast<const char*>(ptr), "supplyIdle") ||
                       !std::strcmp(static_cast<const char*>(ptr), "sizeWindow"))
                   ? 1
                   : 0;
      default: return 0;
    }
  }

  void Record(HostEvent::Kind kind, int index, double value) {
    HostEvent e;
    e.kind = kind;
    e.samplePos = mSamplePos;
    e.paramId = static_cast<uint32_t>(index);
    e.value = value;
    mEvents.push_back(e);
  }

  HostOptions mOptions;
  AEffect* mEffect = nullptr;
  std::vector<float> mDefaults;
  std::vector<std::pair<uint32_t, double>> mPending;
  int mInChannels = 0, mOutChannels = 0;
  bool mDouble = true, mActive = false;
  double mSampleRate = 48000.0;
  int64_t mSamplePos = 0;
  VstTimeInfo mTime{};
  int mBlock = 0;
  std::vector<std::vector<float>> mInFloat, mOutFloat;
  std::vector<std::vector<double>> mInDouble, mOutDouble;
  std::vector<float*> mInFloatPtrs, mOutFloatPtrs;
  std::vector<double*> mInDoublePtrs, mOutDoublePtrs;
  std::map<uint32_t, Line> mLines;
  std::vector<HostEvent> mEvents;
  bool mResizePending = false;
  int mResizeW = 0, mResizeH = 0;
};

std::unique_ptr<PluginEditor> Vst2Instance::OpenEditor(unsigned long parent, double scale, std::string& error) {
  if (!HasEditor()) {
    error = "the plug-in offers no editor";
    return nullptr;
  }
  // The display scale as hosts that scale editors send it: 'PreS', 'AeCs', the factor.
  if (scale != 1.0) Dispatch(effVendorSpecific, 0x50726553, 0x41654373, nullptr, static_cast<float>(scale));
  // Hosts ask for the size first, to make the window the editor goes into.
  ERect* r = nullptr;
  Dispatch(effEditGetRect, 0, 0, &r);
  if (!Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent))) {
    error = "effEditOpen failed";
    return nullptr;
  }
  return std::make_unique<Editor>(*this);
}

class Vst2Module : public PluginModule {
 public:
  ~Vst2Module() override {
    if (mLib) dlclose(mLib);
  }

  bool Open(const std::string& path, std::string& error) {
    mLib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mLib) {
      error = std::string("dlopen: ") + dlerror();
      return false;
    }
    auto pluginMain = reinterpret_cast<EntryFn>(dlsym(mLib, "VSTPluginMain"));
    auto legacyMain = reinterpret_cast<EntryFn>(dlsym(mLib, "main"));
    mEntry = pluginMain ? pluginMain : legacyMain;
    if (!mEntry) {
      error = "neither VSTPluginMain nor main is exported";
      return false;
    }
    mInfo.format = "VST2";
    mInfo.extra.emplace_back("entry VSTPluginMain", pluginMain ? "yes" : "no");
    mInfo.extra.emplace_back("entry main", legacyMain ? "yes" : "no");

    // Like a host's scanner: one instance tells what the library holds.
    Vst2Instance probe(HostOptions{});
    if (!probe.Init(mEntry, error)) return false;
    const AEffect* e = probe.Effect();
    ClassInfo c;
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(e->uniqueID));
    c.cid = id;
    c.category = "Effect";
    c.name = probe.Text(effGetEffectName);
    c.vendor = probe.Text(effGetVendorString);
    c.version = std::to_string(probe.Dispatch(effGetVendorVersion));
    c.sdkVersion = std::to_string(probe.Dispatch(effGetVstVersion));
    c.cardinality = 1;
    mInfo.vendor = c.vendor;
    mInfo.classes.push_back(c);
    auto fact = [&](const char* name, long long v) { mInfo.extra.emplace_back(name, std::to_string(v)); };
    fact("unique id", e->uniqueID);
    fact("version", e->version);
    fact("parameters", e->numParams);
    fact("programs", e->numPrograms);
    fact("inputs", e->numInputs);
    fact("outputs", e->numOutputs);
    fact("flags", e->flags);
    fact("initial delay", e->initialDelay);
    fact("category", probe.Dispatch(effGetPlugCategory));
    mInfo.extra.emplace_back("product", probe.Text(effGetProductString));
    for (int p = 0; p < e->numPrograms; ++p)
      mInfo.extra.emplace_back("program " + std::to_string(p), probe.Text(effGetProgramNameIndexed, p));
    if (legacyMain && pluginMain) {
      // The older entry must give an equivalent instance.
      Vst2Instance other(HostOptions{});
      const bool same = other.Init(legacyMain, error) && other.Effect()->uniqueID == e->uniqueID &&
                        other.Effect()->numParams == e->numParams && other.Effect()->numPrograms == e->numPrograms &&
                        other.Effect()->numInputs == e->numInputs && other.Effect()->flags == e->flags;
      mInfo.extra.emplace_back("main equivalent", same ? "yes" : "no");
    }
    return true;
  }

  const ModuleInfo& Info() const override { return mInfo; }

  std::unique_ptr<PluginInstance> CreateInstance(int classIndex, const HostOptions& options,
                                                 std::string& error) override {
    if (classIndex != 0) {
      error = "no such class";
      return nullptr;
    }
    auto inst = std::make_unique<Vst2Instance>(options);
    if (!inst->Init(mEntry, error)) return nullptr;
    return inst;
  }

 private:
  void* mLib = nullptr;
  EntryFn mEntry = nullptr;
  ModuleInfo mInfo;
};

}  // namespace

std::unique_ptr<PluginModule> OpenVst2Module(const std::string& path, std::string& error) {
  auto m = std::make_unique<Vst2Module>();
  if (!m->Open(path, error)) return nullptr;
  return m;
}

}  // namespace host
