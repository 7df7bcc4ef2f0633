#pragma once
// The per-sample path of the two mixer modes. Each stage is a loop over the channel
// lanes, so the compiler runs it in SIMD registers; the sums over channels stay in
// channel order. Instantiated once per lane count, each in its own source
// (MixerSamples8/16/32.cpp), so the three compile in parallel.
#include <algorithm>
#include <cmath>

#include "engine/ChannelExchange.h"
#include "engine/ChannelGains.h"
#include "engine/ChannelRuns.h"
#include "engine/Engine.h"
#include "engine/EngineGuards.h"
#include "engine/MainDetectorRun.h"
#include "engine/SimdClones.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

inline double ReadInput(const MixerBlockData& b, int i, int j) {
  return b.in[i] && j < b.inFrames[i] ? b.in[i][j] : 0.0;
}

}  // namespace

// The main detectors, both sides with the pre-filter off; left measures `left` on both
// of its inputs, right likewise.
[[gnu::always_inline]] inline void Engine::MeasureMain(double left, double right) {
  const double l[2] = {left, right};
  mMainLanes.Step<false, 2, false>(l, l);
}

// The stereo output of `count` frames from `first` on: the sums of the channels'
// products, in channel order (a channel beyond the active ones adds a zero product,
// which leaves a sum unchanged), with the frames side by side in vector lanes; then
// the main volume. The main detectors' inputs are queued in `main`.
template <int Lanes>
[[gnu::always_inline]] inline void Engine::WriteStereoSums(MixerBlockData& b, int first, int count,
                                                           MainDetectorRun& main) {
  constexpr int kFrames = MixerBlockData::kGatherFrames;
  alignas(64) double sumL[kFrames] = {}, sumR[kFrames] = {};
  SumLanesOfFrames(b.productL, Lanes, sumL);
  SumLanesOfFrames(b.productR, Lanes, sumR);
  const double vol = b.mainVolume;
  if (b.nOut == 1) {
    for (int t = 0; t < count; ++t) {
      const double o = (sumL[t] + sumR[t]) * vol;
      b.out[0][first + t] = o;
      main.Queue(std::fabs(o), std::fabs(o));
    }
  } else {
    for (int t = 0; t < count; ++t) {
      const double oL = sumL[t] * vol;
      const double oR = sumR[t] * vol;
      b.out[0][first + t] = oL;
      b.out[1][first + t] = oR;
      main.Queue(std::fabs(oL), std::fabs(oR));
    }
  }
}

// Whether the block still writes the slots. An Ext. Mixer may claim the table while an Int.
// Mixer block runs that found it free: from then on the senders' gains and settings are the
// Ext. Mixer's, so the Int. Mixer asks again before each write.
inline bool StillHandsBack(MixerBlockData& b, const ExchangeClaim& mixerClaim = MixerClaim()) {
  if (b.handsBack && !b.ext && ClaimHolder(mixerClaim) != 0) b.handsBack = false;
  return b.handsBack;
}

// Every slot's gain: the channel's gain g when this mixer propagates
// gains (0 beyond the active channels), else 1.
template <int Lanes>
[[gnu::always_inline]] inline void HandBackGainsTo(MixerBlockData& b, const double* g) {
  if (!b.slots[0] || !b.handsBack) return;  // no exchange table, or the gains are another mixer's
  alignas(64) double gain[kExchangeSlotCount];
  for (int k = 0; k < kExchangeSlotCount; ++k) gain[k] = b.slotGetsGain ? (k < Lanes ? g[k] : 0.0) : 1.0;
  for (int k = 0; k < kExchangeSlotCount; ++k) b.slots[k]->mGain = gain[k];
}

// Meter and automation ticks inside the block (they also advance per block); an
// automation tick publishes the gain envelopes' values of this sample.
inline void Engine::StepGainTimers(MixerBlockData& b, const double* smoothed) {
  if (AdvanceSampleTimer(mMeterTimer, 1)) mMeterUpdatePending = true;
  if (AdvanceSampleTimer(mAutomationTimer, 1) && b.writeAutomation) {
    for (int k = 0; k < b.n; ++k) SetEnvelopeValue(mGainSmoothers[k], smoothed[k]);
    if (mListener) mListener->OnAutomationTick();
  }
}

namespace {

// Samples until the timer next elapses, that one included, when it is advanced one
// sample at a time.
inline int SamplesToElapse(const SampleTimer& t) {
  const int32_t period = t.mPeriodSamples > 0 ? t.mPeriodSamples : 1;
  return t.mCount < period ? period - t.mCount : 1;
}

}  // namespace

// StepGainTimers for the gathered frames, jumping from tick to tick: a jump no longer than
// the samples to either timer's next elapse ends as the same number of single steps.
inline void Engine::StepGainTimersRun(MixerBlockData& b, int count) {
  for (int t = 0; t < count;) {
    const int d = std::min({SamplesToElapse(mMeterTimer), SamplesToElapse(mAutomationTimer), count - t});
    t += d;
    if (AdvanceSampleTimer(mMeterTimer, d)) mMeterUpdatePending = true;
    if (AdvanceSampleTimer(mAutomationTimer, d) && b.writeAutomation) {
      for (int k = 0; k < b.n; ++k) SetEnvelopeValue(mGainSmoothers[k], b.frames.smoothed[t - 1][k]);
      if (mListener) mListener->OnAutomationTick();
    }
  }
}

namespace {

// The mixer's Reverse Mixing switch reaches the slots of its channels; a slot beyond them
// is told it is off, so its sender plays as without Reverse Mixing.
inline void HandBackReverseSwitch(MixerBlockData& b) {
  if (!b.handsBack) return;
  for (int k = 0; k < kExchangeSlotCount; ++k)
    if (b.slots[k]) b.slots[k]->mReverseMixing = k < b.n ? b.reverseSwitch : 0;
}

// Stereo output: outputs 2 to 63 carry silence. Cleared after the samples, so an
// output that shares its buffer with an input is read before it is cleared.
inline void ClearUnusedOutputs(MixerBlockData& b, int nFrames) {
  if (b.multiOutput || b.nOut == 1) return;
  for (int i = 2; i < kMaxEngineChannels; ++i)
    if (b.out[i]) std::fill(b.out[i], b.out[i] + nFrames, 0.0);
}

}  // namespace

// The channels' own chains (mute and solo, conditioning, input level; the gain envelopes;
// the delay, output level, pan and products) run over the gathered frames lane group by
// lane group, their states in registers; the sharing between the channels, and the
// ticks that read its gains, frame by frame. Every channel's arithmetic keeps its order,
// so the results are those of stepping the frames one by one.
template <int Lanes>
VARNOLT_SIMD_CLONES void Engine::ProcessMixerSamples(MixerBlockData& b, int nFrames) {
  constexpr int kFrames = MixerBlockData::kGatherFrames;
  const bool pf = b.preFilter;
  const double vol = b.mainVolume;
  MixerBlockData::Frames& c = b.frames;
  // The switch is the same for every sample of the block.
  HandBackReverseSwitch(b);
  // A run's main detector frames are stepped beside the next run's sharing.
  MainDetectorRun main(mMainLanes);
  int count = 0;
  for (int j = 0; j < nFrames; j += kFrames) {
    count = std::min(kFrames, nFrames - j);
    GatherInputRuns(b, j, count, Lanes);
    RunInputChains(b, mMuteSoloLanes, mInputLanes, Lanes, count);

    ShareChannelGainsRun<Lanes>(b, count, main);
    RunSharedGainEnvelopes(b, mGainLanes, Lanes, count);

    if (b.anyPreDelay) DelayRuns(b, count);
    RunOutputChains(b, mOutputLanes, pf, Lanes, count);

    if (b.multiOutput) {
      for (int i = 0; i < kMaxEngineChannels; ++i) {
        double* out = b.out[i];
        if (!out) continue;
        const int k = i >> 1;
        if (k >= Lanes) {
          for (int t = 0; t < count; ++t) out[j + t] = 0.0 * 0.0 * vol;
          continue;
        }
        const double(*x)[kExchangeSlotCount] = (i & 1) ? c.xR : c.xL;
        for (int t = 0; t < count; ++t) out[j + t] = x[t][k] * c.g[t][k] * vol;
      }
      for (int t = 0; t < count; ++t) main.Queue(0.0, 0.0);
    }
    StepGainTimersRun(b, count);
    if (!b.multiOutput) WriteStereoSums<Lanes>(b, j, count, main);
  }
  main.Flush();
  // The slots take the gains of the block's last frame: a sender reads them once per
  // block, so the frames before would only be overwritten.
  if (count > 0 && StillHandsBack(b)) HandBackGainsTo<Lanes>(b, c.g[count - 1]);
  ClearUnusedOutputs(b, nFrames);
}

// Reverse Mixing: the senders measure and apply; the mixer takes their levels from
// the slots, hands them its channel settings and passes its own input through.
template <int Lanes>
void Engine::ProcessReverseSamples(MixerBlockData& b, int nFrames) {
  const int n = b.n;
  const double vol = b.mainVolume;
  const int preFilterSwitch = b.preFilterSwitch;
  const ExchangeClaim& mixerClaim = MixerClaim();
  HandBackReverseSwitch(b);  // once: the switch is the same for every sample of the block
  for (int j = 0; j < nFrames; ++j) {
    for (int i = 0; i < kMaxEngineChannels; ++i) b.raw[i] = EngineInput(ReadInput(b, i, j));
    // The slots this mixer hands its settings, and below its gains, in this sample.
    const int writesTo = StillHandsBack(b, mixerClaim) ? n : 0;

    for (int k = 0; k < writesTo; ++k) {
      ChannelExchangeSlot* s = b.slots[k];
      if (!s) continue;
      s->mMono = b.monoSwitch[k];
    }
    for (int k = 0; k < Lanes; ++k) {
      mMuteSoloLanes.StepLane(k, b.muteSoloTarget[k]);
      b.f[k] = mMuteSoloLanes.value[k];
    }
    for (int k = 0; k < writesTo; ++k) {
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

    HandBackGainsTo<Lanes>(b, b.g);
    if (b.multiOutput) {
      MeasureMain(0.0, 0.0);
    }

    StepGainTimers(b, mGainLanes.value);
  }
  ClearUnusedOutputs(b, nFrames);
}

}  // namespace varnolt
