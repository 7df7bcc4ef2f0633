#pragma once
// The automatic-mixing decision: once per sample, the gain of every active channel
// from its level, by mix mode, with gate, moderator, bypass, mute and solo, then
// smoothed by its attack, hold and release envelope. Included by the sample loops
// only, so it is built into each of their instruction-set variants.
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/ChannelRuns.h"
#include "engine/Engine.h"
#include "engine/GainShares.h"
#include "engine/dsp/LoudestChannel.h"
#include "engine/dsp/Units.h"

namespace varnolt {

inline constexpr double kPrioFloorDb = kSilenceDb;

// The sharing of one sample in three steps, so that a run of frames can sum its frames'
// totals side by side (ShareChannelGainsRun); each frame's arithmetic is the same either way.

// Step 1 of the linear modes (Off, Auto, Auto Bal.) in one pass over the lanes: the
// moderator's level is looked at first, so each lane's level, gate, bypass and p are worked
// out together instead of in a pass each. The moderator's level and p end at +0 either way.
template <int Lanes, bool Off>
[[gnu::always_inline]] inline bool LinearGainLevels(const MixerBlockData& b, const double* e, const double* f,
                                                    double* lv, double* p) {
  const int n = b.n;
  const double gate = b.gateLin;
  // Every lane is read, active or not, so the lanes' loads need no masks.
  const auto level = [&](int k) {
    const double x = Off ? e[k] : f[k] * e[k];
    return b.active[k] != 0.0 ? x : 0.0;
  };
  // The moderator speaks when its level (before gate and bypass) is above the gate;
  // it then takes no part in the sharing.
  const int m = b.moderator - 1;
  const bool moderatorActive = m >= 0 && m < n && level(m) > gate;
  const auto gated = [&](int k) {
    const double x = level(k);
    const bool out = (gate > x) | (b.bypass[k] != 0.0);
    return ((b.active[k] != 0.0) & out) ? 0.0 : x;
  };
  if (Off || b.strengthIsOne) {
    // p is the level (Off: in every lane; else in the active ones).
    for (int k = 0; k < Lanes; ++k) {
      const double x = gated(k);
      lv[k] = x;
      p[k] = Off || k < n ? x : 0.0;
    }
    if (moderatorActive) lv[m] = p[m] = 0.0;
  } else {
    for (int k = 0; k < Lanes; ++k) lv[k] = gated(k);
    if (moderatorActive) lv[m] = 0.0;
    // Gated and silent channels share +0: pow(+0, s) is +0 for every s > 0.
    for (int k = 0; k < n; ++k)
      p[k] = std::bit_cast<uint64_t>(lv[k]) == 0 && b.powOfZeroIsZero ? 0.0 : std::pow(lv[k], b.strength);
    for (int k = n; k < Lanes; ++k) p[k] = 0.0;
  }
  return moderatorActive;
}

// Step 1: the levels lv from the level envelopes e and the mute and solo factors f (dB in
// Prio), the moderator, gate and bypass; then the values p the total sums (the levels
// raised to the strength in Auto and Auto Bal., the levels in Off; Prio sums none). True
// when the moderator speaks.
template <int Lanes>
[[gnu::always_inline]] inline bool Engine::GainLevels(const MixerBlockData& b, const double* e, const double* f,
                                                      double* lv, double* p) {
  switch (b.mixMode) {
    case kMixModeAuto:
    case kMixModeAutoBal:
      return LinearGainLevels<Lanes, false>(b, e, f, lv, p);
    case kMixModePrio:
      break;
    default:  // Off, as the sharing reads any other value
      return LinearGainLevels<Lanes, true>(b, e, f, lv, p);
  }

  // Prio. A bypassed channel, or one certainly under the gate, ends at the floor below
  // unless it is the moderator: its dB level is never read, so no log for it.
  const int n = b.n;
  for (int k = 0; k < n; ++k) {
    const double x = std::fabs(f[k] * e[k]);
    const bool silent = (b.bypass[k] != 0.0) | (x < b.prioSilentBelow);
    lv[k] = silent && k != b.moderator - 1 ? kPrioFloorDb : kLinearToDbFactor * std::log(x);
  }
  for (int k = n; k < kNumChannels; ++k) lv[k] = kPrioFloorDb;

  // The moderator speaks when its level (before gate and bypass) is above the gate;
  // it then takes no part in the sharing.
  const double gate = b.gateDb;
  const int m = b.moderator - 1;
  bool moderatorActive = false;
  if (m >= 0 && m < n && lv[m] > gate) {
    moderatorActive = true;
    lv[m] = kPrioFloorDb;
  }

  // Gate and bypass.
  for (int k = 0; k < Lanes; ++k) {
    const bool out = (gate > lv[k]) | (b.bypass[k] != 0.0);
    lv[k] = ((b.active[k] != 0.0) & out) ? kPrioFloorDb : lv[k];
  }

  return moderatorActive;
}

// Step 2: the total of p over the active channels, in channel order.
[[gnu::always_inline]] inline double GainTotal(const double* p, int n) {
  double total = 0.0;
  for (int k = 0; k < n; ++k) total += p[k];
  return total;
}

// One sample of the shared-out gains from the level envelopes e and the mute and solo
// factors f: the targets of the gain envelopes, in b.g.
template <int Lanes>
[[gnu::always_inline]] inline void Engine::ShareChannelGains(MixerBlockData& b, const double* e, const double* f) {
  const bool moderatorActive = GainLevels<Lanes>(b, e, f, b.lv, b.p);
  const double total = b.mixMode == kMixModePrio ? 0.0 : GainTotal(b.p, b.n);
  GainShares<Lanes>(b, b.lv, b.p, total, moderatorActive, b.g);
}

// The levels and totals of the gathered frames (frames.lv, p, total, moderatorActive) from
// their level envelopes and mute and solo factors; the frames' totals are summed side by
// side. The shares follow frame by frame beside the gain envelopes (RunSharedGainEnvelopes).
// `beside` steps independent work with each frame's levels: Begin() gives its state, a local
// of the loop (in registers), Step(state, t) runs with frame t, End(state, count) after the last.
template <int Lanes, class Beside>
[[gnu::always_inline]] inline void Engine::ShareChannelGainsRun(MixerBlockData& b, int count, Beside&& beside) {
  MixerBlockData::Frames& c = b.frames;
  auto state = beside.Begin();
  for (int t = 0; t < count; ++t) {
    c.moderatorActive[t] = GainLevels<Lanes>(b, c.level[t], c.f[t], c.lv[t], c.p[t]);
    beside.Step(state, t);
  }
  beside.End(state, count);
  for (double& total : c.total) total = 0.0;
  if (b.mixMode != kMixModePrio) SumLanesOfFrames(c.p, b.n, c.total);
}

// One sample of the channel gains from the level envelopes (mInputLanes) and the mute
// and solo factors (b.f): shared out, then smoothed by the attack, hold and release
// envelopes, then the mute and solo factor. Leaves them in b.g, 0 for inactive lanes.
template <int Lanes>
inline void Engine::ComputeChannelGains(MixerBlockData& b) {
  ShareChannelGains<Lanes>(b, mInputLanes.envelope.value, b.f);
  for (int k = 0; k < Lanes; ++k) b.tL[k] = std::fabs(b.g[k]);
  if (b.gainTimesShared)
    mGainLanes.Step<Lanes>(b.tL);
  else
    for (int k = 0; k < Lanes; ++k) mGainLanes.StepLane(k, b.tL[k]);
  for (int k = 0; k < Lanes; ++k) b.g[k] = b.active[k] != 0.0 ? b.f[k] * mGainLanes.value[k] : 0.0;
}

}  // namespace varnolt
