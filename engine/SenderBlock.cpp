// The send modes: hand the input block to this instance's exchange slot, play it
// with the gain the mixer hands back, and report the levels before and after it.
#include <algorithm>
#include <cmath>

#include "engine/ChannelExchange.h"
#include "engine/Engine.h"
#include "engine/EngineGuards.h"
#include "engine/dsp/ChannelBuffers.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

constexpr double kSenderTimeTolerance = 0.001;  // seconds; smaller changes keep the coefficients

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
  const double* inL = inputs[0];
  const double* inR = c > 1 ? inputs[1] : inputs[0];
  double* outL = outputs[0];
  double* outR = c > 1 ? outputs[1] : nullptr;
  // The whole block is played, also past the part an exchange entry can hold.
  for (int j = 0; j < nFrames; ++j) {
    double L = inL ? EngineInput(inL[j]) : 0.0;
    double R = inR ? EngineInput(inR[j]) : 0.0;
    if (mono) L = R = (L + R) * 0.5;
    const double aL = L * preGain, aR = R * preGain;
    ProcessLevelDetector(mSendInDetector, aL * weight, aR * weight, preFilter);
    const double v = ProcessSmoother(mSendGainSmoother, received);
    double oL = v * aL, oR = v * aR;  // the weight never reaches the audio
    ProcessLevelDetector(mSendOutDetector, oL, oR, preFilter);
    ApplyPanGains(pan, oL, oR);
    if (outL) outL[j] = oL;
    if (outR) outR[j] = oR;
  }

  if (!mSends) return;
  s.mLevelPre = EnvelopeValue(mSendInDetector.mEnvelope);
  s.mLevelPost = EnvelopeValue(mSendOutDetector.mEnvelope);
}

}  // namespace varnolt
