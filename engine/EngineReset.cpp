// Preparing the engine's records for a sample rate and keeping their time constants
// in line with the Attack, Hold, Release and PreDelay settings.
#include "engine/ChannelExchange.h"
#include "engine/Engine.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

constexpr double kMuteSoloSeconds = 0.1;       // mute and solo fade in and out over 0.1 s
constexpr double kSendGainSeconds = 0.001;     // a sender glides to a new gain within 1 ms
constexpr double kSendDetectorSeconds = 0.3;   // sender meters until the mixer relays its times

}  // namespace

Engine::Engine(EngineListener* listener) : mListener(listener), mId(NewEngineId()) {
  for (int k = 0; k < kNumChannels; ++k) mPreGainLin[k] = mWeightLin[k] = 1.0;
}

Engine::~Engine() {
  LeaveMixerClaim();
  if (mSenderSlot >= 0) LeaveClaim(ExchangeSlot(mSenderSlot).mSenders, mId);
}

bool Engine::Prepare(double rate, int blockSize) {
  if (rate == mCachedSampleRate && blockSize == mCachedBlockSize) return false;
  mCachedBlockSize = blockSize;
  mCachedSampleRate = rate;
  return true;
}

void Engine::ResetDsp(const EngineSettings& s) {
  const double rate = mCachedSampleRate;
  ResetSampleTimer(mMeterTimer, rate);
  ResetSampleTimer(mAutomationTimer, rate);

  const double muteSoloCoef = TimeCoefficient(rate, kMuteSoloSeconds);
  const int32_t delayCapacity = SampleCount(rate, kDelayLineSeconds);
  for (int k = 0; k < kNumChannels; ++k) {
    ResetLevelDetector(mInputDetectors[k], rate);
    ResetLevelDetector(mOutputDetectors[k], rate);
    ClearEnvelope(mGainSmoothers[k]);  // times follow in UpdateTimeConstants
    ClearEnvelope(mMuteSoloSmoothers[k]);
    SetEnvelopeTimes(mMuteSoloSmoothers[k], muteSoloCoef, muteSoloCoef, SampleCount(rate, 0.0));
  }
  // The pre-delay lines side by side in one ring: left sides first, then the right ones.
  DelayLine* lines[2 * kNumChannels];
  for (int k = 0; k < kNumChannels; ++k) {
    lines[k] = &mPreDelayL[k];
    lines[kNumChannels + k] = &mPreDelayR[k];
  }
  AllocateDelayRing(mPreDelayRing, lines, 2 * kNumChannels, delayCapacity);
  ResetLevelDetector(mMainDetectorL, rate);
  ResetLevelDetector(mMainDetectorR, rate);
  ResetLevelDetector(mSendInDetector, rate);
  ResetLevelDetector(mSendOutDetector, rate);
  ResetSmoother(mSendGainSmoother, 0.0);
  UpdateTimeConstants(s);
}

void Engine::UpdateTimeConstants(const EngineSettings& s) {
  const double attack = s.attack, hold = s.hold, release = s.release;
  const int32_t delay = PreDelaySamples(s.preDelayMode);
  const double rate = mCachedSampleRate;
  for (int k = 0; k < kNumChannels; ++k) {
    SetEnvelopeTimesSeconds(mInputDetectors[k].mEnvelope, rate, attack, hold, release);
    SetEnvelopeTimesSeconds(mOutputDetectors[k].mEnvelope, rate, attack, hold, release);
    SetEnvelopeTimesSeconds(mGainSmoothers[k], rate, attack, hold, release);
    SetDelayLength(mPreDelayL[k], delay);
    SetDelayLength(mPreDelayR[k], delay);
  }
  for (LevelDetector* d : {&mMainDetectorL, &mMainDetectorR})
    SetEnvelopeTimes(d->mEnvelope, TimeCoefficient(rate, attack), TimeCoefficient(rate, release),
                     SampleCount(rate, 0.0));

  // Every update restarts a sender's gain at unity.
  const double sendCoef = TimeCoefficient(rate, kSendGainSeconds);
  SetSmootherCoefs(mSendGainSmoother, sendCoef, sendCoef);
  ResetSmoother(mSendGainSmoother, 1.0);

  for (LevelDetector* d : {&mSendInDetector, &mSendOutDetector}) {
    const double c = TimeCoefficient(rate, kSendDetectorSeconds);
    SetEnvelopeTimes(d->mEnvelope, c, c, 0);
  }
}

void Engine::ResetExchange() {
  const uint32_t holder = ClaimHolder(MixerClaim());
  if (holder == 0 || holder == mId) ResetChannelExchange();
  mMaxQueueDepth = 0;
}

}  // namespace varnolt
