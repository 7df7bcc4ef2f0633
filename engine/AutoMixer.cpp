// The audio entry of every instance: block preparation in all plug-in modes, and
// the hand-over between the exchange table and the mixer.
#include <algorithm>
#include <cmath>

#include "engine/ChannelExchange.h"
#include "engine/Engine.h"
#include "engine/dsp/SampleGuards.h"
#include "engine/dsp/Units.h"

namespace varnolt {

namespace {

bool IsMixerMode(int mode) { return mode == kPluginModeIntMixer || mode == kPluginModeExtMixer; }

constexpr int kAllFrames = 0x7fffffff;

}  // namespace

bool Engine::ProcessBlock(const EngineSettings& s, double** inputs, double** outputs, int nFrames, int nIn,
                          int nOut) {
  if (nIn <= 0 || nOut <= 0 || !inputs || !outputs) return false;
  if (nFrames < 0) nFrames = 0;
  ScopedDenormalsOff denormalsOff;
  if (!mResetLock.TryEnter()) {
    for (int c = 0; c < nOut; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    return false;
  }
  ProcessAutoMixer(s, inputs, outputs, nFrames, nIn, nOut);
  if (AdvanceSampleTimer(mMeterTimer, nFrames)) mMeterUpdatePending = true;
  if (AdvanceSampleTimer(mAutomationTimer, nFrames) && s.writeAutomation == 1) mAutomationWritePending = true;
  mResetLock.Leave();
  return true;
}

void Engine::ProcessAutoMixer(const EngineSettings& s, double** inputs, double** outputs, int nFrames, int nIn,
                              int nOut) {
  if (nIn <= 0 || nOut <= 0) return;
  MixerBlockData& b = mBlock;
  std::fill(std::begin(b.in), std::end(b.in), nullptr);
  std::fill(std::begin(b.out), std::end(b.out), nullptr);
  std::fill(std::begin(b.inFrames), std::end(b.inFrames), 0);

  const int mode = s.pluginMode;
  const int reverseSwitch = s.reverseMixing;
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

  ClaimExchange(mode, nFrames);
  const bool consumedBefore = mConsumedLastBlock;
  mConsumedLastBlock = false;
  if (mode == kPluginModeIntMixer) {
    useHostInputs();
  } else if (ext && reverseSwitch <= 0) {
    // Blocks queued while this engine did not consume them would keep the mix a block
    // behind its senders for good: they go before the first pop.
    const bool dropQueued = mHoldsMixer && !consumedBefore;
    for (int k = 0; k < kExchangeSlotCount; ++k) {
      int depth = 0;
      const ExchangeBuffer* e = nullptr;
      if (mHoldsMixer) {
        if (dropQueued) DropExchangeEntries(k);
        e = PopExchangeBuffer(k, depth);
      }
      mPopped[k] = e;
      mMaxQueueDepth = std::max<int>(mMaxQueueDepth, depth);
      const bool present = e && e->mChannels;
      if (present) {
        b.in[2 * k] = e->mChannels[0];
        b.in[2 * k + 1] = e->mChannels[1];
        // A block longer than what the sender handed over reads silence past its end.
        b.inFrames[2 * k] = b.inFrames[2 * k + 1] = e->mFrames;
      }
      mInputPresent[k] = present ? 1 : 0;
    }
    mConsumedLastBlock = mHoldsMixer;
  } else if (ext) {
    useHostInputs();
    for (auto& present : mInputPresent) present = mHoldsMixer ? 1 : 0;
    // Nothing reads the senders' blocks in Reverse Mixing: they are dropped as they come,
    // so the mix hears the current block again as soon as Reverse Mixing goes off.
    if (mHoldsMixer)
      for (int k = 0; k < kExchangeSlotCount; ++k) DropExchangeEntries(k);
    mConsumedLastBlock = mHoldsMixer;
  } else if (mSends) {
    HandOverInput(s, inputs, nFrames, nIn);
  }

  if (ext) {
    const bool transportStarted = s.dawSync > 0 && s.transportRunning && !mLastTransportRunning;
    const bool resync = mResyncRequest.TestAndClear() || transportStarted;
    mLastTransportRunning = s.transportRunning;
    if (resync) ResetExchange();  // after this block's pops: the popped entries still feed this block
  }

  const int outCount = std::min(nOut, kMaxEngineChannels);
  for (int i = 0; i < outCount; ++i) b.out[i] = outputs[i];
  if (nOut == 1) b.out[1] = outputs[0];

  if (!IsMixerMode(mode)) {
    ProcessSenderBlock(s, inputs, outputs, nFrames, nIn, nOut);
    return;
  }

  b.nOut = nOut;
  b.ext = ext;
  b.reverseSwitch = reverseSwitch;
  b.reverse = reverseSwitch > 0;
  PrepareMixerBlock(s, b);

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
    for (int k = 0; k < kExchangeSlotCount; ++k) {
      ReleaseExchangeEntry(k, mPopped[k]);
      mPopped[k] = nullptr;
    }
}

// Audio thread, first thing in every block: an "Ext. Mixer" holds the mixer side of the
// table, a sender its slot, for this block; the first to come keeps its place. A mixer
// leaving the mode hands the senders back unity gain and no Reverse Mixing.
void Engine::ClaimExchange(int mode, int nFrames) {
  const double rate = mCachedSampleRate;
  const int64_t idleFrames = rate > 0.0 ? static_cast<int64_t>(rate * kClaimIdleSeconds) : 0;
  const bool ext = mode == kPluginModeExtMixer;
  if (ext)
    mHoldsMixer = HoldClaim(MixerClaim(), mId, nFrames, idleFrames, mMixerWatch);
  else if (mHoldsMixer)
    LeaveMixerClaim();

  const int slot = gChannelExchange && !IsMixerMode(mode) ? SendSlotOfMode(mode) : -1;
  if (mSenderSlot >= 0 && slot != mSenderSlot) {
    LeaveClaim(ExchangeSlot(mSenderSlot).mSenders, mId);
    mSenderWatch = ClaimWatch{};
  }
  mSenderSlot = slot;
  mSends = slot >= 0 && HoldClaim(ExchangeSlot(slot).mSenders, mId, nFrames, idleFrames, mSenderWatch);
  mExchangeRefused = (ext && !mHoldsMixer) || (slot >= 0 && !mSends) ? 1 : 0;
}

// Audio thread, or the destructor.
void Engine::LeaveMixerClaim() {
  mHoldsMixer = false;
  if (ClaimHolder(MixerClaim()) != mId) return;  // taken over meanwhile: the fields are the new holder's
  ClearMixerFields();
  LeaveClaim(MixerClaim(), mId);
}

// Values fixed for one mixer block.
void Engine::PrepareMixerBlock(const EngineSettings& s, MixerBlockData& b) {
  b.n = std::clamp<int>(s.channelCount + 1, 0, kNumChannels);
  b.mixMode = s.mixMode;
  b.moderator = s.moderatorChannel;
  b.preFilter = s.preFilterActive == 1;
  b.preFilterSwitch = s.preFilterActive;
  b.writeAutomation = s.writeAutomation == 1;
  b.multiOutput = s.multiChannelOutput != 0;
  b.slotGetsGain = b.ext && (b.reverse || s.propagateSenderGain == 1);
  b.strength = std::pow(10.0, static_cast<double>(s.balanceStrength));
  b.strengthIsOne = b.strength == 1.0;
  b.powOfZeroIsZero = b.strength > 0.0;
  b.gateDb = s.noiseGateDb;
  b.gateLin = DbToLinear(b.gateDb);
  // A millionth below the gate: far beyond the rounding of the dB conversion.
  b.prioSilentBelow = std::isfinite(b.gateDb) ? b.gateLin * (1.0 - 1e-6) : -1.0;
  const double moderatorAttDb = s.moderatorAttDb;
  b.moderatorFactor = ModeratorAttMutes(moderatorAttDb) ? 0.0 : DbToLinear(moderatorAttDb);
  b.mainVolume = DbToLinear(s.mainVolumeDb);
  b.attack = s.attack;
  b.hold = s.hold;
  b.release = s.release;
  b.anyPreDelay = false;
  std::fill(std::begin(b.p), std::end(b.p), 0.0);
  // A refused "Ext. Mixer" neither reads nor writes the table. An "Int. Mixer" reads the
  // levels, but the senders' gains and settings are the Ext. Mixer's while one holds them.
  b.handsBack = b.ext ? mHoldsMixer : ClaimHolder(MixerClaim()) == 0;
  for (ChannelExchangeSlot*& s : b.slots) s = nullptr;
  if (gChannelExchange && (!b.ext || mHoldsMixer))
    for (int k = 0; k < kExchangeSlotCount; ++k) b.slots[k] = gChannelExchange[k];

  bool anySolo = false;
  for (int k = 0; k < b.n; ++k) anySolo = anySolo || s.channels[k].solo != 0;
  for (int k = 0; k < kNumChannels; ++k) {
    const ChannelSettings& ch = s.channels[k];
    const bool isActive = k < b.n;
    b.active[k] = isActive ? 1.0 : 0.0;
    if (isActive) {
      mPreGainLin[k] = DbToLinear(ch.preGainDb);
      mWeightLin[k] = DbToLinear(ch.weightDb);
    }
    b.preGain[k] = mPreGainLin[k];
    b.weight[k] = mWeightLin[k];
    b.monoSwitch[k] = ch.mono;
    b.mono[k] = b.monoSwitch[k] != 0 ? 1.0 : 0.0;
    b.bypass[k] = ch.bypass != 0 ? 1.0 : 0.0;
    b.muteSoloTarget[k] = anySolo ? (ch.solo != 0 ? 1.0 : 0.0) : (ch.mute != 0 ? 0.0 : 1.0);
    b.panPct[k] = ch.panPct;
    const PanGains pan = ComputePanGains(b.panPct[k]);
    b.panL[k] = pan.mLeft;
    b.panR[k] = pan.mRight;
    if (isActive && (LoadRelaxed(mPreDelayL[k].mLength) > 0 || LoadRelaxed(mPreDelayR[k].mLength) > 0))
      b.anyPreDelay = true;
  }
}

}  // namespace varnolt
