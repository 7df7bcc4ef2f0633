#include <gtest/gtest.h>

#include "tests/support/PluginFixture.h"

namespace varnolt::test {
namespace {

using iplug::EParamSource;

TEST(ParamChange, GateBySourceAndAutomationFlag) {
  struct Case {
    int idx;
    double value;
    EParamSource source;
    bool applied;
  } cases[] = {
      {kGUIScale, 2.0, iplug::kHost, false},        {kToggleTooltips, 0, iplug::kHost, false},
      {kOnlineUpdateCheck, 0, iplug::kHost, false}, {kGUIScale, 2.0, iplug::kPresetRecall, true},
      {kToggleTooltips, 0, iplug::kReset, true},    {kOnlineUpdateCheck, 0, iplug::kUI, true},
      {kMixMode, 3, iplug::kHost, true},            {kMixMode, 3, iplug::kDelegate, false},
      {kMixMode, 3, iplug::kRecompile, false},      {kMixMode, 3, iplug::kUnknown, false},
      {kMixMode, 3, static_cast<EParamSource>(42), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "param " << c.idx << " source " << c.source);
    auto plug = MakeTestPlug();
    // PreDelay's mirror is left behind the parameter: only a call that passes the gate runs the latency step.
    plug->GetParam(kPreDelay_mode)->Set(2);
    HostSets(*plug, c.idx, c.value, c.source);
    const double mirror = c.idx == kGUIScale ? plug->mGUIScale.load()
                          : c.idx == kToggleTooltips ? plug->mTooltips.load()
                          : c.idx == kOnlineUpdateCheck ? plug->mOnlineUpdateCheck.load()
                                                        : plug->mMixMode.load();
    EXPECT_EQ(mirror == c.value, c.applied);
    EXPECT_EQ(plug->RequestedLatency(), 0) << "the mirror of PreDelay did not change";
    if (c.idx == kGUIScale) {
      EXPECT_EQ(bool(plug->mGUIScaleChanged), c.applied);
    }
  }
}

TEST(ParamChange, HostCallOutsideTheParameterRangeIsIgnored) {
  auto plug = MakeTestPlug();
  plug->OnParamChange(-1, iplug::kHost, 0);
  plug->OnParamChange(309, iplug::kHost, 0);
  plug->OnParamChange(kCmdResync, iplug::kHost, 0);
  EXPECT_FALSE(plug->mResyncRequest);
}

TEST(ParamChange, MirrorsFollowEveryParameter) {
  auto plug = MakeTestPlug();
  struct Case {
    int idx;
    double value;
  } globals[] = {{kPluginMode, 5},       {kChannelCount, 31},     {kGroupNumber, 2},     {kPreFilterActive, 0},
                 {kNoiseGate_db, -40.5}, {kMixMode, 3},           {kModeratorAtt_db, -6}, {kAttack_pct, 0.01},
                 {kHold_pct, 1.5},       {kRelease_pct, 2.25},    {kBalanceStrength, -0.5}, {kMainVolume_db, 6},
                 {kMultiChannelOutput, 1}, {kPropagateSenderGain, 1}, {kEnableDAWSync, 0}, {kOnlineUpdateCheck, 0}};
  for (const auto& c : globals) HostSets(*plug, c.idx, c.value, iplug::kReset);
  EXPECT_EQ(plug->mPluginMode, 5);
  EXPECT_EQ(plug->mChannelCount, 31);
  EXPECT_EQ(plug->mGroupNumber, 2);
  EXPECT_EQ(plug->mPreFilterActive, 0);
  EXPECT_EQ(plug->mNoiseGateDb, -40.5);
  EXPECT_EQ(plug->mMixMode, 3);
  EXPECT_EQ(plug->mModeratorAttDb, -6.0);
  EXPECT_EQ(plug->mAttack, 0.01);
  EXPECT_EQ(plug->mHold, 1.5);
  EXPECT_EQ(plug->mRelease, 2.25);
  EXPECT_EQ(plug->mBalanceStrength, -0.5);
  EXPECT_EQ(plug->mMainVolumeDb, 6.0);
  EXPECT_EQ(plug->mMultiChannelOutput, 1);
  EXPECT_EQ(plug->mPropagateSenderGain, 1);
  EXPECT_EQ(plug->mDAWSync, 0);
  EXPECT_EQ(plug->mOnlineUpdateCheck, 0);
  HostSets(*plug, kOnlineUpdateCheck, 1, iplug::kReset);
  EXPECT_EQ(plug->mOnlineUpdateCheck, 1) << "the update-check mirror follows its switch both ways";

  HostSets(*plug, kMono3, 1);
  HostSets(*plug, kMute3, 1);
  HostSets(*plug, kPreGain_db3, -3.5);
  HostSets(*plug, kPan_pct3, -40);
  HostSets(*plug, kBypass3, 1);
  HostSets(*plug, kWeight3, 4.2);
  const ChannelRecord& ch = plug->Channel(3);
  EXPECT_EQ(ch.mMono, 1);
  EXPECT_EQ(ch.mMute, 1);
  EXPECT_EQ(ch.mPreGainDb, -3.5);
  EXPECT_EQ(ch.mPanPct, -40.0);
  EXPECT_EQ(ch.mBypass, 1);
  EXPECT_EQ(ch.mWeightDb, 4.2);
  EXPECT_EQ(plug->Channel(2).mMono, 0);
}

TEST(ParamChange, ModeratorIsExclusive) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link);
  HostSets(*plug, kModMode0, 1);
  EXPECT_EQ(plug->mModeratorChannel, 1);
  link.calls.clear();

  HostSets(*plug, kModMode3, 1);
  EXPECT_EQ(plug->mModeratorChannel, 4);
  EXPECT_EQ(plug->GetParam(kModMode0)->Value(), 0.0);
  EXPECT_EQ(plug->Channel(0).mModMode, 0);
  EXPECT_EQ(plug->Channel(3).mModMode, 1);
  ASSERT_EQ(link.Of("param").size(), 1u) << "only the channel that was on is switched off";
  EXPECT_EQ(link.Of("param")[0], (RecordingHostLink::Call{"param", kModMode0, 0.0}));

  link.calls.clear();
  HostSets(*plug, kModMode3, 0);
  EXPECT_EQ(plug->mModeratorChannel, 0);
  EXPECT_TRUE(link.calls.empty());
  for (int n = 0; n < kNumChannels; ++n) EXPECT_EQ(plug->Channel(n).mModMode, 0);
}

TEST(ParamChange, SoloIsExclusiveAndLeavesTheModeratorAlone) {
  auto plug = MakeTestPlug();
  HostSets(*plug, kModMode1, 1);
  HostSets(*plug, kSolo0, 1);
  HostSets(*plug, kSolo7, 1);
  HostSets(*plug, kSolo4, 1);
  for (int n = 0; n < kNumChannels; ++n) {
    EXPECT_EQ(plug->Channel(n).mSolo, n == 4 ? 1 : 0) << n;
    EXPECT_EQ(plug->GetParam(ChannelParam(n, kChSolo))->Int(), n == 4 ? 1 : 0) << n;
  }
  HostSets(*plug, kSolo4, 0);
  for (int n = 0; n < kNumChannels; ++n) EXPECT_EQ(plug->Channel(n).mSolo, 0);
  EXPECT_EQ(plug->mModeratorChannel, 2);
}

TEST(ParamChange, RequestedLatencyFollowsPreDelayAndReverseMixing) {
  auto plug = MakeTestPlug();
  struct Case {
    int preDelay, reverse, latency;
  } cases[] = {{0, 0, 0}, {1, 0, 512}, {2, 0, 1024}, {2, 1, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    HostSets(*plug, kReverseMixing, c.reverse);
    HostSets(*plug, kPreDelay_mode, c.preDelay);
    EXPECT_EQ(plug->RequestedLatency(), c.latency);
    EXPECT_EQ(plug->PreDelayLatency(), c.latency);
  }
}

TEST(ParamChange, LatencyReachesTheHostWithinTheCallOnlyForSomeHosts) {
  struct Case {
    const char* host;
    bool atOnce;
  } cases[] = {
      {"Logic Pro X", true},  {"FL Studio (fruity wrapper)", true}, {"GarageBand", true},
      {"PreSonus Studio One", true}, {"Waveform 12", true}, {"SADiE", true},
      {"Ableton Live 11", kFormat.api == iplug::kAPIVST2}, {"REAPER", false}, {"Pro Tools / ProTools", false},
      {"Ardour", true},  // it gives no idle tick while the editor is closed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, c.host);
    HostSets(*plug, kPreDelay_mode, 2);
    EXPECT_EQ(plug->GetLatency(), c.atOnce ? 1024 : 0);
    EXPECT_EQ(link.Of("latency").size(), c.atOnce ? 1u : 0u);
    // Unchanged latency is not reported again.
    HostSets(*plug, kMixMode, 1);
    EXPECT_EQ(link.Of("latency").size(), c.atOnce ? 1u : 0u);
  }
}

// A host's own controller took the value on its UI thread (VST3 setParamNormalized) before its
// next block: a host that takes the latency within the change gets the new one there and then.
TEST(ParamChange, AControllerSideSetOfPreDelayReachesAnAtOnceHostBeforeTheBlock) {
  struct Case {
    const char* host;
    int param, value, latency;
  } cases[] = {
      {"Ardour", kPreDelay_mode, 2, 1024}, {"Logic Pro X", kPreDelay_mode, 1, 512},
      {"REAPER", kPreDelay_mode, 2, 0},  // its idle tick tells it
      {"Ardour", kMixMode, 1, 0},        // not what the latency follows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, c.host);
    plug->GetParam(c.param)->Set(c.value);
    plug->OnParamChangeUI(c.param, iplug::kHost);
    EXPECT_EQ(plug->GetLatency(), c.latency);
    EXPECT_EQ(link.Of("latency").size(), c.latency ? 1u : 0u);
  }
}

TEST(ParamChange, ApplyLatencyWaitsForAnIdentifiedHost) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link);
  ASSERT_EQ(plug->GetHost(), kHostUninit);
  HostSets(*plug, kPreDelay_mode, 1);
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_TRUE(link.Of("latency").empty());
}

TEST(ParamChange, WriteGesturesPerFormatAndHost) {
  for (const char* host : {"REAPER", "Reason 12"}) {
    SCOPED_TRACE(host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, host);
    HostSets(*plug, kWriteAutomation, 1);
    HostSets(*plug, kWriteAutomation, 1);  // unchanged: nothing more
    HostSets(*plug, kWriteAutomation, 0);
    const bool gestures = kFormat.writeGestures && std::string(host) != "Reason 12";
    std::vector<RecordingHostLink::Call> expected;
    if (gestures) {
      for (int j = 273; j <= 304; ++j) expected.push_back({"begin", j, 0});
      for (int j = 273; j <= 304; ++j) expected.push_back({"end", j, 0});
    }
    EXPECT_EQ(link.calls, expected);
    EXPECT_EQ(plug->mWriteAutomation, 0);
  }
}

TEST(ParamChange, GUIScaleCommandsActWithoutAnEditor) {
  struct Case {
    int cmd;
    int fixedChoice;  // -1: not the fixed-scale command
    double scale;
  } cases[] = {{kCmdResetGUIScale, -1, 1.0}, {kCmdMinGUIScale, -1, 0.5}, {kCmdFixedGUIScale, 0, 0.5},
               {kCmdFixedGUIScale, 2, 1.0},  {kCmdFixedGUIScale, 4, 1.5}, {kCmdFixedGUIScale, 10, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cmd << " choice " << c.fixedChoice);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link);
    HostSets(*plug, kGUIScale, 2.2, iplug::kPresetRecall);
    plug->mGUIScaleChanged.TestAndClear();
    link.calls.clear();
    if (c.fixedChoice >= 0) plug->GetExtraParam(0)->Set(c.fixedChoice);
    plug->OnParamChange(c.cmd, iplug::kUI, -1);
    EXPECT_DOUBLE_EQ(plug->mGUIScale, c.scale);
    EXPECT_DOUBLE_EQ(plug->GetParam(kGUIScale)->Value(), c.scale);
    EXPECT_TRUE(plug->mGUIScaleChanged);
    ASSERT_EQ(link.Of("param").size(), 1u);
    EXPECT_EQ(link.Of("param")[0].idx, kGUIScale);
  }
}

TEST(ParamChange, EditorCommandsNeedAnOpenEditorAndResyncAMixerMode) {
  auto plug = MakeTestPlug();
  for (int cmd : {kCmdAbout, kCmdCheckUpdate, kCmdLoadPreset, kCmdSavePreset, kCmdSaveDefaultPreset,
                  kCmdRescanUserPresets, kCmdGUIScaleFromWindow})
    plug->OnParamChange(cmd, iplug::kUI, -1);
  EXPECT_FALSE(plug->mShowAboutRequest);
  EXPECT_FALSE(plug->mUpdateCheckRequest);
  EXPECT_DOUBLE_EQ(plug->mGUIScale, 1.0);

  struct Case {
    int mode;
    bool resync;
  } cases[] = {{kPluginModeIntMixer, true}, {kPluginModeExtMixer, true}, {kPluginModeSendCh1, false},
               {kPluginModeSendCh32, false}};
  for (const auto& c : cases) {
    auto p = MakeTestPlug();
    HostSets(*p, kPluginMode, c.mode);
    p->OnParamChange(kCmdResync, iplug::kUI, -1);
    EXPECT_EQ(bool(p->mResyncRequest), c.resync) << c.mode;
  }
}

TEST(ParamChange, PresetNameFromPath) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/p/My.Preset.kds", "My.Preset"}, {"/p/.kds", ".kds"}, {"/p.x/name", "name"},
      {"plain", "plain"},                {"/p/a.b/", ""},     {"dir/x.", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PresetNameFromPath(c.path), c.name) << c.path;
  EXPECT_EQ(PresetNameFromPath("/p/" + std::string(300, 'a') + ".kds").size(), 259u);
}

}  // namespace
}  // namespace varnolt::test
