// Block processing of the Int. Mixer: channel layouts, pre-gain and weight,
// pre-delay, main volume and the timers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

// Gains that are exactly 1 from the first sample: mode Off, instant times, and the
// mute/solo factor settled by a quiet lead-in.
void MakeGainsOne(EngineRig& rig, int channels) {
  rig.settings.preFilterActive = 0;
  rig.settings.mixMode = kMixModeOff;
  rig.settings.attack = 0.0;
  rig.UpdateTimes();
  rig.settings.channelCount = channels - 1;
  for (int k = 0; k < channels; ++k) rig.settings.channels[k].bypass = 1;
  for (int b = 0; b < 200; ++b) rig.RunConstant(512, {});
}

TEST(MixerBlock, MonoInputFeedsBothSidesOfChannelOne) {
  EngineRig rig(1, 2);
  MakeGainsOne(rig, 2);
  rig.settings.channels[0].panPct = 0.0;
  rig.RunConstant(64, {0.25});
  EXPECT_NEAR(rig.out[0][63], 0.25, 1e-12);
  EXPECT_NEAR(rig.out[1][63], 0.25, 1e-12);
}

TEST(MixerBlock, OneOutputCarriesLeftPlusRightScaledOnce) {
  EngineRig rig(4, 1);
  MakeGainsOne(rig, 2);
  rig.settings.mainVolumeDb = -6.0;
  rig.RunConstant(64, {0.1, 0.2, 0.3, 0.05});
  const double vol = std::exp(-6.0 * 0.11512925464970228);
  EXPECT_NEAR(rig.out[0][63], (0.1 + 0.3 + 0.2 + 0.05) * vol, 1e-12);
  EXPECT_NEAR(EnvelopeValue(rig.engine.mMainDetectorL.mEnvelope), EnvelopeValue(rig.engine.mMainDetectorR.mEnvelope),
              0.0);
}

TEST(MixerBlock, MultiChannelOutputGivesEachChannelItsPair) {
  EngineRig rig(64, 64);
  rig.settings.multiChannelOutput = 1;
  MakeGainsOne(rig, 4);
  rig.settings.channels[2].panPct = -100.0;
  rig.Run(64, [](int c, int) { return 0.01 * (c + 1); });
  for (int i = 0; i < 8; ++i) {
    const double expected = (i == 5) ? 0.0 : (i == 4 ? 0.05 * 1.4125375446227546 : 0.01 * (i + 1));
    EXPECT_NEAR(rig.out[i][63], expected, 1e-9) << i;
  }
  for (int i = 8; i < 64; ++i) EXPECT_EQ(rig.out[i][63], 0.0) << i;  // inactive channels: silence
  EXPECT_EQ(EnvelopeValue(rig.engine.mMainDetectorL.mEnvelope), 0.0);  // the main meters see silence
}

TEST(MixerBlock, StereoOutputClearsTheOtherOutputs) {
  EngineRig rig(4, 4);
  MakeGainsOne(rig, 2);
  rig.RunConstant(16, {0.1, 0.2, 0.3, 0.4});
  EXPECT_NEAR(rig.out[0][15], 0.4, 1e-12);
  EXPECT_NEAR(rig.out[1][15], 0.6, 1e-12);
  EXPECT_EQ(rig.out[2][15], 0.0);
  EXPECT_EQ(rig.out[3][15], 0.0);
}

// Pre-gain acts on the audio, weight only on the detection.
TEST(MixerBlock, PreGainScalesAudioWeightScalesDetection) {
  EngineRig plain(2, 2), weighted(2, 2);
  for (EngineRig* r : {&plain, &weighted}) MakeGainsOne(*r, 1);
  weighted.settings.channels[0].preGainDb = -24.0;
  weighted.settings.channels[0].weightDb = 24.0;
  for (int b = 0; b < 20; ++b) {
    plain.RunConstant(512, {0.5, 0.5});
    weighted.RunConstant(512, {0.5, 0.5});
  }
  EXPECT_NEAR(weighted.out[0].back(), plain.out[0].back() * std::exp(-24.0 * 0.11512925464970228), 1e-12);
  EXPECT_NEAR(EnvelopeValue(weighted.engine.mInputDetectors[0].mEnvelope),
              EnvelopeValue(plain.engine.mInputDetectors[0].mEnvelope), 1e-12);
}

TEST(MixerBlock, PreDelayDelaysTheAudio) {
  for (int mode : {kPreDelayOff, kPreDelayShort, kPreDelayLong}) {
    SCOPED_TRACE(mode);
    EngineRig rig(2, 2);
    MakeGainsOne(rig, 1);
    rig.settings.preDelayMode = mode;
    rig.UpdateTimes();
    rig.Run(2048, [](int, int j) { return j == 10 ? 1.0 : 0.0; });
    const int at = 10 + 512 * mode;
    EXPECT_NEAR(rig.out[0][at], 1.0, 1e-12);
    if (mode) {
      EXPECT_EQ(rig.out[0][10], 0.0);
    }
  }
}

TEST(MixerBlock, LowestMainVolumeStillPasses) {
  EngineRig rig(2, 2);
  MakeGainsOne(rig, 1);
  rig.settings.mainVolumeDb = -24.0;
  rig.RunConstant(16, {1.0, 1.0});
  EXPECT_NEAR(rig.out[0][15], std::exp(-24.0 * 0.11512925464970228), 1e-12);
}

TEST(MixerBlock, NoConnectedChannelLeavesOutputsUntouched) {
  EngineRig rig(2, 2);
  rig.Connect(0, 2);
  rig.RunConstant(16, {});
  EXPECT_EQ(rig.out[0][5], -7.0);
  EXPECT_EQ(rig.engine.mMeterTimer.mCount, 0);
}

// The meter timer (2400 samples at 48 kHz) advances per block, and in the mixer
// modes also per sample; a sender's only per block.
TEST(MixerBlock, MeterTimerTicks) {
  EngineRig mixer(2, 2), sender(2, 2);
  sender.settings.pluginMode = kPluginModeSendCh1 + 31;
  for (EngineRig* r : {&mixer, &sender}) r->engine.mMeterUpdatePending = false;
  mixer.RunConstant(1000, {});
  sender.RunConstant(1000, {});
  EXPECT_EQ(mixer.engine.mMeterTimer.mCount, 2000);
  EXPECT_EQ(sender.engine.mMeterTimer.mCount, 1000);
  sender.RunConstant(1000, {});
  EXPECT_FALSE(sender.engine.mMeterUpdatePending);
  sender.RunConstant(1000, {});
  EXPECT_TRUE(sender.engine.mMeterUpdatePending);
  EXPECT_EQ(sender.engine.mMeterTimer.mCount, 600);  // the remainder stays
  mixer.RunConstant(300, {});  // 2300 after the samples, 2600 after the block: a tick
  EXPECT_TRUE(mixer.engine.mMeterUpdatePending);
  EXPECT_EQ(mixer.engine.mMeterTimer.mCount, 200);
  mixer.RunConstant(2300, {});  // a tick on sample 2200, then 100 + 2300 at the block end
  EXPECT_EQ(mixer.engine.mMeterTimer.mCount, 0);
  ResetChannelExchange();
}

// An automation tick inside a block publishes the gains of the sample it falls on. The
// ticks fall where the timer, advanced per sample and again per block, elapses; a second
// engine cut into blocks that end on those samples holds the same gains after each.
struct TickRecorder : EngineListener {
  Engine* engine = nullptr;
  std::vector<std::vector<double>> gains;  // per tick, the first three channels'
  void OnAutomationTick() override {
    std::vector<double> g;
    for (int k = 0; k < 3; ++k) g.push_back(EnvelopeValue(engine->mGainSmoothers[k]));
    gains.push_back(g);
  }
};

TEST(MixerBlock, AutomationTicksPublishTheGainsOfTheirSample) {
  TickRecorder recorder;
  EngineRig ticking(6, 2, 48000.0, 512, &recorder), cut(6, 2);
  recorder.engine = &ticking.engine;
  const auto voices = [](int c, int j) {
    return 0.3 * std::sin(0.01 * (c + 1) * j) * (0.6 + 0.4 * std::sin(0.0007 * j + c));
  };
  for (EngineRig* r : {&ticking, &cut}) {
    r->settings.mixMode = kMixModeAutoBal;
    r->settings.channelCount = 2;
    r->settings.attack = 0.4;  // gains that still move on every sample
    r->settings.release = 0.6;
    r->settings.writeAutomation = 1;
    r->UpdateTimes();
  }
  const int32_t period = ticking.engine.mAutomationTimer.mPeriodSamples;
  int32_t count = ticking.engine.mAutomationTimer.mCount;
  std::vector<int> tickSamples;
  int start = 0;
  for (int frames : {512, 100, 4096, 37, 7000, 2399, 2401}) {
    ticking.Run(frames, [&](int c, int j) { return voices(c, start + j); });
    for (int j = 0; j < frames; ++j)
      if (++count >= period) {
        count %= period;
        tickSamples.push_back(start + j);
      }
    count += frames;
    if (count >= period) count %= period;
    start += frames;
  }
  ASSERT_GE(tickSamples.size(), 6u);
  ASSERT_EQ(recorder.gains.size(), tickSamples.size());
  int done = 0;
  for (size_t i = 0; i < tickSamples.size(); ++i) {
    const int frames = tickSamples[i] + 1 - done;
    cut.Run(frames, [&](int c, int j) { return voices(c, done + j); });
    done += frames;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(recorder.gains[i][k], EnvelopeValue(cut.engine.mGainSmoothers[k])) << "tick " << i << " channel " << k;
  }
}

}  // namespace
}  // namespace varnolt::test
