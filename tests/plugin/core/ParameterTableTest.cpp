/*
 * Checks the plug-in's host parameter list, item by item, against the two tables below and a loop
 * for the output-strength block. It also checks the display text of chosen values, the extra
 * "Fixed GUI Scale" parameter kept outside that list, and rounding and clamping during
 * normalisation. ExpectParam compares every property of one parameter. Because each test builds a
 * fresh plug with MakeTestPlug, every current value should still equal its default.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/PluginFixture.h"

namespace varnolt::test {
namespace {

using iplug::IParam;

// One expected global parameter, found by its index in the host list. Enums list their steps here,
// but their stepped flag is added later by ExpectParam.
struct GlobalParamCase {
  int idx;
  const char* name;
  IParam::EType type;
  double min, max, step, def;
  const char* label;
  const char* group;
  int flags;  // without the stepped flag every enum has
};

const GlobalParamCase kGlobalParams[] = {
    {kGUIScale, "GUI Scale", IParam::kTypeDouble, 0.5, 3.0, 0.01, 1.0, "", "GUI", IParam::kFlagCannotAutomate},
    {kToggleTooltips, "Toggle Tooltips", IParam::kTypeEnum, 0, 1, 1, 1, "", "GUI", IParam::kFlagCannotAutomate},
    {kPluginMode, "Plugin Mode", IParam::kTypeEnum, 0, 33, 1, 0, "", "Processing", 0},
    {kChannelCount, "Channel Count", IParam::kTypeEnum, 0, 31, 1, 7, "", "Processing", 0},
    {kGroupNumber, "Group Number", IParam::kTypeEnum, 0, 3, 1, 0, "", "GUI", 0},
    {kPreFilterActive, "Speech PreFilter Off/On", IParam::kTypeEnum, 0, 1, 1, 1, "", "Processing", 0},
    {kPreDelay_mode, "PreDelay", IParam::kTypeEnum, 0, 2, 1, 0, "", "Processing", 0},
    {kNoiseGate_db, "NoiseGate", IParam::kTypeDouble, -90, 0, 0.1, -90, "dBFS", "Processing", 0},
    {kMixMode, "Mix Mode", IParam::kTypeEnum, 0, 3, 1, 2, "", "Processing", 0},
    {kModeratorAtt_db, "Mod. Attn.", IParam::kTypeDouble, -24, 0, 0.1, -12, "dB", "Processing", 0},
    {kAttack_pct, "Attack", IParam::kTypeDouble, 0, 3, 0.001, 0.3, "s", "Processing", 0},
    {kHold_pct, "Hold", IParam::kTypeDouble, 0, 3, 0.001, 0, "s", "Processing", 0},
    {kRelease_pct, "Release", IParam::kTypeDouble, 0, 3, 0.001, 0.3, "s", "Processing", 0},
    {kBalanceStrength, "Strength", IParam::kTypeDouble, -1, 1, 0.1, 0, "", "Processing", 0},
    {kWriteAutomation, "Write Automation Off/On", IParam::kTypeEnum, 0, 1, 1, 0, "", "Automation", 0},
    {kMainVolume_db, "Main Volume", IParam::kTypeDouble, -24, 24, 0.1, 0, "dB", "Processing", 0},
    {kMultiChannelOutput, "Multi Channel Output Off/On", IParam::kTypeEnum, 0, 1, 1, 0, "", "Processing", 0},
    {kOnlineUpdateCheck, "Online Update Check", IParam::kTypeEnum, 0, 1, 1, 1, "", "GUI", IParam::kFlagCannotAutomate},
    {kPropagateSenderGain, "Propagate sender gain Off/On", IParam::kTypeEnum, 0, 1, 1, 0, "", "Processing", 0},
    {kEnableDAWSync, "Enable DAW Sync Off/On", IParam::kTypeEnum, 0, 1, 1, 1, "", "Processing", 0},
    {kReverseMixing, "Reverse Mixing Off/On", IParam::kTypeEnum, 0, 1, 1, 0, "", "Processing", 0},
};

// One expected per-channel parameter, repeated for every channel. The %d in format becomes the
// 1-based channel number. There is no default field because every channel parameter is checked
// against 0.0.
struct ChannelParamCase {
  EChannelParam which;
  const char* format;
  IParam::EType type;
  double min, max, step;
  const char* label;
  int flags;
};

const ChannelParamCase kChannelParams[] = {
    {kChModMode, "Mod. Ch%d", IParam::kTypeEnum, 0, 1, 1, "", IParam::kFlagMeta},
    {kChMono, "Mono Ch%d", IParam::kTypeEnum, 0, 1, 1, "", 0},
    {kChMute, "Mute Ch%d", IParam::kTypeEnum, 0, 1, 1, "", 0},
    {kChSolo, "Solo Ch%d", IParam::kTypeEnum, 0, 1, 1, "", IParam::kFlagMeta},
    {kChPreGain, "PreGain Ch%d", IParam::kTypeDouble, -24, 24, 0.1, "dB", 0},
    {kChPan, "Pan Ch%d", IParam::kTypeDouble, -100, 100, 1, "%", 0},
    {kChBypass, "Bypass Ch%d", IParam::kTypeEnum, 0, 1, 1, "", 0},
    {kChWeight, "Weight Ch%d", IParam::kTypeDouble, -24, 24, 0.1, "dB", 0},
};

void ExpectParam(const IParam& p, const char* name, IParam::EType type, double min, double max, double step,
                 double def, const char* label, const char* group, int flags) {
  // Failure messages carry the parameter name, so a failing row is easy to find inside the loops.
  SCOPED_TRACE(name);
  EXPECT_EQ(p.GetName(), name);
  EXPECT_EQ(p.Type(), type);
  EXPECT_DOUBLE_EQ(p.GetMin(), min);
  EXPECT_DOUBLE_EQ(p.GetMax(), max);
  EXPECT_DOUBLE_EQ(p.GetStep(), step);
  EXPECT_DOUBLE_EQ(p.GetDefault(), def);
  EXPECT_DOUBLE_EQ(p.Value(), def);
  EXPECT_EQ(p.GetLabel(), label);
  EXPECT_EQ(p.GetGroup(), group);
  // For example, Toggle Tooltips is listed with only kFlagCannotAutomate, but it must report
  // kFlagCannotAutomate | kFlagStepped.
  const int stepped = type == IParam::kTypeEnum ? IParam::kFlagStepped : 0;
  EXPECT_EQ(p.GetFlags(), flags | stepped);
}

TEST(ParameterTable, EveryHostParameter) {
  auto plug = MakeTestPlug();
  // The channel block starts at 17 and spans 32 channels × 8 = 256 indices, and the strengths
  // follow at 273..304. Since 17 + 256 + 32 = 305, four of the 309 indices lie past the strength
  // block.
  ASSERT_EQ(plug->NParams(), 309);
  for (const auto& c : kGlobalParams)
    ExpectParam(*plug->GetParam(c.idx), c.name, c.type, c.min, c.max, c.step, c.def, c.label, c.group, c.flags);
  for (int n = 0; n < kNumChannels; ++n) {
    char group[32];
    // The group name is 1-based, so n = 0 gives "Channel 1".
    std::snprintf(group, sizeof group, "Channel %d", n + 1);
    for (const auto& c : kChannelParams) {
      char name[64];
      // For example, the format "Pan Ch%d" with n = 4 gives "Pan Ch5".
      std::snprintf(name, sizeof name, c.format, n + 1);
      ExpectParam(*plug->GetParam(ChannelParam(n, c.which)), name, c.type, c.min, c.max, c.step, 0.0, c.label, group,
                  c.flags);
    }
  }
  for (int n = 0; n < kNumChannels; ++n) {
    char name[32];
    // The %02d zero-pads the number, so channel 1 becomes "OUT:Ch01 Strength" and channel 32
    // becomes "OUT:Ch32 Strength".
    std::snprintf(name, sizeof name, "OUT:Ch%02d Strength", n + 1);
    ExpectParam(*plug->GetParam(kOutStrength_db0 + n), name, IParam::kTypeDouble, -144, 0, 0.1, -144, "dB",
                "Automation", 0);
  }
  // These spot checks pin the block boundaries to fixed indices, independent of the enum constants
  // used above.
  EXPECT_EQ(plug->GetParam(17)->GetName(), "Mod. Ch1");
  EXPECT_EQ(plug->GetParam(272)->GetName(), "Weight Ch32");
  EXPECT_EQ(plug->GetParam(273)->GetName(), "OUT:Ch01 Strength");
  EXPECT_EQ(plug->GetParam(304)->GetName(), "OUT:Ch32 Strength");
  std::vector<int> expected;
  for (int j = 273; j <= 304; ++j) expected.push_back(j);
  // The strength indices must come back in channel order, one for each of the 32 channels.
  EXPECT_EQ(plug->OutStrengthParamIdx(), expected);
}

TEST(ParameterTable, DisplayTexts) {
  auto plug = MakeTestPlug();
  // Each case is a parameter, a raw value and the text it must display. Channel Count shows value
  // + 1 (7 → "8"). The noise gate and moderator attenuation show "-INF" at their minimum. Pan
  // shows "L", "C" and "R" at -100, 0 and 100.
  struct Case {
    int idx;
    double value;
    const char* text;
  } cases[] = {
      {kChannelCount, 7, "8"},       {kChannelCount, 31, "32"},       {kChannelCount, 0, "1"},
      {kNoiseGate_db, -90, "-INF"},  {kNoiseGate_db, -89.9, "-89.9"}, {kModeratorAtt_db, -24, "-INF"},
      {kModeratorAtt_db, -12, "-12.0"}, {kPan_pct0, -100, "L"},       {kPan_pct0, 0, "C"},
      {kPan_pct31, 100, "R"},        {kPan_pct0, -50, "-50"},         {kPluginMode, 0, "Int. Mixer"},
      {kPluginMode, 1, "Ext. Mixer"}, {kPluginMode, 2, "Send CH 1"},  {kPluginMode, 33, "Send CH 32"},
      {kGroupNumber, 0, "1 - 8"},    {kGroupNumber, 3, "25 - 32"},    {kMixMode, 2, "Auto Bal."},
      {kMixMode, 3, "Prio"},         {kPreDelay_mode, 2, "Long"},     {kMute5, 1, "On"},
      {kBypass0, 0, "Off"},          {kGUIScale, 1.25, "1.25"},       {kAttack_pct, 0.3, "0.300"},
      {kOutStrength_db0, -144, "-144.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plug->GetParam(c.idx)->GetName());
    EXPECT_EQ(plug->GetParam(c.idx)->GetDisplay(c.value), c.text);
  }
}

TEST(ParameterTable, FixedGUIScaleLivesOutsideTheHostList) {
  auto plug = MakeTestPlug();
  // Extra parameters are numbered from 322, above the 309 host indices.
  EXPECT_EQ(plug->ExtraParamBase(), 322);
  const IParam* fixed = plug->GetExtraParam(0);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->GetName(), "Fixed GUI Scale");
  // The default choice is 2, which the table below maps to scale 1.0.
  EXPECT_EQ(fixed->Int(), 2);
  EXPECT_EQ(fixed->GetMax(), 10);
  EXPECT_EQ(fixed->GetDisplay(0), "50%");
  EXPECT_EQ(fixed->GetDisplay(10), "300%");
  // The fixed scale must never be exposed to the host under its name.
  for (int i = 0; i < plug->NParams(); ++i) EXPECT_NE(plug->GetParam(i)->GetName(), "Fixed GUI Scale");

  // Choices 0..10 map to 0.5 + 0.25 × choice, so 5 gives 1.75. Choices out of range (11, 1000)
  // fall back to 1.0.
  struct Case {
    unsigned choice;
    double scale;
  } cases[] = {{0, 0.5}, {1, 0.75}, {2, 1.0}, {5, 1.75}, {9, 2.75}, {10, 3.0}, {11, 1.0}, {1000, 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(plug->FixedGUIScaleFactor(c.choice), c.scale) << c.choice;
}

TEST(ParameterTable, NormalisationRoundsSteppedValuesAndClamps) {
  auto plug = MakeTestPlug();
  IParam* mode = plug->GetParam(kMixMode);
  // Mix Mode spans 0..3 with step 1, so 2 normalises to 2/3. The value 2.4 is rounded to 2 first,
  // and 9 clamps to 1.0.
  EXPECT_DOUBLE_EQ(mode->ToNormalized(2), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(mode->ToNormalized(2.4), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(mode->ToNormalized(9), 1.0);
  // 0.4 × 3 = 1.2 rounds to the step 1.
  EXPECT_DOUBLE_EQ(mode->FromNormalized(0.4), 1.0);
  // Set rounds as well, so 1.6 is stored as 2.
  mode->Set(1.6);
  EXPECT_EQ(mode->Value(), 2.0);
  IParam* gate = plug->GetParam(kNoiseGate_db);
  // The gate clamps to its -90..0 range, and -45 sits exactly halfway, giving 0.5.
  gate->Set(-200);
  EXPECT_EQ(gate->Value(), -90.0);
  gate->Set(12);
  EXPECT_EQ(gate->Value(), 0.0);
  EXPECT_DOUBLE_EQ(gate->ToNormalized(-45), 0.5);
}

}  // namespace
}  // namespace varnolt::test
