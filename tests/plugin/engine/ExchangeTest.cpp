// The exchange table, and a sender and an Ext. Mixer exchanging audio, levels,
// gains and settings through it inside one process.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/dsp/ChannelBuffers.h"
#include "engine/dsp/PanLaw.h"
#include "tests/plugin/engine/EngineRig.h"

namespace varnolt::test {
namespace {

using ExchangeRing = ExchangeTest;

void Fill(ExchangeBuffer* e, double value) {
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kExchangeBufferFrames; ++i) e->mChannels[c][i] = value;
}

TEST_F(ExchangeRing, HoldsTwoBlocksAndDropsTheThird) {
  for (double v : {1.0, 2.0}) {
    ExchangeBuffer* e = AcquireExchangeBuffer(4);
    ASSERT_NE(e, nullptr);
    Fill(e, v);
    PublishExchangeBuffer(4);
  }
  EXPECT_EQ(AcquireExchangeBuffer(4), nullptr);
  EXPECT_EQ(ExchangeSlot(4).mCount.load(), 2);
  int depth = 0;
  EXPECT_EQ(PopExchangeBuffer(4, depth)->mChannels[0][0], 1.0);  // oldest first
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(PopExchangeBuffer(4, depth)->mChannels[0][0], 2.0);
  EXPECT_EQ(PopExchangeBuffer(4, depth), nullptr);
  EXPECT_EQ(depth, 0);
}

// With a full ring the next write would go to the entry the mixer just popped and
// still reads in place: the sender drops its block instead until the mixer's block ends.
TEST_F(ExchangeRing, APoppedEntryIsNotRefilledDuringTheMixerBlock) {
  for (int i = 0; i < 2; ++i) {
    AcquireExchangeBuffer(0);
    PublishExchangeBuffer(0);
  }
  int depth = 0;
  ExchangeBuffer* reading = PopExchangeBuffer(0, depth);
  EXPECT_EQ(AcquireExchangeBuffer(0), nullptr);
  ReleaseExchangeEntry(0, reading);
  EXPECT_EQ(AcquireExchangeBuffer(0), reading);
}

// Two mixers reading one slot (as the mixer side changes hands): each gives back only
// its own hold, so the entry the other still reads is not refilled meanwhile.
TEST_F(ExchangeRing, EachMixerReleasesOnlyItsOwnHold) {
  for (double v : {1.0, 2.0}) {
    Fill(AcquireExchangeBuffer(0), v);
    PublishExchangeBuffer(0);
  }
  int depth = 0;
  ExchangeBuffer* first = PopExchangeBuffer(0, depth);
  ExchangeBuffer* second = PopExchangeBuffer(0, depth);
  ReleaseExchangeEntry(0, second);
  EXPECT_EQ(AcquireExchangeBuffer(0), nullptr);  // the next write would go to `first`
  ReleaseExchangeEntry(0, first);
  EXPECT_EQ(AcquireExchangeBuffer(0), first);
}

// Blocks queued while nobody consumed them are dropped unread; the ring goes on in order.
TEST_F(ExchangeRing, DroppedEntriesLeaveTheRingInOrder) {
  for (double v : {1.0, 2.0, 3.0}) {
    Fill(AcquireExchangeBuffer(2), v);
    PublishExchangeBuffer(2);
    int depth = 0;
    if (v == 1.0) ReleaseExchangeEntry(2, PopExchangeBuffer(2, depth));
  }
  DropExchangeEntries(2);
  EXPECT_EQ(ExchangeSlot(2).mCount.load(), 0);
  Fill(AcquireExchangeBuffer(2), 4.0);
  PublishExchangeBuffer(2);
  int depth = 0;
  EXPECT_EQ(PopExchangeBuffer(2, depth)->mChannels[0][0], 4.0);
  EXPECT_EQ(depth, 1);
}

TEST_F(ExchangeRing, SlotIndexOutOfRangeUsesSlotZero) {
  EXPECT_EQ(AcquireExchangeBuffer(32), AcquireExchangeBuffer(0));
  EXPECT_EQ(&ExchangeSlot(40), &ExchangeSlot(0));
  EXPECT_EQ(&ExchangeSlot(-1), &ExchangeSlot(0));
}

TEST_F(ExchangeRing, ResetEmptiesRingsAndRestoresDefaults) {
  AcquireExchangeBuffer(3);
  PublishExchangeBuffer(3);
  ChannelExchangeSlot& s = ExchangeSlot(3);
  s.mGain = 0.2;
  s.mLevelPre = 0.5;
  s.mLevelPost = 0.4;
  s.mReverseMixing = 1;
  s.mAttack = 1.0;
  ResetChannelExchange();
  int depth = -1;
  EXPECT_EQ(PopExchangeBuffer(3, depth), nullptr);
  EXPECT_EQ(s.mGain, 1.0);
  EXPECT_EQ(s.mLevelPre, 0.0);
  EXPECT_EQ(s.mLevelPost, 0.0);
  EXPECT_EQ(s.mReverseMixing, 0);
  EXPECT_EQ(s.mAttack, 0.3);
  EXPECT_EQ(s.mCapacity, 2);
}

// A sender on channel 2 and an Ext. Mixer: the mixer plays the sender's audio one
// block later, and with Propagate Sender Gain the sender plays the mixer's gain.
struct ExchangePair {
  EngineRig sender{2, 2}, mixer{2, 2};
  ExchangePair() {
    sender.Set(kPluginMode, kPluginModeSendCh1 + 1);
    sender.Set(kPreFilterActive, 0);
    mixer.Set(kPluginMode, kPluginModeExtMixer);
    mixer.Set(kPreFilterActive, 0);
    mixer.Set(kAttack_pct, 0.0);
    mixer.Set(kRelease_pct, 0.0);
    mixer.Set(kEnableDAWSync, 0);
  }
  void Block(double level, int frames = 512) {
    sender.RunConstant(frames, {level, level});
    mixer.RunConstant(frames, {0.0, 0.0});
  }
};

using ExchangeAudio = ExchangeTest;

TEST_F(ExchangeAudio, MixerPlaysTheSenderAndHandsBackItsGain) {
  ExchangePair p;
  p.mixer.Set(kChannelCount, 3);  // channels 1 to 4; only channel 2 has a sender
  p.Block(0.25);
  EXPECT_EQ(p.mixer.plug->Channel(1).mInputPresent, 1);
  EXPECT_EQ(p.mixer.plug->Channel(0).mInputPresent, 0);
  EXPECT_EQ(p.sender.out[0][100], 0.25);  // gain 1 until the mixer says otherwise
  for (int b = 0; b < 100; ++b) p.Block(0.25);
  // The only speaker gets all the gain: the mix is the sender's audio.
  EXPECT_NEAR(p.mixer.out[0].back(), 0.25, 1e-9);
  EXPECT_EQ(ExchangeSlot(1).mGain, 1.0);  // not propagated
  EXPECT_EQ(ExchangeSlot(0).mGain, 1.0);

  p.mixer.Set(kPropagateSenderGain, 1);
  for (int k = 0; k < kExchangeSlotCount; ++k) ExchangeSlot(k).mGain = 0.5;
  p.Block(0.25);
  EXPECT_NEAR(ExchangeSlot(1).mGain, 1.0, 1e-9);
  for (int k : {0, 2, 3, 4, 17, 31}) EXPECT_EQ(ExchangeSlot(k).mGain, 0.0) << k;  // silent or inactive
  p.mixer.Set(ChannelParam(1, kChMute), 1);  // the gain falls to 0 over 0.1 s
  for (int b = 0; b < 100; ++b) p.Block(0.25);
  EXPECT_EQ(ExchangeSlot(1).mGain, 0.0);
  EXPECT_EQ(p.sender.out[0].back(), 0.0);
  EXPECT_GT(ExchangeSlot(1).mLevelPre, 0.3);  // the sender still reports its input level
  EXPECT_LT(ExchangeSlot(1).mLevelPost, 0.001 * ExchangeSlot(1).mLevelPre);  // falling with its 0.3 s release
}

TEST_F(ExchangeAudio, ReceivedHalfGainHalvesTheSenderWithinMilliseconds) {
  EngineRig sender(2, 2);
  sender.Set(kPluginMode, kPluginModeSendCh1);
  for (int b = 0; b < 50; ++b) sender.RunConstant(480, {0.4, 0.4});
  ExchangeSlot(0).mGain = 0.5;
  sender.RunConstant(480, {0.4, 0.4});  // 10 ms
  EXPECT_NEAR(sender.out[0].back(), 0.2, 1e-9);
  for (int b = 0; b < 200; ++b) sender.RunConstant(480, {0.4, 0.4});  // the meters follow with 0.3 s
  EXPECT_NEAR(ExchangeSlot(0).mLevelPost, 0.5 * ExchangeSlot(0).mLevelPre, 1e-6);
}

TEST_F(ExchangeAudio, EmptySlotIsSilentAndOneEntryGoesPerBlock) {
  ExchangePair p;
  p.sender.RunConstant(512, {0.5, 0.5});
  p.sender.RunConstant(512, {0.5, 0.5});
  p.sender.RunConstant(512, {0.5, 0.5});  // dropped: the ring holds two
  EXPECT_EQ(ExchangeSlot(1).mCount.load(), 2);
  p.mixer.RunConstant(512, {0.0, 0.0});
  EXPECT_EQ(p.mixer.plug->mMaxQueueDepth, 2);
  EXPECT_EQ(ExchangeSlot(1).mCount.load(), 1);
  p.mixer.RunConstant(512, {0.0, 0.0});
  EXPECT_EQ(ExchangeSlot(1).mCount.load(), 0);
  EXPECT_EQ(p.mixer.plug->Channel(1).mInputPresent, 1);
  p.mixer.RunConstant(512, {0.0, 0.0});
  EXPECT_EQ(p.mixer.plug->Channel(1).mInputPresent, 0);
}

// An Ext. Mixer block longer than an exchange entry reads silence past its end.
TEST_F(ExchangeAudio, LongMixerBlockReadsSilencePastTheEntry) {
  ExchangePair p;
  p.mixer.Set(kMixMode, kMixModeOff);
  p.mixer.Set(ChannelParam(1, kChBypass), 1);  // gain 1 from the first sample
  p.mixer.Set(kChannelCount, 1);
  for (int b = 0; b < 200; ++b) p.Block(0.5, 512);  // settle the mute/solo factor
  p.sender.RunConstant(10000, {0.5, 0.5});
  EXPECT_EQ(p.sender.out[0][9999], 0.5);  // the sender plays its whole block
  p.mixer.RunConstant(10000, {0.0, 0.0});
  EXPECT_NEAR(p.mixer.out[0][8191], 0.5, 1e-9);
  EXPECT_EQ(p.mixer.out[0][8192], 0.0);
  EXPECT_EQ(p.mixer.out[0][9999], 0.0);
}

// A mixer block longer than the sender's reads silence past what the sender handed
// over, never the rest of an older, longer block in the same entry.
TEST_F(ExchangeAudio, ShortSenderBlockReadsSilencePastItsEnd) {
  struct Case {
    int senderFrames, mixerFrames;
  };
  for (const Case c : {Case{256, 512}, Case{1, 512}, Case{4000, 8192}}) {
    SCOPED_TRACE(c.senderFrames);
    ExchangePair p;
    p.mixer.Set(kMixMode, kMixModeOff);
    p.mixer.Set(ChannelParam(1, kChBypass), 1);  // gain 1 from the first sample
    p.mixer.Set(kChannelCount, 1);
    for (int b = 0; b < 200; ++b) p.Block(0.9, c.mixerFrames);  // both entries hold 0.9 throughout
    p.sender.RunConstant(c.senderFrames, {0.5, 0.5});
    p.mixer.RunConstant(c.mixerFrames, {0.0, 0.0});
    EXPECT_NEAR(p.mixer.out[0][c.senderFrames - 1], 0.5, 1e-9);
    EXPECT_EQ(p.mixer.out[0][c.senderFrames], 0.0);
    EXPECT_EQ(p.mixer.out[0][c.mixerFrames - 1], 0.0);
  }
}

TEST_F(ExchangeAudio, MonoSenderHandsOverInputZeroTwice) {
  EngineRig sender(1, 1);
  sender.Set(kPluginMode, kPluginModeSendCh1 + 5);
  sender.Run(64, [](int, int j) { return 0.01 * j; });
  int depth = 0;
  ExchangeBuffer* e = PopExchangeBuffer(5, depth);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mChannels[0][63], 0.63);
  EXPECT_EQ(e->mChannels[1][63], 0.63);
  EXPECT_EQ(sender.out[0][63], 0.63);
}

TEST_F(ExchangeAudio, TransportStartResyncsOnceWithDawSync) {
  for (int sync : {1, 0}) {
    SCOPED_TRACE(sync);
    ExchangePair p;
    p.mixer.Set(kEnableDAWSync, sync);
    iplug::ITimeInfo running;
    running.mTransportIsRunning = true;
    p.mixer.plug->SetTimeInfo(running);
    auto queued = [&] {
      ExchangeSlot(1).mCount = 0;
      for (int i = 0; i < 2; ++i) {
        AcquireExchangeBuffer(1);
        PublishExchangeBuffer(1);
      }
      p.mixer.RunConstant(64, {0.0, 0.0});
      return ExchangeSlot(1).mCount.load();
    };
    EXPECT_EQ(queued(), sync ? 0 : 1);  // a fresh mixer's stored transport is stopped
    EXPECT_EQ(queued(), 1);             // still running: no further resync
    p.mixer.plug->mResyncRequest = true;
    EXPECT_EQ(queued(), 0);  // the command always resyncs
    EXPECT_FALSE(p.mixer.plug->mResyncRequest);
  }
}

// Reverse Mixing: the audio stays with the sender; the mixer mixes the reported
// levels and relays its channel settings, which the sender applies.
TEST_F(ExchangeAudio, ReverseMixingRelaysSettingsAndLevels) {
  EngineRig sender(2, 2), mixer(2, 2);
  sender.Set(kPluginMode, kPluginModeSendCh1);
  mixer.Set(kPluginMode, kPluginModeExtMixer);
  mixer.Set(kReverseMixing, 1);
  mixer.Set(kPreFilterActive, 0);
  mixer.Set(kAttack_pct, 0.0);
  mixer.Set(kMainVolume_db, -6.0);
  mixer.Set(ChannelParam(0, kChPan), -100.0);
  mixer.Set(ChannelParam(0, kChWeight), 6.0);
  for (int b = 0; b < 200; ++b) {
    sender.RunConstant(512, {0.2, 0.2});
    mixer.RunConstant(512, {0.3, 0.1});
  }
  ChannelExchangeSlot& s = ExchangeSlot(0);
  EXPECT_EQ(s.mReverseMixing, 1);
  EXPECT_EQ(s.mPanPct, -100.0);
  EXPECT_EQ(s.mPreFilterActive, 0);
  EXPECT_EQ(s.mAttack, 0.0);
  // The mixer passes its own input, scaled by the main volume.
  const double vol = std::exp(-6.0 * 0.11512925464970228);
  EXPECT_EQ(mixer.out[0].back(), 0.3 * vol);
  EXPECT_EQ(mixer.out[1].back(), 0.1 * vol);
  // The mixer's level is the sender's report; the sender's weight doubles it (+6 dB).
  EXPECT_EQ(EnvelopeValue(mixer.plug->mInputDetectors[0].mEnvelope), static_cast<double>(s.mLevelPre));
  EXPECT_NEAR(s.mLevelPre, 2.0 * 0.2 * 201.0 / 301.0 * 2.356194490192345, 0.01);
  // The only speaker's gain, handed back whatever Propagate Sender Gain says.
  EXPECT_NEAR(s.mGain, 1.0, 1e-9);
  // The sender pans hard left; its audio is not weighted.
  const PanGains left = ComputePanGains(-100.0);
  EXPECT_NEAR(sender.out[0].back(), 0.2 * left.mLeft, 1e-9);
  EXPECT_NEAR(sender.out[1].back(), 0.0, 1e-9);
  // Nothing reads the sender's blocks: the mixer drops them as they come, none queue up.
  EXPECT_EQ(s.mCount.load(), 0);
}

TEST_F(ExchangeAudio, SenderWithItsOwnReverseMixingEmptiesItsSlot) {
  EngineRig sender(2, 2);
  sender.Set(kPluginMode, kPluginModeSendCh1);
  sender.RunConstant(64, {0.1, 0.1});
  EXPECT_EQ(ExchangeSlot(0).mCount.load(), 1);
  sender.Set(kReverseMixing, 1);
  sender.RunConstant(64, {0.1, 0.1});
  EXPECT_EQ(ExchangeSlot(0).mCount.load(), 0);
  EXPECT_EQ(sender.out[0][10], 0.1);
}

// The mixer's times reach the sender's detectors only when they differ by more than 1 ms.
TEST_F(ExchangeAudio, SenderTakesMixerTimesBeyondAMillisecond) {
  EngineRig sender(2, 2);
  sender.Set(kPluginMode, kPluginModeSendCh1);
  ChannelExchangeSlot& s = ExchangeSlot(0);
  s.mReverseMixing = 1;
  const double rate = 48000.0;
  auto attackCoef = [&] { return sender.plug->mSendInDetector.mEnvelope.mAttackCoef; };
  const double initial = attackCoef();
  s.mAttack = 0.3005;
  sender.RunConstant(64, {0.1, 0.1});
  EXPECT_EQ(attackCoef(), initial);
  s.mAttack = 0.302;
  sender.RunConstant(64, {0.1, 0.1});
  EXPECT_EQ(attackCoef(), std::pow(10.0, -1.0 / (0.302 * rate)));
  s.mRelease = 0.8;  // release alone: all three are taken
  sender.RunConstant(64, {0.1, 0.1});
  EXPECT_EQ(sender.plug->mSendOutDetector.mEnvelope.mReleaseCoef, std::pow(10.0, -1.0 / (0.8 * rate)));
  EXPECT_EQ(sender.plug->mSenderRelease, 0.8);
}

// Reverse Mixing also acts in an Int. Mixer: levels from the slots, input passed
// through, but the gains handed back stay 1.0.
TEST_F(ExchangeAudio, IntMixerReverseMixingTakesLevelsButHandsBackUnity) {
  EngineRig mixer(2, 2);
  mixer.Set(kReverseMixing, 1);
  mixer.Set(kAttack_pct, 0.0);
  ExchangeSlot(0).mLevelPre = 0.2;
  ExchangeSlot(0).mLevelPost = 0.1;
  for (int b = 0; b < 100; ++b) mixer.RunConstant(512, {0.4, -0.3});
  EXPECT_EQ(mixer.out[0].back(), 0.4);
  EXPECT_EQ(mixer.out[1].back(), -0.3);
  EXPECT_EQ(EnvelopeValue(mixer.plug->mInputDetectors[0].mEnvelope), 0.2);
  EXPECT_EQ(EnvelopeValue(mixer.plug->mOutputDetectors[0].mEnvelope), 0.1);
  EXPECT_EQ(EnvelopeValue(mixer.plug->mOutputDetectors[0].mPeakHold), 0.1);
  EXPECT_NEAR(EnvelopeValue(mixer.plug->mGainSmoothers[0]), 1.0, 1e-12);  // the only speaker
  EXPECT_EQ(ExchangeSlot(0).mGain, 1.0);
  EXPECT_EQ(ExchangeSlot(0).mReverseMixing, 1);
  EXPECT_EQ(ExchangeSlot(8).mReverseMixing, 0);  // only the active channels' slots
}

// Under Pro Tools a mixer block hands the requested latency to the host itself.
TEST_F(ExchangeAudio, ProToolsLatencyGoesOutFromTheMixerBlock) {
  RecordingHostLink link;
  EngineRig rig(2, 2, 48000.0, 512, &link, "Protools");
  rig.Set(kPreDelay_mode, kPreDelayShort);
  link.calls.clear();
  rig.RunConstant(16, {});
  EXPECT_EQ(link.Of("latency"), (std::vector<RecordingHostLink::Call>{{"latency", 512, 0}}));
  rig.RunConstant(16, {});
  EXPECT_EQ(link.Of("latency").size(), 1u);  // only while it differs
  rig.Set(kPluginMode, kPluginModeSendCh1);
  rig.Set(kPreDelay_mode, kPreDelayLong);
  link.calls.clear();
  rig.RunConstant(16, {});
  EXPECT_TRUE(link.Of("latency").empty());  // senders leave it to OnReset
}

// An Int. Mixer in the same process hands every slot gain 1.0, every sample.
TEST_F(ExchangeAudio, IntMixerHandsBackUnityGain) {
  for (int k = 0; k < kExchangeSlotCount; ++k) ExchangeSlot(k).mGain = 0.3;
  EngineRig mixer(2, 2);
  mixer.RunConstant(1, {0.1, 0.1});
  for (int k = 0; k < kExchangeSlotCount; ++k) EXPECT_EQ(ExchangeSlot(k).mGain, 1.0) << k;
}

}  // namespace
}  // namespace varnolt::test

namespace varnolt::test {
namespace {

// A sender and a mixer on two threads: every block the mixer receives is whole
// (one sender block, never half refilled) and arrives in order.
TEST_F(ExchangeAudio, ConcurrentSenderAndMixerSeeWholeBlocksInOrder) {
  constexpr int kFrames = 256, kBlocks = 3000;
  std::thread sender([&] {
    std::vector<double> in(kFrames);
    double* inputs[2] = {in.data(), in.data()};
    for (int b = 1; b <= kBlocks; ++b) {
      std::fill(in.begin(), in.end(), static_cast<double>(b));
      ExchangeBuffer* e = nullptr;
      while (!(e = AcquireExchangeBuffer(9))) std::this_thread::yield();  // wait for room, drop nothing
      for (int c = 0; c < 2; ++c) CopyChannelBuffer(inputs[c], e->mChannels[c], kFrames, 0);
      PublishExchangeBuffer(9);
    }
  });
  double last = 0.0;
  int received = 0, torn = 0;
  while (received < kBlocks) {
    int depth = 0;
    if (ExchangeBuffer* e = PopExchangeBuffer(9, depth)) {
      const double v = e->mChannels[0][0];
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames; ++i) torn += e->mChannels[c][i] != v;
      if (v != last + 1.0) ++torn;
      last = v;
      ++received;
      ReleaseExchangeEntry(9, e);
    } else {
      std::this_thread::yield();
    }
  }
  sender.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(last, kBlocks);
}

}  // namespace
}  // namespace varnolt::test
