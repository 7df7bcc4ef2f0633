/*
 * Sets up one instance: the framework configuration, the constructor's ordered start-up, the
 * table-driven mirror defaults and a prefix test on C strings. The constructor sets the paths
 * first because the HasUI read and the default preset load rely on them. It builds the parameters
 * before that load fills them, and reads the GUI-scale mirror only afterwards.
 */
#include "core/Varnolt.h"

#include <cctype>

#include "core/ParameterTable.h"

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
  // The default size is 875 × 580; the limits are about half and double it.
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

  // Read after InitPaths; a 0 here removes the editor before any parameter exists.
  if (ReadIniInt("GUI", "HasUI", 1) == 0) SetHasUI(false);

  mEngine.Prepare(GetSampleRate(), GetBlockSize());
  mPreDelayLatency = GetLatency();
  mShowAboutRequest = false;
  mUpdateCheckRequest = false;
  mMeterUpdatePending = false;
  mAutomationWritePending = false;

  // Mirrors take their table defaults before ResetDsp and InitParams run.
  InitDefaults();
  ResetDsp();
  InitParams();  // ends by building the factory presets
  LoadDefaultPresetXML(*this, mPresetPath, false, false, nullptr);

  // Read after the default preset load, so the mirror takes the parameter's current value rather
  // than only its table default.
  mGUIScale = GetParam(kGUIScale)->Value();
  InstallEditorFunctions();
}

Varnolt::~Varnolt() = default;

// Every mirror at its parameter's default, from the parameter table.
void Varnolt::InitDefaults() {
  for (const GlobalParamRow& r : GlobalParamRows()) {
    // Each row sets exactly one of the two pointers. Enum defaults are stored as doubles and cast
    // back, e.g. Plugin Mode's kEngine.pluginMode.
    if (r.intMirror) this->*r.intMirror = static_cast<int>(r.defaultValue);
    if (r.doubleMirror) this->*r.doubleMirror = r.defaultValue;
  }
  mModeratorChannel = 0;
  for (ChannelRecord& ch : mChannels) {
    ch.mInputPresent = 0;
    for (const ChannelParamRow& r : ChannelParamRows()) {
      if (r.intMirror) ch.*r.intMirror = static_cast<int>(r.defaultValue);
      if (r.doubleMirror) ch.*r.doubleMirror = r.defaultValue;
    }
  }
}

bool StartsWith(const char* text, const char* prefix, bool ignoreCase) {
  // Null or empty text never matches, even an empty prefix; a null prefix matches any other text.
  if (!text || !*text) return false;
  if (!prefix) return true;
  for (; *prefix; ++text, ++prefix) {
    // The text ended before the prefix did, so it is too short to match.
    if (!*text) return false;
    // Both bytes are cast to unsigned char before tolower, whose behaviour is undefined for
    // negative values other than EOF; with ignoreCase, "varnolt" then matches the prefix "VAR".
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
