// The gain rules of each mix mode, read from the gain envelopes once constant
// inputs have settled. Attack, Hold and Release are 0, so each envelope holds its
// target exactly; the speech filter is off, so a DC input reaches the detector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

struct GainCase {
  std::string name;
  int mixMode;
  std::vector<double> levels;  // DC amplitude per channel (both sides)
  std::vector<double> expected;  // target gain per channel
  int channelCount = 8;
  std::vector<int> mute = {}, solo = {}, bypass = {};
  int moderator = 0;  // 1-based
  double gateDb = -90.0;
  double moderatorAttDb = -12.0;
  double strength = 0.0;
  std::vector<double> expectedOut = {};  // optional: final gains incl. mute and solo
};

const double kQuarter = std::exp(-12.0 * 0.11512925464970228);  // -12 dB
const double kShare10 = 1.0 / (1.0 + std::pow(0.5, 10.0));         // 0.2 vs 0.1 at s = 10

std::vector<GainCase> Cases() {
  using V = std::vector<double>;
  return {
      {"AutoBalEqualPair", kMixModeAutoBal, V{0.1, 0.1}, V{0.5, 0.5, 0, 0, 0, 0, 0, 0}},
      {"AutoEqualPair", kMixModeAuto, V{0.1, 0.1}, V{1, 1, 0, 0}},
      {"PrioEqualPairGoesToHigherChannel", kMixModePrio, V{0.1, 0.1}, V{0, 1, 0, 0}},
      {"OffEqualPair", kMixModeOff, V{0.1, 0.1}, V{1, 1, 0, 0}},
      {"AutoUnequalCapsTheLouder", kMixModeAuto, V{0.2, 0.1}, V{1, 2.0 / 3.0, 0}},
      {"PrioLouderWins", kMixModePrio, V{0.1, 0.2, 0.15}, V{0, 1, 0}},
      {"AutoBalFullStrength", kMixModeAutoBal, V{0.2, 0.1}, V{kShare10, 1 - kShare10}, 8, {}, {}, {}, 0, -90, -12, 1.0},
      {"AllBelowGate", kMixModeAutoBal, V{0.01, 0.02, 0.01}, V{0, 0, 0}, 8, {}, {}, {}, 0, -20.0},
      {"PrioAllBelowGate", kMixModePrio, V{0.01, 0.02}, V{0, 0}, 8, {}, {}, {}, 0, -20.0},
      {"ModeratorAtMinusInfMutesOthers", kMixModeAutoBal, V{0.1, 0.05, 0.1}, V{0, 0, 1}, 8, {}, {}, {}, 3, -90,
       -24.0},
      {"ModeratorAtMinus12ScalesOthers", kMixModeAutoBal, V{0.1, 0.1, 0.1}, V{0.5 * kQuarter, 0.5 * kQuarter, 1}, 8,
       {}, {}, {}, 3},
      {"SilentModeratorStaysOut", kMixModeAutoBal, V{0.1, 0.1, 0.0}, V{0.5, 0.5, 0}, 8, {}, {}, {}, 3},
      {"BypassedModeratorStillAttenuates", kMixModeAuto, V{0.1, 0.1, 0.1}, V{kQuarter, 1, kQuarter}, 8, {}, {}, {1},
       2},
      {"InactiveModeratorNeverSpeaks", kMixModeAutoBal, V{0.1, 0.1, 0, 0, 0.3}, V{0.5, 0.5}, 2, {}, {}, {}, 5},
      {"BypassIsOneAndLeavesTheSharing", kMixModeAutoBal, V{0.1, 0.0, 0.1}, V{0.5, 1, 0.5}, 8, {}, {}, {1}},
      {"MutedChannelLeavesTheSharing", kMixModeAutoBal, V{0.1, 0.1, 0.1}, V{0.5, 0, 0.5}, 8, {1}, {}, {},
       0, -90, -12, 0, V{0.5, 0, 0.5}},
      {"SoloIgnoresMute", kMixModeAutoBal, V{0.1, 0.1, 0.1}, V{0.5, 0.5, 0}, 8, {1}, {0, 1}, {}, 0, -90, -12, 0,
       V{0.5, 0.5, 0}},
      {"OffMutedAboveGateKeepsTarget", kMixModeOff, V{0.1, 0.1}, V{1, 1}, 8, {0}, {}, {}, 0, -90, -12, 0, V{0, 1}},
      {"InactiveChannelsIgnored", kMixModeAutoBal, V{0.1, 0, 0.5}, V{1, 0, 0}, 1},
  };
}

class ChannelGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(ChannelGains, SettledTargets) {
  const GainCase& c = GetParam();
  EngineRig rig(64, 2);
  EngineSettings& s = rig.settings;
  s.preFilterActive = 0;
  s.attack = s.hold = s.release = 0.0;
  rig.UpdateTimes();
  s.mixMode = c.mixMode;
  s.channelCount = c.channelCount - 1;
  s.noiseGateDb = c.gateDb;
  s.moderatorAttDb = c.moderatorAttDb;
  s.balanceStrength = c.strength;
  s.moderatorChannel = c.moderator;
  for (int k : c.mute) s.channels[k].mute = 1;
  for (int k : c.bypass) s.channels[k].bypass = 1;
  for (int k : c.solo) s.channels[k].solo = 1;  // two soloed channels

  std::vector<double> dc(64, 0.0);
  for (size_t k = 0; k < c.levels.size(); ++k) dc[2 * k] = dc[2 * k + 1] = c.levels[k];
  for (int b = 0; b < 100; ++b) rig.RunConstant(512, dc);

  for (size_t k = 0; k < c.expected.size(); ++k)
    EXPECT_NEAR(EnvelopeValue(rig.engine.mGainSmoothers[k]), c.expected[k], 1e-9) << "channel " << k;
  // The final gain reaches the stereo sum: output = sum of gain x input.
  if (!c.expectedOut.empty()) {
    double sum = 0.0;
    for (size_t k = 0; k < c.expectedOut.size(); ++k) sum += c.expectedOut[k] * c.levels[k];
    EXPECT_NEAR(rig.out[0].back(), sum, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(ByMixMode, ChannelGains, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The gain is held for the Hold time after its target drops, counted from its last
// rise, and then falls with the Release time.
TEST(ChannelGainEnvelope, HoldCountsFromTheLastRiseThenReleases) {
  EngineRig rig(2, 2, 48000.0, 480);
  rig.settings.preFilterActive = 0;
  rig.settings.attack = 0.0;
  rig.settings.hold = 0.1;  // 4800 samples
  rig.settings.release = 0.3;
  rig.UpdateTimes();
  for (int b = 0; b < 50; ++b) rig.RunConstant(480, {0.0, 0.0});  // the mute/solo factor settles at 1
  rig.RunConstant(480, {0.5, 0.5});  // target 1 from the first sample on
  ASSERT_EQ(EnvelopeValue(rig.engine.mGainSmoothers[0]), 1.0);
  rig.settings.noiseGateDb = 0.0;  // the level (about 0.79) is now below the gate: target 0
  for (int b = 0; b < 9; ++b) rig.RunConstant(480, {0.5, 0.5});
  EXPECT_EQ(EnvelopeValue(rig.engine.mGainSmoothers[0]), 1.0);  // 479 + 4320 samples held
  rig.RunConstant(480, {0.5, 0.5});
  const double c = std::pow(10.0, -1.0 / (48000.0 * 0.3));
  EXPECT_NEAR(EnvelopeValue(rig.engine.mGainSmoothers[0]), std::pow(c, 479.0), 1e-12);
}

}  // namespace
}  // namespace varnolt::test
