#include <cstdio>

#include "core/Varnolt.h"

namespace varnolt {

using iplug::IParam;

namespace {

void SetOffOnTexts(IParam* p) {
  p->SetDisplayText(0, "Off");
  p->SetDisplayText(1, "On");
}

void InitSwitch(IParam* p, const char* name, int defaultValue, const char* group, int flags = 0) {
  p->InitEnum(name, defaultValue, 2, "", flags, group);
  SetOffOnTexts(p);
}

}  // namespace

// Constructor only. Every default comes from the parameter's mirror.
void Varnolt::InitParams() {
  IParam* p = GetParam(kGUIScale);
  p->InitDouble("GUI Scale", mGUIScale, 0.5, 3.0, 0.01, "", IParam::kFlagCannotAutomate, "GUI");
  InitSwitch(GetParam(kToggleTooltips), "Toggle Tooltips", mTooltips, "GUI", IParam::kFlagCannotAutomate);
  InitSwitch(GetParam(kOnlineUpdateCheck), "Online Update Check", mOnlineUpdateCheck, "GUI",
             IParam::kFlagCannotAutomate);

  p = GetParam(kPluginMode);
  p->InitEnum("Plugin Mode", mPluginMode, kNumPluginModes, "", 0, "Processing");
  p->SetDisplayText(kPluginModeIntMixer, "Int. Mixer");
  p->SetDisplayText(kPluginModeExtMixer, "Ext. Mixer");
  for (int n = 1; n <= kNumChannels; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "Send CH %d", n);
    p->SetDisplayText(kPluginModeSendCh1 + n - 1, text);
  }

  p = GetParam(kChannelCount);
  p->InitEnum("Channel Count", mChannelCount, kNumChannels, "", 0, "Processing");
  for (int v = 0; v < kNumChannels; ++v) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", v + 1);
    p->SetDisplayText(v, text);
  }

  p = GetParam(kGroupNumber);
  p->InitEnum("Group Number", mGroupNumber, 4, "", 0, "GUI");
  p->SetDisplayText(0, "1 - 8");
  p->SetDisplayText(1, "9 - 16");
  p->SetDisplayText(2, "17 - 24");
  p->SetDisplayText(3, "25 - 32");

  InitSwitch(GetParam(kPreFilterActive), "Speech PreFilter Off/On", mPreFilterActive, "Processing");

  p = GetParam(kPreDelay_mode);
  p->InitEnum("PreDelay", mPreDelayMode, 3, "", 0, "Processing");
  p->SetDisplayText(kPreDelayOff, "Off");
  p->SetDisplayText(kPreDelayShort, "Short");
  p->SetDisplayText(kPreDelayLong, "Long");

  GetParam(kBalanceStrength)->InitDouble("Strength", mBalanceStrength, -1.0, 1.0, 0.1, "", 0, "Processing");

  p = GetParam(kNoiseGate_db);
  p->InitDouble("NoiseGate", mNoiseGateDb, -90.0, 0.0, 0.1, "dBFS", 0, "Processing");
  p->SetDisplayText(-90.0, "-INF");

  p = GetParam(kMixMode);
  p->InitEnum("Mix Mode", mMixMode, 4, "", 0, "Processing");
  p->SetDisplayText(kMixModeOff, "Off");
  p->SetDisplayText(kMixModeAuto, "Auto");
  p->SetDisplayText(kMixModeAutoBal, "Auto Bal.");
  p->SetDisplayText(kMixModePrio, "Prio");

  p = GetParam(kModeratorAtt_db);
  p->InitDouble("Mod. Attn.", mModeratorAttDb, kModeratorAttInfDb, 0.0, kModeratorAttStepDb, "dB", 0, "Processing");
  p->SetDisplayText(kModeratorAttInfDb, "-INF");

  GetParam(kAttack_pct)->InitDouble("Attack", mAttack, 0.0, 3.0, 0.001, "s", 0, "Processing");
  GetParam(kHold_pct)->InitDouble("Hold", mHold, 0.0, 3.0, 0.001, "s", 0, "Processing");
  GetParam(kRelease_pct)->InitDouble("Release", mRelease, 0.0, 3.0, 0.001, "s", 0, "Processing");
  InitSwitch(GetParam(kWriteAutomation), "Write Automation Off/On", mWriteAutomation, "Automation");
  InitSwitch(GetParam(kMultiChannelOutput), "Multi Channel Output Off/On", mMultiChannelOutput, "Processing");
  GetParam(kMainVolume_db)->InitDouble("Main Volume", mMainVolumeDb, -24.0, 24.0, 0.1, "dB", 0, "Processing");
  InitSwitch(GetParam(kPropagateSenderGain), "Propagate sender gain Off/On", mPropagateSenderGain, "Processing");
  InitSwitch(GetParam(kEnableDAWSync), "Enable DAW Sync Off/On", mDAWSync, "Processing");
  InitSwitch(GetParam(kReverseMixing), "Reverse Mixing Off/On", mReverseMixing, "Processing");

  for (int n = 0; n < kNumChannels; ++n) {
    const ChannelRecord& ch = mChannels[n];
    char group[32], name[64];
    std::snprintf(group, sizeof group, "Channel %d", n + 1);
    auto named = [&](const char* format) {
      std::snprintf(name, sizeof name, format, n + 1);
      return name;
    };
    InitSwitch(GetParam(ChannelParam(n, kChModMode)), named("Mod. Ch%d"), ch.mModMode, group, IParam::kFlagMeta);
    InitSwitch(GetParam(ChannelParam(n, kChMono)), named("Mono Ch%d"), ch.mMono, group);
    InitSwitch(GetParam(ChannelParam(n, kChMute)), named("Mute Ch%d"), ch.mMute, group);
    InitSwitch(GetParam(ChannelParam(n, kChSolo)), named("Solo Ch%d"), ch.mSolo, group, IParam::kFlagMeta);
    GetParam(ChannelParam(n, kChPreGain))->InitDouble(named("PreGain Ch%d"), ch.mPreGainDb, -24.0, 24.0, 0.1, "dB", 0, group);
    p = GetParam(ChannelParam(n, kChPan));
    p->InitDouble(named("Pan Ch%d"), ch.mPanPct, -100.0, 100.0, 1.0, "%", 0, group);
    p->SetDisplayText(-100.0, "L");
    p->SetDisplayText(0.0, "C");
    p->SetDisplayText(100.0, "R");
    InitSwitch(GetParam(ChannelParam(n, kChBypass)), named("Bypass Ch%d"), ch.mBypass, group);
    GetParam(ChannelParam(n, kChWeight))->InitDouble(named("Weight Ch%d"), ch.mWeightDb, -24.0, 24.0, 0.1, "dB", 0, group);
  }

  mOutStrengthParamIdx.clear();
  for (int j = kOutStrength_db0; j < kOutStrength_db0 + kNumChannels; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "OUT:Ch%02d Strength", j - kOutStrength_db0 + 1);
    GetParam(j)->InitDouble(name, -144.0, -144.0, 0.0, 0.1, "dB", 0, "Automation");
    mOutStrengthParamIdx.push_back(j);
  }

  MakeFactoryPresets();

  mExtraParamBase = kCmdFixedGUIScale;
  auto fixed = std::make_unique<IParam>();
  fixed->InitEnum("Fixed GUI Scale", 2, 11);
  static const char* const kScaleTexts[] = {"50%",  "75%",  "100%", "125%", "150%", "175%",
                                            "200%", "225%", "250%", "275%", "300%"};
  for (int c = 0; c < 11; ++c) fixed->SetDisplayText(c, kScaleTexts[c]);
  mExtraParams.push_back(std::move(fixed));
}

double Varnolt::FixedGUIScaleFactor(unsigned choice) const {
  const IParam* scale = GetParam(kGUIScale);
  if (choice == 0) return scale->GetMin();
  if (choice <= 9) return 0.75 + 0.25 * (choice - 1);
  if (choice == 10) return scale->GetMax();
  return scale->GetDefault();
}

}  // namespace varnolt
