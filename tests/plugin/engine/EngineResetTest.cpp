// Engine preparation on resets and parameter changes, and the audio block's
// exclusion while a reset replaces the buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/plugin/engine/EngineRig.h"

namespace varnolt::test {
namespace {

using EngineReset = ExchangeTest;

TEST_F(EngineReset, SameRateAndBlockSizeKeepsTheEngineButEmptiesTheExchange) {
  EngineRig rig(2, 2);
  for (int b = 0; b < 10; ++b) rig.RunConstant(512, {0.3, 0.3});
  const double level = EnvelopeValue(rig.plug->mInputDetectors[0].mEnvelope);
  ASSERT_GT(level, 0.0);
  AcquireExchangeBuffer(7);
  PublishExchangeBuffer(7);
  rig.plug->mMaxQueueDepth = 2;
  rig.plug->OnReset();
  EXPECT_EQ(EnvelopeValue(rig.plug->mInputDetectors[0].mEnvelope), level);
  EXPECT_EQ(ExchangeSlot(7).mCount.load(), 0);
  EXPECT_EQ(rig.plug->mMaxQueueDepth, 0);

  rig.plug->SetBlockSize(256);  // a block-size change alone rebuilds
  rig.plug->OnReset();
  EXPECT_EQ(EnvelopeValue(rig.plug->mInputDetectors[0].mEnvelope), 0.0);
}

TEST_F(EngineReset, SendersLeaveTheExchangeAlone) {
  EngineRig rig(2, 2);
  rig.Set(kPluginMode, kPluginModeSendCh1 + 2);
  AcquireExchangeBuffer(7);
  PublishExchangeBuffer(7);
  rig.plug->OnReset();
  EXPECT_EQ(ExchangeSlot(7).mCount.load(), 1);
}

TEST(EngineTimes, RateChangeRebuildsAndReportsTheLatency) {
  RecordingHostLink link;
  EngineRig rig(2, 2, 48000.0, 512, &link, "Reaper");
  rig.Set(kPreDelay_mode, kPreDelayShort);
  link.calls.clear();
  rig.plug->SetSampleRate(96000.0);
  rig.plug->OnReset();
  EXPECT_EQ(rig.plug->mPreDelayL[0].mCapacity, 288000);
  EXPECT_EQ(rig.plug->mPreDelayR[31].mLength, 512);
  EXPECT_EQ(rig.plug->mMeterTimer.mPeriodSamples, 4800);
  EXPECT_EQ(rig.plug->RequestedLatency(), 512);
  EXPECT_EQ(link.Of("latency"), (std::vector<RecordingHostLink::Call>{{"latency", 512, 0}}));
}

TEST(EngineTimes, PreDelayAndReverseMixingLatency) {
  EngineRig rig(2, 2);
  rig.Set(kPreDelay_mode, kPreDelayLong);
  EXPECT_EQ(rig.plug->mPreDelayL[5].mLength, 1024);
  EXPECT_EQ(rig.plug->PreDelayLatency(), 1024);
  EXPECT_EQ(rig.plug->LatencyFromPreDelay(), 1024);
  rig.Set(kPreDelay_mode, kPreDelayShort);
  rig.Set(kReverseMixing, 1);
  rig.Set(kHold_pct, 0.5);  // any time change reapplies the lengths and the latency rule
  EXPECT_EQ(rig.plug->mPreDelayL[5].mLength, 512);  // the lines still delay
  EXPECT_EQ(rig.plug->PreDelayLatency(), 0);
  EXPECT_EQ(rig.plug->LatencyFromPreDelay(), 0);
}

TEST(EngineTimes, ZeroTimesAreInstant) {
  EngineRig rig(2, 2);
  for (int idx : {kAttack_pct, kHold_pct, kRelease_pct}) rig.Set(idx, 0.0);
  for (const EnvelopeFollower* f : {&rig.plug->mGainSmoothers[3], &rig.plug->mInputDetectors[3].mEnvelope,
                                    &rig.plug->mOutputDetectors[0].mEnvelope, &rig.plug->mMainDetectorR.mEnvelope}) {
    EXPECT_EQ(f->mAttackCoef, 0.0);
    EXPECT_EQ(f->mReleaseCoef, 0.0);
    EXPECT_EQ(f->mHoldSamples, 0);
  }
  rig.Set(kAttack_pct, 0.5);
  rig.Set(kHold_pct, 0.25);
  EXPECT_EQ(rig.plug->mGainSmoothers[3].mAttackCoef, std::pow(10.0, -1.0 / (48000.0 * 0.5)));
  EXPECT_EQ(rig.plug->mGainSmoothers[3].mHoldSamples, 12000);
  EXPECT_EQ(rig.plug->mMainDetectorR.mEnvelope.mHoldSamples, 0);  // the main meters never hold
}

// Every time-constant update restarts a sender's gain at unity; it then glides to
// the received gain with the 1 ms coefficient.
TEST_F(EngineReset, TimeChangeRestartsTheSenderAtUnity) {
  EngineRig sender(2, 2);
  sender.Set(kPluginMode, kPluginModeSendCh1);
  ExchangeSlot(0).mGain = 0.0;
  for (int b = 0; b < 10; ++b) sender.RunConstant(512, {0.5, 0.5});
  EXPECT_LT(sender.out[0].back(), 1e-12);
  sender.Set(kRelease_pct, 1.0);
  EXPECT_EQ(SmootherValue(sender.plug->mSendGainSmoother), 1.0);
  sender.RunConstant(512, {0.5, 0.5});
  const double c = std::pow(10.0, -1.0 / 48.0);
  EXPECT_EQ(sender.out[0][0], c * 0.5);
  EXPECT_LT(sender.out[0][200], 1e-4);
}

// While a reset on another thread holds the lock, a block outputs silence.
TEST(EngineLock, BlockDuringAResetIsSilent) {
  EngineRig rig(2, 2);
  std::atomic<bool> held{false}, done{false};
  std::thread reset([&] {
    rig.plug->mResetLock.Enter();
    held = true;
    while (!done) std::this_thread::yield();
    rig.plug->mResetLock.Leave();
  });
  while (!held) std::this_thread::yield();
  rig.RunConstant(64, {0.5, 0.5});
  done = true;
  reset.join();
  for (int c = 0; c < 2; ++c) EXPECT_EQ(rig.out[c][63], 0.0);
  EXPECT_EQ(rig.plug->mMeterTimer.mCount, 0);  // nothing ran
  rig.RunConstant(64, {0.5, 0.5});
  EXPECT_EQ(rig.out[0][63], 0.0);  // gains still closed, but the block ran:
  EXPECT_EQ(rig.plug->mMeterTimer.mCount, 128);
}

}  // namespace
}  // namespace varnolt::test
