// The audio entry of every instance: block preparation in all plug-in modes, and
// the hand-over between the exchange table and the mixer.
#include <algorithm>
#include <cmath>

#include "core/Varnolt.h"
#include "engine/ChannelExchange.h"
#include "engine/dsp/SampleGuards.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

bool IsMixerMode(int mode) { return mode == kPluginModeIntMixer || mode == kPluginModeExtMixer; }

constexpr int kAllFrames = 0x7fffffff;

}  // namespace

// Audio thread. Never allocates, waits, does I/O or throws; a reset in progress on
// another thread (holding mResetLock) makes this block silent.
void Varnolt::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  const int nIn = NInChansConnected();
  const int nOut = NOutChansConnected();
  if (nIn <= 0 || nOut <= 0 || !inputs || !outputs) return;
  if (nFrames < 0) nFrames = 0;
  ScopedDenormalsOff denormalsOff;
  if (!mResetLock.TryEnter()) {
    for (int c = 0; c < nOut; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    return;
  }
  ProcessAutoMixer(inputs, outputs, nFrames, nIn, nOut);
  if (AdvanceSampleTimer(mMeterTimer, nFrames)) mMeterUpdatePending = true;
  if (AdvanceSampleTimer(mAutomationTimer, nFrames) && mWriteAutomation == 1) mAutomationWritePending = true;
  mResetLock.Leave();
}

void Varnolt::ProcessAutoMixer(double** inputs, double** outputs, int nFrames, int nIn, int nOut) {
  if (nIn <= 0 || nOut <= 0) return;
  MixerBlockData& b = mBlock;
  std::fill(std::begin(b.in), std::end(b.in), nullptr);
  std::fill(std::begin(b.out), std::end(b.out), nullptr);
  std::fill(std::begin(b.inFrames), std::end(b.inFrames), 0);

  const int mode = mPluginMode;
  const int reverseSwitch = mReverseMixing;
  const bool ext = mode == kPluginModeExtMixer;
  auto useHostInputs = [&] {
    const int count = std::min(nIn, kMaxEngineChannels);
    for (int i = 0; i < count; ++i) {
      b.in[i] = inputs[i];
      b.inFrames[i] = kAllFrames;
    }
    if (nIn == 1) {  // a mono input feeds both sides of channel 1
      b.in[1] = inputs[0];
      b.inFrames[1] = kAllFrames;
    }
  };

  if (mode == kPluginModeIntMixer) {
    useHostInputs();
  } else if (ext && reverseSwitch <= 0) {
    for (int k = 0; k < kExchangeSlotCount; ++k) {
      int depth = 0;
      const ExchangeBuffer* e = PopExchangeBuffer(k, depth);
      mMaxQueueDepth = std::max<int>(mMaxQueueDepth, depth);
      const bool present = e && e->mChannels;
      if (present) {
        b.in[2 * k] = e->mChannels[0];
        b.in[2 * k + 1] = e->mChannels[1];
        // A block longer than what the sender handed over reads silence past its end.
        b.inFrames[2 * k] = b.inFrames[2 * k + 1] = e->mFrames;
      }
      mChannels[k].mInputPresent = present ? 1 : 0;
    }
  } else if (ext) {
    useHostInputs();
    for (ChannelRecord& ch : mChannels) ch.mInputPresent = 1;
  } else {
    HandOverInput(inputs, nFrames, nIn);
  }

  if (ext) {
    const iplug::ITimeInfo& now = GetTimeInfo();
    const bool transportStarted = mDAWSync > 0 && now.mTransportIsRunning && !mLastTimeInfo.mTransportIsRunning;
    const bool resync = mResyncRequest.TestAndClear() || transportStarted;
    mLastTimeInfo = now;
    if (resync) {  // after this block's pops: the popped entries still feed this block
      ResetChannelExchange();
      mMaxQueueDepth = 0;
    }
  }

  const int outCount = std::min(nOut, kMaxEngineChannels);
  for (int i = 0; i < outCount; ++i) b.out[i] = outputs[i];
  if (nOut == 1) b.out[1] = outputs[0];

  if (!IsMixerMode(mode)) {
    ProcessSenderBlock(inputs, outputs, nFrames, nIn, nOut);
    return;
  }

  if (GetHost() == kHostProtools && mRequestedLatency != GetLatency()) ApplyLatency(*this, mRequestedLatency);

  b.nOut = nOut;
  b.ext = ext;
  b.reverseSwitch = reverseSwitch;
  b.reverse = reverseSwitch > 0;
  PrepareMixerBlock(b);

  const bool filters = b.preFilter && !b.reverse;
  const int lanes = b.n <= 8 ? 8 : (b.n <= 16 ? 16 : 32);
  mInputLanes.Load(mInputDetectors, lanes, filters);
  mOutputLanes.Load(mOutputDetectors, lanes, filters);
  mGainLanes.Load(mGainSmoothers, lanes);
  mMuteSoloLanes.Load(mMuteSoloSmoothers, lanes);
  mMainLanes.LoadLane(0, mMainDetectorL, false);
  mMainLanes.LoadLane(1, mMainDetectorR, false);
  b.gainTimesShared = mGainLanes.SharedTimes(lanes);

  switch (lanes) {
    case 8: b.reverse ? ProcessReverseSamples<8>(b, nFrames) : ProcessMixerSamples<8>(b, nFrames); break;
    case 16: b.reverse ? ProcessReverseSamples<16>(b, nFrames) : ProcessMixerSamples<16>(b, nFrames); break;
    default: b.reverse ? ProcessReverseSamples<32>(b, nFrames) : ProcessMixerSamples<32>(b, nFrames); break;
  }

  // Only the active channels' records change; the others keep their state.
  mInputLanes.Store(mInputDetectors, b.n, filters);
  mOutputLanes.Store(mOutputDetectors, b.n, filters);
  mGainLanes.Store(mGainSmoothers, b.n);
  mMuteSoloLanes.Store(mMuteSoloSmoothers, b.n);
  mMainLanes.StoreLane(0, mMainDetectorL, false);
  mMainLanes.StoreLane(1, mMainDetectorR, false);

  if (ext && !b.reverse)
    for (int k = 0; k < kExchangeSlotCount; ++k) ReleaseExchangeEntries(k);
}

// Values fixed for one mixer block.
void Varnolt::PrepareMixerBlock(MixerBlockData& b) {
  b.n = std::clamp<int>(mChannelCount + 1, 0, kNumChannels);
  b.mixMode = mMixMode;
  b.moderator = mModeratorChannel;
  b.preFilter = mPreFilterActive == 1;
  b.multiOutput = mMultiChannelOutput != 0;
  b.slotGetsGain = b.ext && (b.reverse || mPropagateSenderGain == 1);
  b.strength = std::pow(10.0, static_cast<double>(mBalanceStrength));
  b.strengthIsOne = b.strength == 1.0;
  b.gateDb = mNoiseGateDb;
  b.gateLin = DbToLinear(b.gateDb);
  const double moderatorAttDb = mModeratorAttDb;
  // The lowest setting (-24 dB, shown as "-INF") mutes the other channels.
  b.moderatorFactor = moderatorAttDb < -23.9 ? 0.0 : DbToLinear(moderatorAttDb);
  b.mainVolume = DbToLinear(mMainVolumeDb);
  b.attack = mAttack;
  b.hold = mHold;
  b.release = mRelease;
  b.anyPreDelay = false;
  std::fill(std::begin(b.p), std::end(b.p), 0.0);
  for (ChannelExchangeSlot*& s : b.slots) s = nullptr;
  if (gChannelExchange)
    for (int k = 0; k < kExchangeSlotCount; ++k) b.slots[k] = gChannelExchange[k];

  bool anySolo = false;
  for (int k = 0; k < b.n; ++k) anySolo = anySolo || mChannels[k].mSolo != 0;
  for (int k = 0; k < kNumChannels; ++k) {
    ChannelRecord& ch = mChannels[k];
    const bool isActive = k < b.n;
    b.active[k] = isActive ? 1.0 : 0.0;
    if (isActive) {
      ch.mPreGainLin = DbToLinear(ch.mPreGainDb);
      ch.mWeightLin = DbToLinear(ch.mWeightDb);
    }
    b.preGain[k] = ch.mPreGainLin;
    b.weight[k] = ch.mWeightLin;
    b.monoSwitch[k] = ch.mMono;
    b.mono[k] = b.monoSwitch[k] != 0 ? 1.0 : 0.0;
    b.bypass[k] = ch.mBypass != 0 ? 1.0 : 0.0;
    b.muteSoloTarget[k] = anySolo ? (ch.mSolo != 0 ? 1.0 : 0.0) : (ch.mMute != 0 ? 0.0 : 1.0);
    b.panPct[k] = ch.mPanPct;
    const PanGains pan = ComputePanGains(b.panPct[k]);
    b.panL[k] = pan.mLeft;
    b.panR[k] = pan.mRight;
    if (isActive && (LoadRelaxed(mPreDelayL[k].mLength) > 0 || LoadRelaxed(mPreDelayR[k].mLength) > 0))
      b.anyPreDelay = true;
  }
}

}  // namespace varnolt
