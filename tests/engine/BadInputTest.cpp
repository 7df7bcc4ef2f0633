// Hostile input: non-finite, huge and denormal samples, silence, odd block sizes.
// The output stays finite, and bad samples act like the samples the engine reads in
// their place (0, or the clip level) instead of poisoning filters and envelopes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

// NaN and both infinities read as 0 in the table at 171.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Test signal for channel c at frame j: two sines multiplied, so its magnitude never exceeds 0.3,
// with a different pitch and slow swell per channel.
double Voice(int c, int j) { return 0.3 * std::sin(0.01 * (c + 3) * j) * std::sin(0.0003 * j + c); }

// Checks every output channel of the rig's last block and fails on the first NaN or infinity.
bool AllFinite(const EngineRig& rig) {
  for (const auto& o : rig.out)
    for (double v : o)
      if (!std::isfinite(v)) return false;
  return true;
}

struct BadCase {
  const char* name;
  int pluginMode;
  int mixMode;
  bool reverse;
  bool multi;
};

class BadInput : public ::testing::TestWithParam<BadCase> {
 protected:
  void SetUp() override { ResetChannelExchange(); }
  void TearDown() override { ResetChannelExchange(); }
};

TEST_P(BadInput, ReadsAsZeroOrClipAndStaysFinite) {
  const BadCase& c = GetParam();
  // Both rigs get the same settings. `bad` is fed the hostile samples and `clean` the values the
  // engine should read in their place, and their outputs must then match bit for bit.
  EngineRig bad(64, 64), clean(64, 64);
  for (EngineRig* r : {&bad, &clean}) {
    EngineSettings& s = r->settings;
    s.pluginMode = c.pluginMode;
    s.mixMode = c.mixMode;
    s.channelCount = 31;
    s.reverseMixing = c.reverse ? 1 : 0;
    s.multiChannelOutput = c.multi ? 1 : 0;
    s.balanceStrength = 1.0;  // levels to the 10th power
    s.channels[2].preGainDb = 24.0;
    s.channels[2].weightDb = 24.0;
    s.mainVolumeDb = 24.0;
    // Odd channels are bypassed, so bad samples reach both bypassed and processed channels.
    for (int k = 0; k < 32; ++k) s.channels[k].bypass = k % 2;
  }
  // bads[i] pairs with reads[i]: non-finite values read as 0, huge ones clip to ±1e6, and
  // denormals flush to 0.
  const double bads[] = {kNaN, kInf, -kInf, 1e300, -DBL_MAX, 4.9e-324, -1e-310};
  const double reads[] = {0.0, 0.0, 0.0, 1e6, -1e6, 0.0, 0.0};
  for (int block = 0; block < 6; ++block) {
    // Only blocks 1 to 3 are hostile; clean blocks 4 and 5 must still match, which shows no filter
    // or envelope kept a poisoned state.
    const bool hostile = block >= 1 && block <= 3;
    auto sample = [&](int ch, int j, bool asRead) {
      // A frame is bad when j % 7 equals ch % 5, and (j + ch) % 7 picks which value; e.g. ch 2, j
      // 2 gives index 4, so -DBL_MAX read as -1e6.
      if (hostile && (j % 7 == ch % 5)) {
        const int i = (j + ch) % 7;
        return asRead ? reads[i] : bads[i];
      }
      return Voice(ch, block * 500 + j);
    };
    // Emptied before each rig runs, so neither rig reads exchange data the other left behind.
    ResetChannelExchange();
    bad.Run(500, [&](int ch, int j) { return sample(ch, j, false); });
    ResetChannelExchange();
    clean.Run(500, [&](int ch, int j) { return sample(ch, j, true); });
    ASSERT_TRUE(AllFinite(bad)) << "block " << block;
    for (size_t o = 0; o < bad.out.size(); ++o)
      for (int j = 0; j < 500; ++j) ASSERT_EQ(bad.out[o][j], clean.out[o][j]) << "block " << block << " out " << o;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BadInput,
    ::testing::Values(BadCase{"AutoBal", kPluginModeIntMixer, kMixModeAutoBal, false, false},
                      BadCase{"Auto", kPluginModeIntMixer, kMixModeAuto, false, true},
                      BadCase{"Prio", kPluginModeIntMixer, kMixModePrio, false, false},
                      BadCase{"Off", kPluginModeIntMixer, kMixModeOff, false, true},
                      BadCase{"Reverse", kPluginModeIntMixer, kMixModeAutoBal, true, false},
                      BadCase{"ReverseMulti", kPluginModeIntMixer, kMixModeAuto, true, true},
                      BadCase{"Sender", kPluginModeSendCh1 + 3, kMixModeAutoBal, false, false},
                      BadCase{"ExtMixer", kPluginModeExtMixer, kMixModeAutoBal, false, false}),
    [](const auto& info) { return info.param.name; });

// A sender hands its input over as it came; the mixer reading it guards it.
TEST(BadInputExchange, MixerGuardsWhatASenderHandsOver) {
  ResetChannelExchange();
  EngineRig sender(2, 2), mixer(2, 2);
  sender.settings.pluginMode = kPluginModeSendCh1;
  mixer.settings.pluginMode = kPluginModeExtMixer;
  for (int b = 0; b < 5; ++b) {
    sender.Run(256, [](int, int j) { return j % 3 ? kNaN : kInf; });
    // The mixer gets no host input; all it hears is what the sender handed over.
    mixer.RunConstant(256, {});
    EXPECT_TRUE(AllFinite(sender));
    EXPECT_TRUE(AllFinite(mixer));
  }
  ResetChannelExchange();
}

TEST(BadInputBlocks, SilenceAndOddBlockSizes) {
  ResetChannelExchange();
  EngineRig rig(64, 2);
  rig.settings.channelCount = 31;
  // Covers empty and one-frame blocks and 10000 frames, more than the 512 the rig was prepared
  // for.
  for (int frames : {0, 1, 333, 10000, 1, 0, 512}) {
    rig.RunConstant(frames, {});
    ASSERT_TRUE(AllFinite(rig)) << frames;
    for (double v : rig.out[0]) EXPECT_EQ(v, 0.0);
  }
  for (int frames : {1, 333, 10000, 7}) {
    rig.Run(frames, Voice);
    ASSERT_TRUE(AllFinite(rig)) << frames;
  }
  // channelCount 31 means 32 active channels; each detector must have picked up the voices after
  // the silent blocks.
  for (int k = 0; k < 32; ++k) EXPECT_GT(EnvelopeValue(rig.engine.mInputDetectors[k].mEnvelope), 0.0) << k;
}

}  // namespace
}  // namespace varnolt::test
