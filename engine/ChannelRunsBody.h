// The bodies of the channel runs (engine/ChannelRuns.h), compiled once per instruction set
// by engine/isa/, each into its own namespace VARNOLT_RUNS_ISA with lane vectors as wide as
// its registers (VARNOLT_RUNS_VECTOR). The lane helpers are inlined into them whole, so
// every piece is built for the set its file targets. Only always-inline helpers may be
// called here: an out-of-line inline function built for one set could be the copy every
// other caller links against.
#include "engine/ChannelRuns.h"
#include "engine/EngineGuards.h"

namespace varnolt::VARNOLT_RUNS_ISA {

using V = VARNOLT_RUNS_VECTOR;

void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLanesIn<V>) {
    auto ms = muteSolo.LoadGroup<V>(k0);
    const V target = LoadLanes<V>(b.muteSoloTarget + k0);
    const auto mono = LoadLanes<V>(b.mono + k0) != V{};
    const V preGain = LoadLanes<V>(b.preGain + k0), weight = LoadLanes<V>(b.weight + k0);
    for (int t = 0; t < count; ++t) {
      V xL = EngineInput(LoadLanes<V>(b.gatherL[t] + k0));
      V xR = EngineInput(LoadLanes<V>(b.gatherR[t] + k0));
      StoreLanes(c.f[t] + k0, ms.Step(target));
      const V mid = (xL + xR) * 0.5;
      xL = Pick(mono, mid, xL) * preGain;
      xR = Pick(mono, mid, xR) * preGain;
      StoreLanes(c.xL[t] + k0, xL);
      StoreLanes(c.xR[t] + k0, xR);
      // The weight acts on detection only.
      StoreLanes(c.tL[t] + k0, xL * weight);
      StoreLanes(c.tR[t] + k0, xR * weight);
    }
    muteSolo.StoreGroup(k0, ms);
  }
  in.StepRuns<V>(b.preFilter, c.tL, c.tR, c.a, c.b, c.level, lanes, count);
}

void RunGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLanesIn<V>) {
    auto e = gains.LoadGroup<V>(k0);
    const auto active = LoadLanes<V>(b.active + k0) != V{};
    for (int t = 0; t < count; ++t) {
      const V v = e.Step(Abs(LoadLanes<V>(c.target[t] + k0)));
      StoreLanes(c.smoothed[t] + k0, v);
      StoreLanes(c.g[t] + k0, Pick(active, LoadLanes<V>(c.f[t] + k0) * v, V{}));
    }
    gains.StoreGroup(k0, e);
  }
}

void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLanesIn<V>) {
    // Output level before the pan, which the meters do not see.
    for (int t = 0; t < count; ++t) {
      const V g = LoadLanes<V>(c.g[t] + k0);
      StoreLanes(c.tL[t] + k0, g * LoadLanes<V>(c.xL[t] + k0));
      StoreLanes(c.tR[t] + k0, g * LoadLanes<V>(c.xR[t] + k0));
    }
  }
  out.StepRuns<V>(preFilter, c.tL, c.tR, c.a, c.b, nullptr, lanes, count);
  for (int k0 = 0; k0 < lanes; k0 += kLanesIn<V>) {
    const V panL = LoadLanes<V>(b.panL + k0), panR = LoadLanes<V>(b.panR + k0);
    for (int t = 0; t < count; ++t) {
      const V xL = LoadLanes<V>(c.xL[t] + k0) * panL;
      const V xR = LoadLanes<V>(c.xR[t] + k0) * panR;
      StoreLanes(c.xL[t] + k0, xL);
      StoreLanes(c.xR[t] + k0, xR);
      if (!b.multiOutput) {
        const V g = LoadLanes<V>(c.g[t] + k0);
        StoreLanes(b.productL[t] + k0, g * xL);
        StoreLanes(b.productR[t] + k0, g * xR);
      }
    }
  }
}

}  // namespace varnolt::VARNOLT_RUNS_ISA
