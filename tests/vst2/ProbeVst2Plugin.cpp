// A VST2 library that reports how its host hands it buffers, for the host tool's tests. It offers
// 64 inputs and outputs and accepts any equal count. Each block, output channel 0 carries the
// number of distinct buffers the host gave the inputs the accepted arrangement leaves unused, and
// channel 1 (when accepted) the number of those whose first sample is not silence.
#include <cstring>
#include <set>

#include "platform/vst2/Vst2Api.h"

namespace {

constexpr int kMaxChannels = 64;

struct Probe {
  AEffect effect{};
  int used = kMaxChannels;
};

Probe& Of(AEffect* e) { return *static_cast<Probe*>(e->object); }

template <typename T>
void Process(AEffect* e, T** in, T** out, int frames) {
  const Probe& p = Of(e);
  std::set<const T*> spare;
  int loud = 0;
  for (int c = p.used; c < kMaxChannels; ++c) {
    spare.insert(in[c]);
    loud += in[c][0] != T(0);
  }
  for (int c = 0; c < kMaxChannels; ++c)
    for (int i = 0; i < frames; ++i) out[c][i] = c == 0 ? T(spare.size()) : c == 1 ? T(loud) : T(0);
}

VstIntPtr Dispatch(AEffect* e, int opcode, int, VstIntPtr value, void* ptr, float) {
  switch (opcode) {
    case effClose: delete &Of(e); return 0;
    case effSetSpeakerArrangement: {
      const auto* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
      const auto* out = static_cast<const VstSpeakerArrangement*>(ptr);
      if (!in || !out || in->numChannels != out->numChannels || in->numChannels < 1) return 0;
      Of(e).used = in->numChannels;
      return 1;
    }
    case effGetEffectName: std::strcpy(static_cast<char*>(ptr), "Probe"); return 1;
    default: return 0;
  }
}

void SetParameter(AEffect*, int, float) {}
float GetParameter(AEffect*, int) { return 0.f; }
void ProcessFloat(AEffect* e, float** in, float** out, int frames) { Process(e, in, out, frames); }
void ProcessDouble(AEffect* e, double** in, double** out, int frames) { Process(e, in, out, frames); }

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
  auto* p = new Probe;
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
  e.object = p;
  e.dispatcher = Dispatch;
  e.setParameter = SetParameter;
  e.getParameter = GetParameter;
  e.processReplacing = ProcessFloat;
  e.processDoubleReplacing = ProcessDouble;
  e.numInputs = kMaxChannels;
  e.numOutputs = kMaxChannels;
  e.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  e.uniqueID = 0x50726f62;
  return &e;
}
