// The bodies of the channel runs (engine/ChannelRuns.h), compiled once per instruction set
// by engine/isa/, each into its own namespace VARNOLT_RUNS_ISA: the lane helpers are inlined
// into them whole, so every piece is built for the set its file targets. Only always-inline
// helpers may be called here: an out-of-line inline function built for one set could be
// the copy every other caller links against.
#include "engine/ChannelRuns.h"
#include "engine/EngineGuards.h"

namespace varnolt::VARNOLT_RUNS_ISA {

void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes,
                                        int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLaneGroup) {
    EnvelopeLanes::Group ms = muteSolo.LoadGroup(k0);
    const LaneVector target = LoadLanes(b.muteSoloTarget + k0);
    const LaneMask mono = LoadLanes(b.mono + k0) != LaneVector{};
    const LaneVector preGain = LoadLanes(b.preGain + k0), weight = LoadLanes(b.weight + k0);
    for (int t = 0; t < count; ++t) {
      LaneVector xL = EngineInput(LoadLanes(b.gatherL[t] + k0));
      LaneVector xR = EngineInput(LoadLanes(b.gatherR[t] + k0));
      StoreLanes(c.f[t] + k0, ms.Step(target));
      const LaneVector mid = (xL + xR) * 0.5;
      xL = Pick(mono, mid, xL) * preGain;
      xR = Pick(mono, mid, xR) * preGain;
      StoreLanes(c.xL[t] + k0, xL);
      StoreLanes(c.xR[t] + k0, xR);
      // The weight acts on detection only.
      StoreLanes(c.tL[t] + k0, xL * weight);
      StoreLanes(c.tR[t] + k0, xR * weight);
    }
    muteSolo.StoreGroup(k0, ms);
    in.StepRun(b.preFilter, c.tL, c.tR, c.a, c.b, c.level, k0, count);
  }
}

void RunGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLaneGroup) {
    EnvelopeLanes::Group e = gains.LoadGroup(k0);
    const LaneMask active = LoadLanes(b.active + k0) != LaneVector{};
    for (int t = 0; t < count; ++t) {
      const LaneVector v = e.Step(Abs(LoadLanes(c.target[t] + k0)));
      StoreLanes(c.smoothed[t] + k0, v);
      StoreLanes(c.g[t] + k0, Pick(active, LoadLanes(c.f[t] + k0) * v, LaneVector{}));
    }
    gains.StoreGroup(k0, e);
  }
}

void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes,
                                         int count) {
  MixerBlockData::Frames& c = b.frames;
  for (int k0 = 0; k0 < lanes; k0 += kLaneGroup) {
    // Output level before the pan, which the meters do not see.
    for (int t = 0; t < count; ++t) {
      const LaneVector g = LoadLanes(c.g[t] + k0);
      StoreLanes(c.tL[t] + k0, g * LoadLanes(c.xL[t] + k0));
      StoreLanes(c.tR[t] + k0, g * LoadLanes(c.xR[t] + k0));
    }
    out.StepRun(preFilter, c.tL, c.tR, c.a, c.b, nullptr, k0, count);
    const LaneVector panL = LoadLanes(b.panL + k0), panR = LoadLanes(b.panR + k0);
    for (int t = 0; t < count; ++t) {
      const LaneVector xL = LoadLanes(c.xL[t] + k0) * panL;
      const LaneVector xR = LoadLanes(c.xR[t] + k0) * panR;
      StoreLanes(c.xL[t] + k0, xL);
      StoreLanes(c.xR[t] + k0, xR);
      if (!b.multiOutput) {
        const LaneVector g = LoadLanes(c.g[t] + k0);
        StoreLanes(b.productL[t] + k0, g * xL);
        StoreLanes(b.productR[t] + k0, g * xR);
      }
    }
  }
}

}  // namespace varnolt::VARNOLT_RUNS_ISA
