/*
 * Presents a plug-in to a VST2 host. IPlugVST2 owns the plug-in and a Vst2Instance that fills the
 * AEffect record. The record's entry points find the instance through its object pointer and hand
 * requests to Dispatch, which answers by opcode. Set-up opcodes run only while a ScopedSetup on
 * mGuard is held. effClose deletes the wrapper, and the instance with it.
 */
#include "platform/vst2/IPlugVST2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/vst2/Vst2Instance.h"

namespace iplug {
namespace {

// The object field holds the Vst2Instance set in its constructor; a null record gives null.
Vst2Instance* FromEffect(AEffect* effect) {
  return effect ? static_cast<Vst2Instance*>(effect->object) : nullptr;
}

// The effect record's entry points: they find the wrapper through the record and
// ignore a record that is not one of ours. Parameters are set and read on any host thread
// (the audio thread included); the process calls come on the audio thread.
VstIntPtr DispatchProc(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  Vst2Instance* vst = FromEffect(effect);
  return vst ? vst->Dispatch(opcode, index, value, ptr, opt) : 0;
}

void SetParameterProc(AEffect* effect, int index, float value) {
  Vst2Instance* vst = FromEffect(effect);
  IParam* param = vst ? vst->mPlug.GetParam(index) : nullptr;
  // An unknown index or a NaN or infinite value is dropped. Other values are clamped to 0..1, so
  // 1.3 becomes 1.0 and -0.2 becomes 0.0.
  if (!param || !std::isfinite(value)) return;
  vst->mPlug.SetParameterFromHost(index, value < 0.f ? 0.0 : value > 1.f ? 1.0 : value, true);
}

float GetParameterProc(AEffect* effect, int index) {
  Vst2Instance* vst = FromEffect(effect);
  const IParam* param = vst ? vst->mPlug.GetParam(index) : nullptr;
  // An unknown index reads as 0.
  return param ? static_cast<float>(param->GetNormalized()) : 0.f;
}

void ProcessAccumulatingProc(AEffect* effect, float** inputs, float** outputs, int nFrames) {
  // Only the accumulating entry passes true to Process; the two replacing entries, float and
  // double, pass false.
  if (Vst2Instance* vst = FromEffect(effect)) vst->Process(inputs, outputs, nFrames, true);
}

void ProcessReplacingProc(AEffect* effect, float** inputs, float** outputs, int nFrames) {
  if (Vst2Instance* vst = FromEffect(effect)) vst->Process(inputs, outputs, nFrames, false);
}

void ProcessDoubleReplacingProc(AEffect* effect, double** inputs, double** outputs, int nFrames) {
  if (Vst2Instance* vst = FromEffect(effect)) vst->Process(inputs, outputs, nFrames, false);
}

// Copies text into a host buffer of `size` bytes, always terminated; a cut text ends on a
// whole UTF-8 character.
void CopyText(void* dst, const std::string& text, size_t size) {
  // With size 0 there is no room even for the terminator, so nothing is written.
  if (!dst || size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  // When the text is cut, n steps back over continuation bytes (10xxxxxx) to a lead byte. For "aé"
  // (61 C3 A9) and size 3, n starts at 2 and text[2] is 0xA9, so n becomes 1 and only "a" is
  // copied.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(dst, text.data(), n);
  static_cast<char*>(dst)[n] = '\0';
}

// The host's vendor version counts in decimal digits (7.3.0 is 70300); the plug-in keeps
// versions as 0xMMMMmmpp.
int HostVersionFromVendorVersion(VstIntPtr v) {
  const int64_t x = v;
  // For example 70300 gives 7*65536 + 3*256 + 0, which is 0x00070300.
  return static_cast<int>((x / 10000) * 65536 + ((x % 10000) / 100) * 256 + x % 100);
}

}  // namespace

// mVst is built from *plug, the pointer the argument still holds. The host callback in info is
// cast to the VST2 callback type.
IPlugVST2::IPlugVST2(std::unique_ptr<IPlugFormatBase> plug, const InstanceInfo& info)
    : mVst(std::make_unique<Vst2Instance>(*this, *plug, reinterpret_cast<audioMasterCallback>(info.hostCallback))),
      mPlug(std::move(plug)) {
  // Through this link the plug-in's calls to inform the host reach Vst2Instance, which forwards
  // them through the host callback.
  mPlug->SetHostLink(mVst.get());
  // The plug-in starts with its largest input and output channel counts connected.
  mPlug->SetChannelConnections(mPlug->MaxNChannels(true), mPlug->MaxNChannels(false));
  mVst->UpdateEditorFlag();  // the plug-in is whole: its has-editor flag and editor functions are set
}

IPlugVST2::~IPlugVST2() {
  mVst->CloseEditor();  // the editor's last words go to a living plug-in
  mPlug.reset();  // before its host link
}

// Null when the host gave no callback.
void* IPlugVST2::GetHostCallback() const { return reinterpret_cast<void*>(mVst->mHost); }

AEffect* IPlugVST2::GetAEffect() { return &mVst->mEffect; }

Vst2Instance::Vst2Instance(IPlugVST2& wrapper, IPlugFormatBase& plug, audioMasterCallback host)
    : mWrapper(wrapper),
      mPlug(plug),
      mHost(host),
      mInArrangement(plug.MaxNChannels(true)),
      mOutArrangement(plug.MaxNChannels(false)) {
  mEffect.magic = kEffectMagic;
  mEffect.dispatcher = DispatchProc;
  mEffect.process = ProcessAccumulatingProc;
  mEffect.setParameter = SetParameterProc;
  mEffect.getParameter = GetParameterProc;
  mEffect.processReplacing = ProcessReplacingProc;
  mEffect.processDoubleReplacing = ProcessDoubleReplacingProc;
  mEffect.numPrograms = plug.NPresets();
  mEffect.numParams = plug.NParams();
  mEffect.numInputs = plug.MaxNChannels(true);
  mEffect.numOutputs = plug.MaxNChannels(false);
  mEffect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (plug.GetConfig().plugDoesChunks) mEffect.flags |= effFlagsProgramChunks;
  mEffect.initialDelay = plug.GetLatency();
  // The entry points use this pointer to find the instance.
  mEffect.object = this;
  mEffect.uniqueID = static_cast<VstInt32>(plug.GetUniqueID());
  mEffect.version = plug.GetPluginVersion(true);
  AllocateBuffers();
}

VstIntPtr Vst2Instance::CallHost(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  // With no host callback, every host call returns 0.
  return mHost ? mHost(&mEffect, opcode, index, value, ptr, opt) : 0;
}

void Vst2Instance::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  // The normalized value goes to the host narrowed to float, as the opcode's opt argument.
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalizedValue));
}

void Vst2Instance::BeginInformHostOfParamChange(int paramIdx) { CallHost(audioMasterBeginEdit, paramIdx); }

void Vst2Instance::EndInformHostOfParamChange(int paramIdx) { CallHost(audioMasterEndEdit, paramIdx); }

void Vst2Instance::InformHostOfLatencyChange(int latency) {
  // The host reads the record on its own thread after the request.
  std::atomic_ref<VstInt32>(mEffect.initialDelay).store(latency, std::memory_order_relaxed);
  // The new delay is stored first, so the host reads it when it handles the request.
  CallHost(kAudioMasterIOChanged);
}

VstIntPtr Vst2Instance::Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      Open();
      return 0;
    case effClose: {
      mEditor.Close();  // while the plug-in still hears its OnUIClose
      IPlugVST2* wrapper = &mWrapper;
      delete wrapper;  // deletes this object too: nothing may touch it afterwards
      return 0;
    }
    // Set-up requests: they wait for a block that a host runs meanwhile, and are refused from
    // inside a block.
    case effSetSampleRate:
    case effSetBlockSize:
    case effMainsChanged:
    case effSetSpeakerArrangement: {
      // SetUp runs only while the guard is held; otherwise the request returns 0.
      ScopedSetup setup(mGuard);
      return setup.Held() ? SetUp(opcode, value, ptr, opt) : 0;
    }

    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay: {
      const IParam* param = mPlug.GetParam(index);
      // An unknown index or a null buffer writes nothing. Name and display are cut to
      // kVst2ParamTextLen, the label to kVst2LabelLen.
      if (!param || !ptr) return 0;
      if (opcode == effGetParamName)
        CopyText(ptr, param->GetName(), kVst2ParamTextLen);
      else if (opcode == effGetParamLabel)
        CopyText(ptr, param->GetLabel(), kVst2LabelLen);
      else
        CopyText(ptr, param->GetDisplay(), kVst2ParamTextLen);
      return 0;
    }
    case effCanBeAutomated: {
      const IParam* param = mPlug.GetParam(index);
      return param && param->GetCanAutomate() ? 1 : 0;
    }
    case effString2Parameter: {
      // A text the host's user typed, read as the parameter's display reads.
      IParam* param = mPlug.GetParam(index);
      double plain = 0.0;
      if (!param || !ptr || !param->StringToValue(static_cast<const char*>(ptr), plain)) return 0;
      // The parsed plain value is set first. Then the delegate receives the new normalized value,
      // and the plug-in hears the change with kHost as its source. Only a text that parses returns
      // 1.
      param->Set(plain);
      mPlug.SendParameterValueFromDelegate(index, param->GetNormalized(), true);
      mPlug.OnParamChange(index, kHost, -1);
      return 1;
    }

    case effGetProgram:
      return mPlug.GetCurrentPresetIdx();
    case effSetProgram:
      // An index outside the preset list is ignored.
      if (value >= 0 && value < mPlug.NPresets()) mPlug.RestorePreset(static_cast<int>(value));
      return 0;
    case effGetProgramName:
      CopyText(ptr, mPlug.GetPresetName(mPlug.GetCurrentPresetIdx()).c_str(), kVst2ProgNameLen);
      return 0;
    case effSetProgramName:
      if (ptr)
        mPlug.SetPresetName(mPlug.GetCurrentPresetIdx(),
                            std::string(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), kVst2ProgNameLen)));
      return 0;
    case effGetProgramNameIndexed:
      // Returns 1 only for a valid index and a buffer.
      if (index < 0 || index >= mPlug.NPresets() || !ptr) return 0;
      CopyText(ptr, mPlug.GetPresetName(index).c_str(), kVst2ProgNameLen);
      return 1;
    case effGetChunk:
      // A nonzero index asks for the current program rather than the whole bank, as VST2 defines
      // it.
      return ptr ? GetChunk(index != 0, static_cast<void**>(ptr)) : 0;
    case effSetChunk:
      // value carries the chunk's size in bytes.
      return SetChunk(index != 0, ptr, value);

    case effGetEffectName:
      CopyText(ptr, mPlug.GetPluginName(), kVst2EffectNameLen);
      // Returns 1 only when a buffer was given.
      return ptr ? 1 : 0;
    case effGetVendorString:
      CopyText(ptr, mPlug.GetMfrName(), kVst2VendorLen);
      return ptr ? 1 : 0;
    case effGetProductString:
      CopyText(ptr, mPlug.GetProductName(), kVst2VendorLen);
      return ptr ? 1 : 0;
    case effGetVendorVersion:
      // This is the same number as the record's version field.
      return mPlug.GetPluginVersion(true);
    case effGetVstVersion:
      return kVstVersion;
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effCanDo:
      return CanDo(static_cast<const char*>(ptr));

    case effGetSpeakerArrangement:
      // VST2 passes the input arrangement's out-pointer in value and the output's in ptr.
      return GetSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                   static_cast<VstSpeakerArrangement**>(ptr));
    case kEffIdle:
      mPlug.OnIdle();
      return 0;
    case effVendorSpecific:
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
      // All editor opcodes, including vendor-specific ones, are answered by EditorRequest.
      return EditorRequest(opcode, index, value, ptr, opt);
    case effSetProcessPrecision:
      // Returns 1 for 32-bit and 64-bit processing and 0 for any other precision.
      return value == kVstProcessPrecision32 || value == kVstProcessPrecision64 ? 1 : 0;
    default:
      return 0;
  }
}

void Vst2Instance::Open() {
  // The host's name is asked for only while the plug-in has no host yet and a callback exists.
  if (mPlug.GetHost() == kHostUninit && mHost) {
    char name[kVst2HostNameLen] = {};
    CallHost(audioMasterGetProductString, 0, 0, name);
    // A host that fills the whole buffer still leaves a terminated name.
    name[kVst2HostNameLen - 1] = '\0';
    // An empty name leaves the host unset, so the next effOpen asks again.
    if (name[0]) mPlug.SetHost(name, HostVersionFromVendorVersion(CallHost(audioMasterGetVendorVersion)));
  }
  mPlug.OnParamReset(kReset);
  CallHost(kAudioMasterNeedIdle);  // the idle work (latency hand-over, automation) runs without an editor too
}

VstIntPtr Vst2Instance::SetUp(int opcode, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effSetSampleRate:
      // A sample rate that is NaN, infinite, zero or negative is ignored.
      if (std::isfinite(opt) && opt > 0.f) mPlug.SetSampleRate(opt);
      return 0;
    case effSetBlockSize:
      // A block size must be positive and fit in an int; otherwise it is ignored.
      if (value > 0 && value <= INT32_MAX) mPlug.SetBlockSize(static_cast<int>(value));
      return 0;
    case effMainsChanged:
      // Switching on resets the plug-in before activating it; switching off only deactivates.
      if (value) mPlug.OnReset();
      mPlug.OnActivate(value != 0);
      return 0;
    case effSetSpeakerArrangement:
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr));
    default:
      return 0;
  }
}

// Answers 1 for time info and -1 for the four MIDI strings. Anything else, null included, gets 0.
VstIntPtr Vst2Instance::CanDo(const char* what) const {
  if (!what) return 0;
  if (!std::strcmp(what, "receiveVstTimeInfo")) return 1;
  for (const char* midi : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"})
    if (!std::strcmp(what, midi)) return -1;
  return 0;
}

// --- Speaker arrangements: the channel configurations of the channel-I/O string.

Vst2SpeakerArrangement::Vst2SpeakerArrangement(int maxChannels)
    : mBytes(new unsigned char[sizeof(VstSpeakerArrangement) +
                               sizeof(VstSpeakerProperties) * static_cast<size_t>(maxChannels > 0 ? maxChannels : 0)]()) {}

// Writes nChannels speaker entries into the buffer sized at construction, so nChannels must fit
// that size. One channel is mono and two are left/right; other counts are user-defined with
// undefined speakers, so 6 channels give kSpeakerArrUserDefined.
void Vst2SpeakerArrangement::Fill(int nChannels) {
  VstSpeakerArrangement* arr = Get();
  arr->type = nChannels == 1 ? kSpeakerArrMono : nChannels == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
  arr->numChannels = nChannels;
  for (int c = 0; c < nChannels; ++c) {
    VstSpeakerProperties& s = arr->speakers[c];
    // Each entry is zeroed first, so its name and the fields not set here are empty.
    std::memset(&s, 0, sizeof s);
    s.type = nChannels == 1 ? kSpeakerM : nChannels == 2 ? (c == 0 ? kSpeakerL : kSpeakerR) : kSpeakerTypeUndefined;
  }
}

// Accepted only when one I/O configuration matches both counts exactly; 2 in and 2 out needs a
// configuration with NIn 2 and NOut 2. Otherwise it returns 0 and the connections stay as they
// were.
VstIntPtr Vst2Instance::SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out) {
  if (!in || !out) return 0;
  for (const IOConfig& config : mPlug.GetIOConfigs()) {
    if (config.NIn() == in->numChannels && config.NOut() == out->numChannels) {
      mPlug.SetChannelConnections(in->numChannels, out->numChannels);
      return 1;
    }
  }
  return 0;
}

// Reports the channel counts connected now. The pointers go to buffers the instance owns, which
// are filled again by the next call.
VstIntPtr Vst2Instance::GetSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) {
  if (!in || !out) return 0;
  mInArrangement.Fill(mPlug.NInChansConnected());
  mOutArrangement.Fill(mPlug.NOutChansConnected());
  *in = mInArrangement.Get();
  *out = mOutArrangement.Get();
  return 1;
}

}  // namespace iplug
