// Preparing the engine's records for a sample rate and keeping their time constants
// in line with the Attack, Hold, Release and PreDelay settings.
#include "core/Varnolt.h"
#include "engine/ChannelExchange.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

constexpr double kMuteSoloSeconds = 0.1;       // mute and solo fade in and out over 0.1 s
constexpr double kSendGainSeconds = 0.001;     // a sender glides to a new gain within 1 ms
constexpr double kSendDetectorSeconds = 0.3;   // sender meters until the mixer relays its times
constexpr int kPreDelayStep = 512;             // samples per PreDelay mode step

}  // namespace

// Constructor, or OnReset holding mResetLock (so no block runs meanwhile).
void Varnolt::ResetDsp() {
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
    AllocateDelayLine(mPreDelayL[k], delayCapacity);
    AllocateDelayLine(mPreDelayR[k], delayCapacity);
  }
  ResetLevelDetector(mMainDetectorL, rate);
  ResetLevelDetector(mMainDetectorR, rate);
  ResetLevelDetector(mSendInDetector, rate);
  ResetLevelDetector(mSendOutDetector, rate);
  ResetSmoother(mSendGainSmoother, 0.0);
  UpdateTimeConstants();
}

// Thread of the parameter change (host, preset recall, editor) or ResetDsp; takes no
// lock, so it reads the rate every detector was last reset with from the cached rate,
// never from the records a concurrent reset rewrites. The new coefficients act from
// the next block on; no running value is cleared.
void Varnolt::UpdateTimeConstants() {
  const double attack = mAttack, hold = mHold, release = mRelease;
  const int32_t delay = mPreDelayMode * kPreDelayStep;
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
  mPreDelayLatency = LatencyFromPreDelay();
}

int Varnolt::LatencyFromPreDelay() const { return mReverseMixing > 0 ? 0 : mPreDelayMode * kPreDelayStep; }

// Host reset thread. Holding mResetLock keeps the audio block out while the delay
// buffers are replaced (the block only try-locks and outputs silence meanwhile).
void Varnolt::OnReset() {
  iplug::ScopedLock lock(mResetLock);
  const double rate = GetSampleRate();
  const int blockSize = GetBlockSize();
  if (!(rate == mCachedSampleRate) || blockSize != mCachedBlockSize) {
    mCachedBlockSize = blockSize;
    mCachedSampleRate = rate;
    ResetDsp();
    mRequestedLatency = static_cast<int>(mPreDelayLatency);
    if (GetLatency() != mRequestedLatency) ApplyLatency(*this, mRequestedLatency);
  }
  if (mPluginMode == kPluginModeIntMixer || mPluginMode == kPluginModeExtMixer) {
    ResetChannelExchange();
    mMaxQueueDepth = 0;
  }
}

void Varnolt::OnActivate(bool) {}

}  // namespace varnolt
