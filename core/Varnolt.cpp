#include "core/Varnolt.h"

#include <cctype>

namespace varnolt {

iplug::Config PluginConfig(const FormatTraits& format) {
  iplug::Config c;
  c.nParams = kNumParams;
  c.nPresets = 1;
  c.channelIOStr = format.channelIO;
  c.pluginName = "Varnolt";
  c.productName = "Varnolt";
  c.mfrName = "Keldrith";
  c.vendorVersion = VARNOLT_VERSION;  // 0xMMMMmmpp, from the CMake project
  c.uniqueID = iplug::FourCC("Kd54");
  c.mfrID = iplug::FourCC("KLDR");
  c.latency = 0;
  c.plugDoesChunks = true;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = 875;
  c.plugHeight = 580;
  c.plugMinWidth = 437;
  c.plugMaxWidth = 1750;
  c.plugMinHeight = 290;
  c.plugMaxHeight = 1160;
  c.plugHostResize = false;
  c.bundleID = "";
  return c;
}

// Constructor thread (any host thread, serialised by MakePlug).
Varnolt::Varnolt(const FormatTraits& format)
    : iplug::IPlugFormatBase(PluginConfig(format), format.api), mFormat(format) {
  mPlug = this;
  InitPaths(mFormat.dataFolder);

  mPresetStore.mFactoryInOwnList = true;
  mPresetStore.mKeyTable = gXMLParamKeys;
  mKeyTable = gXMLParamKeys;
  mUseKeyTable = true;
  mNameAliases = gPluginNameAliases;
  mUseNameAliases = true;

  if (ReadIniInt("GUI", "HasUI", 1) == 0) SetHasUI(false);

  mEngine.Prepare(GetSampleRate(), GetBlockSize());
  mPreDelayLatency = GetLatency();
  mShowAboutRequest = false;
  mUpdateCheckRequest = false;
  mMeterUpdatePending = false;
  mAutomationWritePending = false;

  InitDefaults();
  ResetDsp();
  InitParams();  // ends by building the factory presets
  LoadDefaultPresetXML(*this, mPresetPath, false, false, nullptr);

  mGUIScale = GetParam(kGUIScale)->Value();
  InstallEditorFunctions();
}

Varnolt::~Varnolt() = default;

void Varnolt::InitDefaults() {
  mPluginMode = kPluginModeIntMixer;
  mPreFilterActive = 1;
  mPreDelayMode = kPreDelayOff;
  mNoiseGateDb = -90.0;
  mMixMode = kMixModeAutoBal;
  mModeratorAttDb = -12.0;
  mAttack = 0.3;
  mHold = 0.0;
  mRelease = 0.3;
  mBalanceStrength = 0.0;
  mChannelCount = 7;
  mGroupNumber = 0;
  mModeratorChannel = 0;
  mWriteAutomation = 0;
  mMainVolumeDb = 0.0;
  mPropagateSenderGain = 0;
  mMultiChannelOutput = 0;
  for (ChannelRecord& ch : mChannels) {
    ch.mInputPresent = 0;
    ch.mMono = 0;
    ch.mPreGainDb = 0.0;
    ch.mBypass = 0;
    ch.mModMode = 0;
    ch.mWeightDb = 0.0;
    ch.mMute = 0;
    ch.mSolo = 0;
    ch.mPanPct = 0.0;
  }
}

bool StartsWith(const char* text, const char* prefix, bool ignoreCase) {
  if (!text || !*text) return false;
  if (!prefix) return true;
  for (; *prefix; ++text, ++prefix) {
    if (!*text) return false;
    unsigned char a = static_cast<unsigned char>(*text), b = static_cast<unsigned char>(*prefix);
    if (ignoreCase) {
      a = static_cast<unsigned char>(std::tolower(a));
      b = static_cast<unsigned char>(std::tolower(b));
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace varnolt
