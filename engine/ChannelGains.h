#pragma once
// The automatic-mixing decision: once per sample, the gain of every active channel
// from its level, by mix mode, with gate, moderator, bypass, mute and solo, then
// smoothed by its attack, hold and release envelope. Included by the sample loops
// only, so it is built into each of their instruction-set variants.
#include <cmath>

#include "engine/Engine.h"
#include "engine/dsp/LoudestChannel.h"
#include "engine/dsp/Units.h"

namespace varnolt {

inline constexpr double kPrioFloorDb = kSilenceDb;

// One sample of the channel gains from the level envelopes (mInputLanes) and the
// mute and solo factors (b.f). Leaves the final gains in b.g, 0 for inactive lanes.
template <int Lanes>
[[gnu::always_inline]] inline void Engine::ComputeChannelGains(MixerBlockData& b) {
  const double* e = mInputLanes.envelope.value;
  const int n = b.n;
  const bool prio = b.mixMode == kMixModePrio;
  const double floor = prio ? kPrioFloorDb : 0.0;
  const double gate = prio ? b.gateDb : b.gateLin;

  // Levels.
  switch (b.mixMode) {
    case kMixModePrio:
      for (int k = 0; k < n; ++k) b.lv[k] = kLinearToDbFactor * std::log(std::fabs(b.f[k] * e[k]));
      for (int k = n; k < kNumChannels; ++k) b.lv[k] = kPrioFloorDb;
      break;
    case kMixModeOff:
      for (int k = 0; k < Lanes; ++k) b.lv[k] = b.active[k] != 0.0 ? e[k] : 0.0;
      break;
    default:
      for (int k = 0; k < Lanes; ++k) b.lv[k] = b.active[k] != 0.0 ? b.f[k] * e[k] : 0.0;
      break;
  }

  // The moderator speaks when its level (before gate and bypass) is above the gate;
  // it then takes no part in the sharing.
  const int m = b.moderator - 1;
  bool moderatorActive = false;
  if (m >= 0 && m < n && b.lv[m] > gate) {
    moderatorActive = true;
    b.lv[m] = floor;
  }

  // Gate and bypass.
  for (int k = 0; k < Lanes; ++k) {
    const bool out = (gate > b.lv[k]) | (b.bypass[k] != 0.0);
    b.lv[k] = ((b.active[k] != 0.0) & out) ? floor : b.lv[k];
  }

  for (int k = 0; k < Lanes; ++k) b.g[k] = 0.0;
  switch (b.mixMode) {
    case kMixModePrio: {
      const int idx = FindLoudestChannel(b.lv, kNumChannels, b.gateDb);
      if (idx >= 0 && idx < n) b.g[idx] = 1.0;
      break;
    }
    case kMixModeAutoBal:
    case kMixModeAuto: {
      if (b.strengthIsOne) {
        for (int k = 0; k < n; ++k) b.p[k] = b.lv[k];
      } else {
        for (int k = 0; k < n; ++k) b.p[k] = std::pow(b.lv[k], b.strength);
      }
      double total = 0.0;
      for (int k = 0; k < n; ++k) total += b.p[k];
      if (total > 0.0) {
        if (b.mixMode == kMixModeAutoBal) {
          for (int k = 0; k < Lanes; ++k) {
            const double share = b.p[k] / total;
            b.g[k] = k < n ? (1.0 < share ? 1.0 : share) : 0.0;
          }
        } else {
          int speaking = 0;
          for (int k = 0; k < n; ++k) speaking += b.lv[k] > 0.0 ? 1 : 0;
          const double count = speaking;
          for (int k = 0; k < Lanes; ++k) {
            const double share = count * b.p[k] / total;
            b.g[k] = k < n ? (1.0 < share ? 1.0 : share) : 0.0;
          }
        }
      }
      break;
    }
    default: {  // Off
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += b.lv[k];
      if (sum > 0.0)
        for (int k = 0; k < Lanes; ++k) b.g[k] = ((b.active[k] != 0.0) & (b.lv[k] > b.gateLin)) ? 1.0 : 0.0;
      break;
    }
  }

  if (moderatorActive) {
    for (int k = 0; k < Lanes; ++k) b.g[k] *= b.moderatorFactor;
    b.g[m] = 1.0;
  }
  for (int k = 0; k < Lanes; ++k) b.g[k] = b.bypass[k] != 0.0 ? 1.0 : b.g[k];

  // Attack, hold and release, then the mute and solo factor.
  for (int k = 0; k < Lanes; ++k) b.tL[k] = std::fabs(b.g[k]);
  if (b.gainTimesShared)
    mGainLanes.Step<Lanes>(b.tL);
  else
    for (int k = 0; k < Lanes; ++k) mGainLanes.StepLane(k, b.tL[k]);
  for (int k = 0; k < Lanes; ++k) b.g[k] = b.active[k] != 0.0 ? b.f[k] * mGainLanes.value[k] : 0.0;
}

}  // namespace varnolt
