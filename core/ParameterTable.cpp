/*
 * Holds the data behind every host parameter: display-text tables, the global rows and the eight
 * per-channel rows, plus a lookup and an initialiser that turns a row into an IParam. Defaults
 * come from default-constructed EngineSettings and ChannelSettings, so a mirror and its engine
 * setting start at the same value. Each row names one mirror through a member pointer, and the
 * other slot holds a null member pointer. The row arrays and generated text arrays are
 * function-local statics, built once and returned as spans over that static storage.
 */
#include "core/ParameterTable.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/Varnolt.h"

namespace varnolt {

using iplug::IParam;

namespace {

// Switch texts: 0 shows Off and 1 shows On; every Off/On row shares them.
constexpr DisplayText kOffOn[] = {{0, "Off"}, {1, "On"}};
constexpr DisplayText kGroupTexts[] = {{0, "1 - 8"}, {1, "9 - 16"}, {2, "17 - 24"}, {3, "25 - 32"}};
constexpr DisplayText kPreDelayTexts[] = {{kPreDelayOff, "Off"}, {kPreDelayShort, "Short"}, {kPreDelayLong, "Long"}};
// Labels only the bottom of the NoiseGate range (its min, -90) as -INF; every other value shows as
// a number.
constexpr DisplayText kGateTexts[] = {{-90.0, "-INF"}};
constexpr DisplayText kMixModeTexts[] = {
    {kMixModeOff, "Off"}, {kMixModeAuto, "Auto"}, {kMixModeAutoBal, "Auto Bal."}, {kMixModePrio, "Prio"}};
constexpr DisplayText kModeratorAttTexts[] = {{kModeratorAttInfDb, "-INF"}};
// Pan shows letters only at its ends and centre: -100 L, 0 C, 100 R.
constexpr DisplayText kPanTexts[] = {{-100.0, "L"}, {0.0, "C"}, {100.0, "R"}};

// "Int. Mixer", "Ext. Mixer", "Send CH 1" to "Send CH 32".
std::span<const DisplayText> PluginModeTexts() {
  // DisplayText keeps only a pointer, so the generated names need static storage beside the array;
  // 16 bytes hold the longest, "Send CH 32", plus its terminator.
  static char names[kNumChannels][16];
  // Filled once by the lambda on the first call; index and value agree, so send channel 3 sits at
  // kPluginModeSendCh1 + 2 with that same value.
  static const std::array<DisplayText, kNumPluginModes> texts = [] {
    std::array<DisplayText, kNumPluginModes> t{};
    t[kPluginModeIntMixer] = {kPluginModeIntMixer, "Int. Mixer"};
    t[kPluginModeExtMixer] = {kPluginModeExtMixer, "Ext. Mixer"};
    for (int n = 1; n <= kNumChannels; ++n) {
      std::snprintf(names[n - 1], sizeof names[n - 1], "Send CH %d", n);
      t[kPluginModeSendCh1 + n - 1] = {double(kPluginModeSendCh1 + n - 1), names[n - 1]};
    }
    return t;
  }();
  return texts;
}

// "1" to "32" for the values 0 to 31.
std::span<const DisplayText> ChannelCountTexts() {
  // Values are zero-based but shown one-based: value 0 shows "1" and value 31 shows "32"; 8 bytes
  // hold two digits and the terminator.
  static char names[kNumChannels][8];
  static const std::array<DisplayText, kNumChannels> texts = [] {
    std::array<DisplayText, kNumChannels> t{};
    for (int v = 0; v < kNumChannels; ++v) {
      std::snprintf(names[v], sizeof names[v], "%d", v + 1);
      t[v] = {double(v), names[v]};
    }
    return t;
  }();
  return texts;
}

using K = ParamKind;
// The engine's settings start at the defaults of the parameters that feed them.
constexpr EngineSettings kEngine{};
// Their fields supply the rows' defaults, e.g. kEngine.mixMode for Mix Mode and kChannel.mute for
// each Mute switch.
constexpr ChannelSettings kChannel{};
// Given to GUI Scale, Toggle Tooltips and Online Update Check, so the host cannot automate them.
constexpr int kNoAuto = IParam::kFlagCannotAutomate;
// These null member pointers fill a row's unused mirror slot; InitDefaults tests each slot and
// skips a null one.
constexpr iplug::Relaxed<int> Varnolt::*kNoInt = nullptr;
constexpr iplug::Relaxed<double> Varnolt::*kNoDouble = nullptr;

}  // namespace

std::span<const GlobalParamRow> GlobalParamRows() {
  // In id order: 0 to 16, then 305 to 308. Enum and switch rows carry min 0, max the last value
  // and step 1, but only max reaches InitEnum. GUI Scale, Toggle Tooltips, Group Number and Online
  // Update Check use fixed defaults instead of EngineSettings fields.
  static const GlobalParamRow rows[] = {
      {kGUIScale, "GUI Scale", K::kDouble, 0.5, 3.0, 0.01, 1.0, "", "GUI", kNoAuto, {}, kNoInt, &Varnolt::mGUIScale,
       kEffectGUIScale},
      {kToggleTooltips, "Toggle Tooltips", K::kSwitch, 0, 1, 1, 1, "", "GUI", kNoAuto, kOffOn, &Varnolt::mTooltips,
       kNoDouble, kEffectTooltips},
      {kPluginMode, "Plugin Mode", K::kEnum, 0, kNumPluginModes - 1, 1, kEngine.pluginMode, "", "Processing", 0,
       PluginModeTexts(), &Varnolt::mPluginMode, kNoDouble, kEffectVisibility},
      {kChannelCount, "Channel Count", K::kEnum, 0, kNumChannels - 1, 1, kEngine.channelCount, "", "Processing", 0, ChannelCountTexts(),
       &Varnolt::mChannelCount, kNoDouble, kEffectNone},
      {kGroupNumber, "Group Number", K::kEnum, 0, 3, 1, 0, "", "GUI", 0, kGroupTexts, &Varnolt::mGroupNumber,
       kNoDouble, kEffectVisibility},
      {kPreFilterActive, "Speech PreFilter Off/On", K::kSwitch, 0, 1, 1, kEngine.preFilterActive, "", "Processing", 0, kOffOn,
       &Varnolt::mPreFilterActive, kNoDouble, kEffectNone},
      {kPreDelay_mode, "PreDelay", K::kEnum, 0, 2, 1, kEngine.preDelayMode, "", "Processing", 0, kPreDelayTexts,
       &Varnolt::mPreDelayMode, kNoDouble, kEffectTimeConstants},
      {kNoiseGate_db, "NoiseGate", K::kDouble, -90.0, 0.0, 0.1, kEngine.noiseGateDb, "dBFS", "Processing", 0, kGateTexts, kNoInt,
       &Varnolt::mNoiseGateDb, kEffectTimeConstants},
      {kMixMode, "Mix Mode", K::kEnum, 0, 3, 1, kEngine.mixMode, "", "Processing", 0, kMixModeTexts,
       &Varnolt::mMixMode, kNoDouble, kEffectNone},
      {kModeratorAtt_db, "Mod. Attn.", K::kDouble, kModeratorAttInfDb, 0.0, kModeratorAttStepDb, kEngine.moderatorAttDb, "dB",
       "Processing", 0, kModeratorAttTexts, kNoInt, &Varnolt::mModeratorAttDb, kEffectNone},
      {kAttack_pct, "Attack", K::kDouble, 0.0, 3.0, 0.001, kEngine.attack, "s", "Processing", 0, {}, kNoInt, &Varnolt::mAttack,
       kEffectTimeConstants},
      {kHold_pct, "Hold", K::kDouble, 0.0, 3.0, 0.001, kEngine.hold, "s", "Processing", 0, {}, kNoInt, &Varnolt::mHold,
       kEffectTimeConstants},
      {kRelease_pct, "Release", K::kDouble, 0.0, 3.0, 0.001, kEngine.release, "s", "Processing", 0, {}, kNoInt,
       &Varnolt::mRelease, kEffectTimeConstants},
      {kBalanceStrength, "Strength", K::kDouble, -1.0, 1.0, 0.1, kEngine.balanceStrength, "", "Processing", 0, {}, kNoInt,
       &Varnolt::mBalanceStrength, kEffectNone},
      {kWriteAutomation, "Write Automation Off/On", K::kSwitch, 0, 1, 1, kEngine.writeAutomation, "", "Automation", 0, kOffOn,
       &Varnolt::mWriteAutomation, kNoDouble, kEffectWriteGestures},
      {kMainVolume_db, "Main Volume", K::kDouble, -24.0, 24.0, 0.1, kEngine.mainVolumeDb, "dB", "Processing", 0, {}, kNoInt,
       &Varnolt::mMainVolumeDb, kEffectNone},
      {kMultiChannelOutput, "Multi Channel Output Off/On", K::kSwitch, 0, 1, 1, kEngine.multiChannelOutput, "", "Processing", 0, kOffOn,
       &Varnolt::mMultiChannelOutput, kNoDouble, kEffectNone},
      {kOnlineUpdateCheck, "Online Update Check", K::kSwitch, 0, 1, 1, 1, "", "GUI", kNoAuto, kOffOn,
       &Varnolt::mOnlineUpdateCheck, kNoDouble, kEffectNone},
      {kPropagateSenderGain, "Propagate sender gain Off/On", K::kSwitch, 0, 1, 1, kEngine.propagateSenderGain, "", "Processing", 0, kOffOn,
       &Varnolt::mPropagateSenderGain, kNoDouble, kEffectNone},
      {kEnableDAWSync, "Enable DAW Sync Off/On", K::kSwitch, 0, 1, 1, kEngine.dawSync, "", "Processing", 0, kOffOn,
       &Varnolt::mDAWSync, kNoDouble, kEffectNone},
      {kReverseMixing, "Reverse Mixing Off/On", K::kSwitch, 0, 1, 1, kEngine.reverseMixing, "", "Processing", 0, kOffOn,
       &Varnolt::mReverseMixing, kNoDouble, kEffectVisibility},
  };
  // A span over the static array, so the pointers FindGlobalParamRow returns stay valid.
  return rows;
}

std::span<const ChannelParamRow> ChannelParamRows() {
  using CR = ChannelRecord;
  // Member pointers into ChannelRecord, because channel mirrors live in each entry of mChannels
  // rather than in Varnolt.
  constexpr iplug::Relaxed<int> CR::*noInt = nullptr;
  constexpr iplug::Relaxed<double> CR::*noDouble = nullptr;
  // Indexed by EChannelParam offset. Mod. and Solo carry kFlagMeta and kEffectExclusive, since
  // turning one channel's switch on turns the same switch off elsewhere. Mod. takes a fixed
  // default of 0 instead of a ChannelSettings field.
  static const ChannelParamRow rows[] = {
      {kChModMode, "Mod. Ch%d", K::kSwitch, 0, 1, 1, 0, "", IParam::kFlagMeta, kOffOn, &CR::mModMode, noDouble,
       kEffectExclusive},
      {kChMono, "Mono Ch%d", K::kSwitch, 0, 1, 1, kChannel.mono, "", 0, kOffOn, &CR::mMono, noDouble, kEffectNone},
      {kChMute, "Mute Ch%d", K::kSwitch, 0, 1, 1, kChannel.mute, "", 0, kOffOn, &CR::mMute, noDouble, kEffectNone},
      {kChSolo, "Solo Ch%d", K::kSwitch, 0, 1, 1, kChannel.solo, "", IParam::kFlagMeta, kOffOn, &CR::mSolo, noDouble,
       kEffectExclusive},
      {kChPreGain, "PreGain Ch%d", K::kDouble, -24.0, 24.0, 0.1, kChannel.preGainDb, "dB", 0, {}, noInt, &CR::mPreGainDb,
       kEffectNone},
      {kChPan, "Pan Ch%d", K::kDouble, -100.0, 100.0, 1.0, kChannel.panPct, "%", 0, kPanTexts, noInt, &CR::mPanPct, kEffectNone},
      {kChBypass, "Bypass Ch%d", K::kSwitch, 0, 1, 1, kChannel.bypass, "", 0, kOffOn, &CR::mBypass, noDouble, kEffectNone},
      {kChWeight, "Weight Ch%d", K::kDouble, -24.0, 24.0, 0.1, kChannel.weightDb, "dB", 0, {}, noInt, &CR::mWeightDb, kEffectNone},
  };
  return rows;
}

// Linear scan of the 21 rows: channel ids 17 to 272, output strengths 273 to 304, command ids and
// unknown ids all give null.
const GlobalParamRow* FindGlobalParamRow(int id) {
  for (const GlobalParamRow& row : GlobalParamRows())
    if (row.id == id) return &row;
  return nullptr;
}

// Name and group arrive as separate arguments so that channel callers can pass strings formatted
// per channel.
void InitParamFromRow(IParam& param, const char* name, ParamKind kind, double min, double max, double step,
                      double defaultValue, const char* label, int flags, const char* group,
                      std::span<const DisplayText> texts) {
  // Double rows use min, max and step. Enum and switch rows give InitEnum max + 1 values and drop
  // min and step; Mix Mode with max 3 gets four values, 0 to 3, and its default is cast to int.
  if (kind == ParamKind::kDouble)
    param.InitDouble(name, defaultValue, min, max, step, label, flags, group);
  else
    param.InitEnum(name, static_cast<int>(defaultValue), static_cast<int>(max) + 1, label, flags, group);
  // Texts are set after Init, on double parameters too, where they label single values such as
  // Pan's ends.
  for (const DisplayText& t : texts) param.SetDisplayText(t.value, t.text);
}

}  // namespace varnolt
