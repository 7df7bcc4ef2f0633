// The send modes: hand the input block to this instance's exchange slot, play it
// with the gain the mixer hands back, and report the levels before and after it.
#include <algorithm>
#include <cmath>

#include "engine/ChannelExchange.h"
#include "engine/Engine.h"
#include "engine/EngineGuards.h"
#include "engine/SenderDetectors.h"
#include "engine/dsp/ChannelBuffers.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

constexpr double kSenderTimeTolerance = 0.001;  // seconds; smaller changes keep the coefficients

// A block's host channels; a side without a buffer reads silence, or is not written.
struct SenderIo {
  const double* inL;
  const double* inR;
  double* outL;
  double* outR;
};

// What a block applies: pre-gain and weight, the gain the mixer handed back, the pan, and
// whether the detectors run the speech filter.
struct SenderGains {
  double preGain, weight, received;
  PanGains pan;
  bool preFilter;
};

// The frames of a sender block: input guard, mono, pre-gain, the gain glide; measure(inL, inR,
// outL, outR) steps the detectors with the samples before the gain (weighted) and after it;
// then the pan. The glide is held in a local and written back after the last frame. Unity:
// the glide rests at 1, so it is not stepped.
template <bool Mono, bool Unity, class Measure>
[[gnu::always_inline]] inline void RunSenderFrames(const SenderIo& io, const SenderGains& g, OnePoleSmoother& glide,
                                                   int nFrames, Measure&& measure) {
  const double start = SmootherValue(glide);
  double v = start;
  const double rise = LoadRelaxed(glide.mRiseCoef), fall = LoadRelaxed(glide.mFallCoef);
  for (int j = 0; j < nFrames; ++j) {
    double L = io.inL ? EngineInput(io.inL[j]) : 0.0;
    double R = io.inR ? EngineInput(io.inR[j]) : 0.0;
    if constexpr (Mono) L = R = (L + R) * 0.5;
    const double aL = L * g.preGain, aR = R * g.preGain;
    double oL = aL, oR = aR;
    if constexpr (!Unity) {
      v = StepSmoother(v, g.received, rise, fall);
      oL = v * aL;  // the weight never reaches the audio
      oR = v * aR;
    }
    measure(aL * g.weight, aR * g.weight, oL, oR);
    ApplyPanGains(g.pan, oL, oR);
    if (io.outL) io.outL[j] = oL;
    if (io.outR) io.outR[j] = oR;
  }
  if (nFrames > 0) {
    StoreRelaxed(glide.mPeak, std::max(LoadRelaxed(glide.mPeak), g.received));  // the same every frame
    // A time update that restarted the glide meanwhile is kept.
    if (!Unity && SameBits(SmootherValue(glide), start)) StoreRelaxed(glide.mValue, v);
  }
}

// A block at unity: the detector before the gain steps (held in registers without the speech
// filter); the caller copies it to the one after the gain.
template <bool Mono>
void RunUnitySenderBlock(const SenderIo& io, const SenderGains& g, LevelDetector& in, OnePoleSmoother& glide,
                         int nFrames) {
  if (g.preFilter) {
    RunSenderFrames<Mono, true>(io, g, glide, nFrames, [&](double l, double r, double, double) {
      ProcessLevelDetector(in, l, r, true);
    });
    return;
  }
  HeldDetector held(in);
  RunSenderFrames<Mono, true>(io, g, glide, nFrames, [&](double l, double r, double, double) { held.Step(l, r); });
  held.Store(in);
}

// A block with both detectors held in registers.
template <bool Mono>
void RunSenderBlock(const SenderIo& io, const SenderGains& g, LevelDetector& in, LevelDetector& out,
                    OnePoleSmoother& glide, int nFrames) {
  HeldDetectorPair held(in, out);
  RunSenderFrames<Mono, false>(io, g, glide, nFrames, [&](double inL, double inR, double outL, double outR) {
    held.Step(inL, inR, outL, outR, g.preFilter);
  });
  held.Store();
}

}  // namespace

// Audio thread, during the block preparation, while this engine holds its slot's sender
// claim. A full ring drops the block for the mixer; it is still played. An entry holds
// kExchangeBufferFrames samples: a longer block hands over its start.
void Engine::HandOverInput(const EngineSettings& s, double** inputs, int nFrames, int nIn) {
  const int slot = SendSlotOfMode(s.pluginMode);
  if (s.reverseMixing > 0) {  // the audio stays on this track; the mixer finds no entry
    EmptyExchangeRing(slot);
    return;
  }
  HandOverExchangeBlock(slot, inputs[0], nIn > 1 ? inputs[1] : inputs[0], nFrames);
}

// Audio thread: the sender block, after the hand-over.
void Engine::ProcessSenderBlock(const EngineSettings& settings, double** inputs, double** outputs, int nFrames,
                                int nIn, int nOut) {
  if (!gChannelExchange) return;
  ChannelExchangeSlot& s = ExchangeSlot(SendSlotOfMode(settings.pluginMode));
  // A second sender on a taken slot plays its track unchanged and reports nothing.
  const double received = mSends ? std::fabs(static_cast<double>(s.mGain)) : 1.0;
  if (mSends) s.mSenderActive = 1;

  const bool mixerReverse = mSends && s.mReverseMixing > 0;
  double preGain = 1.0, weight = 1.0, panPct = 0.0;
  bool preFilter = false, mono = false;
  if (mixerReverse) {
    preGain = s.mPreGainLin;
    weight = s.mWeightLin;
    panPct = s.mPanPct;
    preFilter = s.mPreFilterActive > 0;
    mono = s.mMono > 0;
    const double attack = s.mAttack, hold = s.mHold, release = s.mRelease;
    if (std::fabs(attack - mSenderAttack) > kSenderTimeTolerance ||
        std::fabs(hold - mSenderHold) > kSenderTimeTolerance ||
        std::fabs(release - mSenderRelease) > kSenderTimeTolerance) {
      mSenderAttack = attack;
      mSenderHold = hold;
      mSenderRelease = release;
      for (LevelDetector* d : {&mSendInDetector, &mSendOutDetector}) {
        const double rate = d->mSampleRate;
        SetEnvelopeTimes(d->mEnvelope, std::pow(10.0, -1.0 / (attack * rate)),
                         std::pow(10.0, -1.0 / (release * rate)), SampleCount(hold, rate));
      }
    }
  }
  const PanGains pan = ComputePanGains(panPct);

  const int c = std::min(nIn, nOut);
  const SenderIo io{inputs[0], c > 1 ? inputs[1] : inputs[0], outputs[0], c > 1 ? outputs[1] : nullptr};
  const SenderGains gains{preGain, weight, received, pan, preFilter};
  OnePoleSmoother& glide = mSendGainSmoother;
  // At unity the gain glide rests at exactly 1 (1 + 0 x coefficient), so each sample is played
  // as measured before the gain, and the detector after the gain reads what the one before it
  // reads.
  const bool unity = weight == 1.0 && received == 1.0 && SmootherValue(glide) == 1.0 &&
                     std::isfinite(LoadRelaxed(glide.mFallCoef)) &&
                     SameDetectorState(mSendInDetector, mSendOutDetector, preFilter);
  // The whole block is played, also past the part an exchange entry can hold.
  if (unity) {
    mono ? RunUnitySenderBlock<true>(io, gains, mSendInDetector, glide, nFrames)
         : RunUnitySenderBlock<false>(io, gains, mSendInDetector, glide, nFrames);
    CopyDetectorState(mSendInDetector, mSendOutDetector, preFilter);
  } else {
    mono ? RunSenderBlock<true>(io, gains, mSendInDetector, mSendOutDetector, glide, nFrames)
         : RunSenderBlock<false>(io, gains, mSendInDetector, mSendOutDetector, glide, nFrames);
  }

  if (!mSends) return;
  s.mLevelPre = EnvelopeValue(mSendInDetector.mEnvelope);
  s.mLevelPost = EnvelopeValue(mSendOutDetector.mEnvelope);
}

}  // namespace varnolt
