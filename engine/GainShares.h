#pragma once
// Step 3 of the automatic-mixing decision (engine/ChannelGains.h has steps 1 and 2): a free
// function of the block's values only, so the channel runs can share out each frame beside
// the gain envelopes that smooth it (engine/ChannelRunsBody.h).
#include "engine/EngineSettings.h"
#include "engine/MixerBlock.h"
#include "engine/dsp/LoudestChannel.h"

namespace varnolt {

// Step 3: the shared-out gains g (the targets of the gain envelopes) from the levels, p and
// the total, then the moderator and bypass.
template <int Lanes>
[[gnu::always_inline]] inline void GainShares(const MixerBlockData& b, const double* lv, const double* p, double total,
                                              bool moderatorActive, double* g) {
  const int n = b.n;
  for (int k = 0; k < Lanes; ++k) g[k] = 0.0;
  switch (b.mixMode) {
    case kMixModePrio: {
      const int idx = FindLoudestChannel(lv, kNumChannels, b.gateDb);
      if (idx >= 0 && idx < n) g[idx] = 1.0;
      break;
    }
    case kMixModeAutoBal:
      if (total > 0.0) {
        for (int k = 0; k < Lanes; ++k) {
          const double share = p[k] / total;
          g[k] = k < n ? (1.0 < share ? 1.0 : share) : 0.0;
        }
      }
      break;
    case kMixModeAuto:
      if (total > 0.0) {
        int speaking = 0;
        for (int k = 0; k < n; ++k) speaking += lv[k] > 0.0 ? 1 : 0;
        const double count = speaking;
        for (int k = 0; k < Lanes; ++k) {
          const double share = count * p[k] / total;
          g[k] = k < n ? (1.0 < share ? 1.0 : share) : 0.0;
        }
      }
      break;
    default:  // Off
      if (total > 0.0)
        for (int k = 0; k < Lanes; ++k) g[k] = ((b.active[k] != 0.0) & (lv[k] > b.gateLin)) ? 1.0 : 0.0;
      break;
  }

  if (moderatorActive) {
    const int m = b.moderator - 1;
    for (int k = 0; k < Lanes; ++k) g[k] *= b.moderatorFactor;
    g[m] = 1.0;
  }
  for (int k = 0; k < Lanes; ++k) g[k] = b.bypass[k] != 0.0 ? 1.0 : g[k];
}

}  // namespace varnolt
