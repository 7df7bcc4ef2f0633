// The smoothed channel gains reach the host as the output-strength parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/plugin/engine/EngineRig.h"

namespace varnolt::test {
namespace {

double Normalized(double db) { return (db + 144.0) / 144.0; }

TEST(GainAutomation, GainsBecomeDecibelsOfTheActiveChannels) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link, "Reaper");
  plug->OnParamReset(iplug::kReset);
  const double gains[] = {1.0, 0.5, 0.0, 6.309e-08, 0.25, 1.0, 1.0, 1.0, 0.7};
  for (int k = 0; k < 9; ++k) SetEnvelopeValue(plug->mGainSmoothers[k], gains[k]);
  link.calls.clear();
  plug->WriteGainAutomation();  // 8 channels by default

  const auto params = link.Of("param");
  ASSERT_EQ(params.size(), 8u);  // only channels 1 to 8: indices 273 to 280
  for (int k = 0; k < 8; ++k) EXPECT_EQ(params[k].idx, kOutStrength_db0 + k);
  EXPECT_DOUBLE_EQ(params[0].value, 1.0);                                  // 0 dB, the maximum
  EXPECT_NEAR(params[1].value, Normalized(20 * std::log10(0.5)), 1e-12);  // about -6.02 dB
  EXPECT_NEAR(plug->GetParam(kOutStrength_db0 + 1)->Value(), -6.0206, 1e-4);
  EXPECT_DOUBLE_EQ(params[2].value, 0.0);  // silence writes -144
  EXPECT_DOUBLE_EQ(params[3].value, 0.0);  // so does the threshold itself
  EXPECT_EQ(plug->GetParam(kOutStrength_db0 + 8)->Value(), -144.0);  // inactive: untouched
  EXPECT_TRUE(link.Of("begin").empty());
}

struct GestureCase {
  const char* host;
  bool framed;
};

class GainAutomationGestures : public ::testing::TestWithParam<GestureCase> {};

TEST_P(GainAutomationGestures, FramedOnlyWhereTheHostNeedsIt) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link, GetParam().host);
  plug->OnParamReset(iplug::kReset);
  HostSets(*plug, kChannelCount, 1);
  link.calls.clear();
  plug->WriteGainAutomation();
  std::vector<RecordingHostLink::Call> expected;
  for (int k = 0; k < 2; ++k) {
    const int idx = kOutStrength_db0 + k;
    if (GetParam().framed) expected.push_back({"begin", idx, 0});
    expected.push_back({"param", idx, 0.0});
    if (GetParam().framed) expected.push_back({"end", idx, 0});
  }
  EXPECT_EQ(link.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Hosts, GainAutomationGestures,
                         ::testing::Values(GestureCase{"Cakewalk", true}, GestureCase{"Logic Pro", true},
                                           GestureCase{"GarageBand", true}, GestureCase{"Bitwig Studio", true},
                                           GestureCase{"Reaper", false}, GestureCase{"Cubase", false},
                                           GestureCase{"Protools", false}),
                         [](const auto& info) {
                           std::string n = info.param.host;
                           std::erase(n, ' ');
                           return n;
                         });

TEST(GainAutomation, SendersWriteNothing) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link, "Reaper");
  plug->OnParamReset(iplug::kReset);
  HostSets(*plug, kPluginMode, kPluginModeSendCh1 + 4);
  link.calls.clear();
  plug->WriteGainAutomation();
  EXPECT_TRUE(link.Of("param").empty());
}

// In the mixer modes the audio thread writes at its own ticks inside the block, about
// every 25 ms, and raises the flag for OnIdle at the block ticks.
TEST(GainAutomation, MixerBlocksWriteAtTheirTicks) {
  RecordingHostLink link;
  EngineRig rig(2, 2, 48000.0, 480, &link, "Reaper");
  rig.Set(kWriteAutomation, 1);
  link.calls.clear();
  rig.plug->mAutomationWritePending = false;
  // 2400-sample period; per-sample and per-block advances: 480 + 480 per block.
  rig.RunConstant(480, {0.1, 0.1});
  rig.RunConstant(480, {0.1, 0.1});
  EXPECT_TRUE(link.Of("param").empty());
  rig.RunConstant(480, {0.1, 0.1});  // the per-sample advance reaches 2400 on the last sample
  EXPECT_EQ(link.Of("param").size(), 8u);
  EXPECT_FALSE(rig.plug->mAutomationWritePending);
  rig.RunConstant(480, {0.1, 0.1});
  rig.RunConstant(480, {0.1, 0.1});  // now the block advance reaches it: the flag for OnIdle
  EXPECT_TRUE(rig.plug->mAutomationWritePending);
  EXPECT_EQ(link.Of("param").size(), 8u);

  rig.Set(kWriteAutomation, 0);
  link.calls.clear();
  for (int b = 0; b < 10; ++b) rig.RunConstant(480, {0.1, 0.1});
  EXPECT_TRUE(link.Of("param").empty());
}

}  // namespace
}  // namespace varnolt::test
