// The per-sample path of the two mixer modes and the channel gains by mix mode.
// Each stage is a loop over the channel lanes, so the compiler runs it in SIMD
// registers; the sums over channels stay in channel order.
#include <algorithm>
#include <cmath>

#include "core/Varnolt.h"
#include "engine/EngineGuards.h"
#include "engine/dsp/LoudestChannel.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

constexpr double kPrioFloorDb = kSilenceDb;

inline double ReadInput(const MixerBlockData& b, int i, int j) {
  return b.in[i] && j < b.inFrames[i] ? b.in[i][j] : 0.0;
}

}  // namespace

// One sample of the channel gains from the level envelopes (mInputLanes) and the
// mute and solo factors (b.f). Leaves the final gains in b.g, 0 for inactive lanes.
template <int Lanes>
[[gnu::always_inline]] inline void Varnolt::ComputeChannelGains(MixerBlockData& b) {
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
    b.lv[k] = (b.active[k] != 0.0) & out ? floor : b.lv[k];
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
        for (int k = 0; k < Lanes; ++k) b.g[k] = (b.active[k] != 0.0) & (b.lv[k] > b.gateLin) ? 1.0 : 0.0;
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

// The main detectors, both sides with the pre-filter off; left measures `left` on both
// of its inputs, right likewise.
[[gnu::always_inline]] inline void Varnolt::MeasureMain(double left, double right) {
  const double l[2] = {left, right};
  mMainLanes.Step<false, 2, false>(l, l);
}

// Meter and automation ticks inside the block (they also advance per block).
inline void Varnolt::StepGainTimers(MixerBlockData& b) {
  if (AdvanceSampleTimer(mMeterTimer, 1)) mMeterUpdatePending = true;
  if (AdvanceSampleTimer(mAutomationTimer, 1) && mWriteAutomation == 1) {
    mGainLanes.StoreValues(mGainSmoothers, b.n);
    WriteGainAutomation();
  }
}

namespace {

// Frames [first, first + count) of the inputs of the first `Lanes` channels (absent
// or past the readable end: 0); the samples are guarded when they become lanes.
template <int Lanes>
inline void GatherInputs(MixerBlockData& b, int first, int count) {
  for (int i = 0; i < 2 * Lanes; ++i) {
    double (*dst)[kExchangeSlotCount] = (i & 1) ? b.gatherR : b.gatherL;
    const int k = i >> 1;
    const int readable = b.in[i] ? std::clamp(b.inFrames[i] - first, 0, count) : 0;
    const double* src = b.in[i] + first;
    for (int t = 0; t < readable; ++t) dst[t][k] = src[t];
    for (int t = readable; t < count; ++t) dst[t][k] = 0.0;
  }
}

// Stereo output: outputs 2 to 63 carry silence. Cleared after the samples, so an
// output that shares its buffer with an input is read before it is cleared.
inline void ClearUnusedOutputs(MixerBlockData& b, int nFrames) {
  if (b.multiOutput || b.nOut == 1) return;
  for (int i = 2; i < kMaxEngineChannels; ++i)
    if (b.out[i]) std::fill(b.out[i], b.out[i] + nFrames, 0.0);
}

}  // namespace

// The hot loop: built for AVX-512 and AVX2 besides the baseline, picked at load time;
// the arithmetic is the same in all three, so the results are too.
template <int Lanes>
__attribute__((target_clones("avx512f", "avx2", "default"))) void Varnolt::ProcessMixerSamples(MixerBlockData& b,
                                                                                               int nFrames) {
  const int n = b.n;
  const bool pf = b.preFilter;
  const double vol = b.mainVolume;
  const bool inShared = mInputLanes.SharedCoefs(Lanes, pf);
  const bool outShared = mOutputLanes.SharedCoefs(Lanes, pf);
  const bool muteSoloShared = mMuteSoloLanes.SharedTimes(Lanes);
  // The switch is the same for every sample of the block.
  for (int k = 0; k < n; ++k)
    if (b.slots[k]) b.slots[k]->mReverseMixing = b.reverseSwitch;
  for (int j = 0; j < nFrames; ++j) {
    const int t = j % MixerBlockData::kGatherFrames;
    if (t == 0) GatherInputs<Lanes>(b, j, std::min(MixerBlockData::kGatherFrames, nFrames - j));
    for (int k = 0; k < Lanes; ++k) {
      b.xL[k] = EngineInput(b.gatherL[t][k]);
      b.xR[k] = EngineInput(b.gatherR[t][k]);
    }

    // Mono, mute and solo, pre-gain, input level (the weight acts on detection only).
    if (muteSoloShared)
      mMuteSoloLanes.Step<Lanes>(b.muteSoloTarget);
    else
      for (int k = 0; k < Lanes; ++k) mMuteSoloLanes.StepLane(k, b.muteSoloTarget[k]);
    for (int k = 0; k < Lanes; ++k) {
      const double mid = (b.xL[k] + b.xR[k]) * 0.5;
      const bool mono = b.mono[k] != 0.0;
      b.xL[k] = mono ? mid : b.xL[k];
      b.xR[k] = mono ? mid : b.xR[k];
      b.f[k] = mMuteSoloLanes.value[k];
      b.xL[k] *= b.preGain[k];
      b.xR[k] *= b.preGain[k];
    }
    for (int k = 0; k < Lanes; ++k) {
      b.tL[k] = b.xL[k] * b.weight[k];
      b.tR[k] = b.xR[k] * b.weight[k];
    }
    if (pf)
      mInputLanes.Step<true, Lanes>(b.tL, b.tR, inShared);
    else
      mInputLanes.Step<false, Lanes>(b.tL, b.tR, inShared);

    ComputeChannelGains<Lanes>(b);

    if (b.anyPreDelay) {
      for (int k = 0; k < n; ++k) {
        b.xL[k] = ProcessDelayLine(mPreDelayL[k], b.xL[k]);
        b.xR[k] = ProcessDelayLine(mPreDelayR[k], b.xR[k]);
      }
    }

    // Output level (before the pan, which the meters do not see), then the pan.
    for (int k = 0; k < Lanes; ++k) {
      b.tL[k] = b.g[k] * b.xL[k];
      b.tR[k] = b.g[k] * b.xR[k];
    }
    if (pf)
      mOutputLanes.Step<true, Lanes>(b.tL, b.tR, outShared);
    else
      mOutputLanes.Step<false, Lanes>(b.tL, b.tR, outShared);
    for (int k = 0; k < Lanes; ++k) {
      b.xL[k] *= b.panL[k];
      b.xR[k] *= b.panR[k];
    }

    if (b.multiOutput) {
      for (int i = 0; i < kMaxEngineChannels; ++i) {
        if (!b.out[i]) continue;
        const int k = i >> 1;
        const double x = k < Lanes ? ((i & 1) ? b.xR[k] : b.xL[k]) : 0.0;
        const double gain = k < Lanes ? b.g[k] : 0.0;
        b.out[i][j] = x * gain * vol;
      }
    } else {
      double sumL = 0.0, sumR = 0.0;
      for (int k = 0; k < n; ++k) {
        sumL += b.g[k] * b.xL[k];
        sumR += b.g[k] * b.xR[k];
      }
      if (b.nOut == 1) {
        const double o = (sumL + sumR) * vol;
        b.out[0][j] = o;
        MeasureMain(std::fabs(o), std::fabs(o));
      } else {
        const double oL = sumL * vol;
        const double oR = sumR * vol;
        b.out[0][j] = oL;
        b.out[1][j] = oR;
        MeasureMain(std::fabs(oL), std::fabs(oR));
      }
    }

    for (int k = 0; k < kExchangeSlotCount; ++k)
      if (b.slots[k]) b.slots[k]->mGain = b.slotGetsGain ? (k < Lanes ? b.g[k] : 0.0) : 1.0;
    if (b.multiOutput) {
      MeasureMain(0.0, 0.0);
    }

    StepGainTimers(b);
  }
  ClearUnusedOutputs(b, nFrames);
}

// Reverse Mixing: the senders measure and apply; the mixer takes their levels from
// the slots, hands them its channel settings and passes its own input through.
template <int Lanes>
__attribute__((target_clones("avx512f", "avx2", "default"))) void Varnolt::ProcessReverseSamples(MixerBlockData& b,
                                                                                                 int nFrames) {
  const int n = b.n;
  const double vol = b.mainVolume;
  const int preFilterSwitch = mPreFilterActive;
  for (int j = 0; j < nFrames; ++j) {
    for (int i = 0; i < kMaxEngineChannels; ++i) b.raw[i] = EngineInput(ReadInput(b, i, j));

    for (int k = 0; k < n; ++k) {
      ChannelExchangeSlot* s = b.slots[k];
      if (!s) continue;
      s->mReverseMixing = b.reverseSwitch;
      s->mMono = b.monoSwitch[k];
    }
    for (int k = 0; k < Lanes; ++k) {
      mMuteSoloLanes.StepLane(k, b.muteSoloTarget[k]);
      b.f[k] = mMuteSoloLanes.value[k];
    }
    for (int k = 0; k < n; ++k) {
      ChannelExchangeSlot* s = b.slots[k];
      if (!s) continue;
      s->mPreGainLin = b.preGain[k];
      s->mWeightLin = b.weight[k];
      s->mPanPct = b.panPct[k];
      s->mPreFilterActive = preFilterSwitch;
      s->mAttack = b.attack;
      s->mHold = b.hold;
      s->mRelease = b.release;
    }
    for (int k = 0; k < n; ++k) {
      mInputLanes.envelope.value[k] = b.slots[k] ? static_cast<double>(b.slots[k]->mLevelPre) : 0.0;
      mInputLanes.peakHold.StepLane(k, mInputLanes.envelope.value[k]);
    }

    ComputeChannelGains<Lanes>(b);

    for (int k = 0; k < n; ++k) {
      mOutputLanes.envelope.value[k] = b.slots[k] ? static_cast<double>(b.slots[k]->mLevelPost) : 0.0;
      mOutputLanes.peakHold.StepLane(k, mOutputLanes.envelope.value[k]);
    }

    if (b.multiOutput) {
      for (int i = 0; i < kMaxEngineChannels; ++i)
        if (b.out[i]) b.out[i][j] = b.raw[i] * vol;
    } else if (b.nOut == 1) {
      const double o = (b.raw[0] + b.raw[1]) * vol;
      b.out[0][j] = o;
      MeasureMain(std::fabs(o), std::fabs(o));
    } else {
      const double oL = b.raw[0] * vol;
      const double oR = b.raw[1] * vol;
      b.out[0][j] = oL;
      b.out[1][j] = oR;
      MeasureMain(std::fabs(oL), std::fabs(oR));
    }

    for (int k = 0; k < kExchangeSlotCount; ++k)
      if (b.slots[k]) b.slots[k]->mGain = b.slotGetsGain ? (k < Lanes ? b.g[k] : 0.0) : 1.0;
    if (b.multiOutput) {
      MeasureMain(0.0, 0.0);
    }

    StepGainTimers(b);
  }
  ClearUnusedOutputs(b, nFrames);
}

template void Varnolt::ProcessMixerSamples<8>(MixerBlockData&, int);
template void Varnolt::ProcessMixerSamples<16>(MixerBlockData&, int);
template void Varnolt::ProcessMixerSamples<32>(MixerBlockData&, int);
template void Varnolt::ProcessReverseSamples<8>(MixerBlockData&, int);
template void Varnolt::ProcessReverseSamples<16>(MixerBlockData&, int);
template void Varnolt::ProcessReverseSamples<32>(MixerBlockData&, int);

}  // namespace varnolt
