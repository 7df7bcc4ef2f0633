#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/ChannelRecord.h"
#include "core/FormatTraits.h"
#include "platform/IPlugFormats.h"
#include "core/HostId.h"
#include "core/ParamIds.h"
#include "core/XMLParamKeyTable.h"
#include "engine/Engine.h"
#include "persistence/PluginPaths.h"
#include "persistence/PresetStore.h"
#include "persistence/XMLParameters.h"
#include "persistence/XMLPreset.h"
#include "platform/Lock.h"
#include "platform/Relaxed.h"

namespace iplug {
struct IColor;
}

namespace varnolt {

using iplug::EParamSource;
using iplug::Flag;
using iplug::Relaxed;

class Varnolt;
struct ChannelParamRow;

// The latency the instance wants the host to know.
class IExtPDCHandler {
 public:
  // Any thread: reports the latency (samples) unless the host is still unidentified.
  static void ApplyLatency(Varnolt& plug, int latency);
  Relaxed<int> mRequestedLatency{0};
};

// A message that waits for the editor to show it.
class ICMessageBox {
 public:
  std::string mMessageText;
  std::string mMessageCaption;
  Flag mMessagePending{false};
};

// The automatic mixer: one object is one instance in a host.
class Varnolt : public iplug::IPlugFormatBase,
                private EngineListener,
                private IMPlugPaths,
                private IExtPDCHandler,
                private IXMLPreset,
                public IXMLParameters,
                private ICMessageBox {
  friend class IExtPDCHandler;
  friend class IMPlugPaths;

 public:
  // format: the traits of the deliverable the instance lives in.
  explicit Varnolt(const FormatTraits& format);
  ~Varnolt() override;

  // --- Framework overrides
  // Any thread that changes parameters (host, audio thread in VST3, GUI); takes no lock.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override;
  void OnParamChangeUI(int paramIdx, EParamSource source) override;
  // Audio thread.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

  // --- Parameters
  void InitParams();
  double FixedGUIScaleFactor(unsigned choice) const;
  void SetIntParamAndInform(int paramIdx, int value);
  void SetDoubleParamAndInform(int paramIdx, double value, bool normalized);
  iplug::IParam* GetExtraParam(int idx) { return idx >= 0 && idx < int(mExtraParams.size()) ? mExtraParams[idx].get() : nullptr; }
  int ExtraParamBase() const { return mExtraParamBase; }

  // --- Persistence
  // Host threads, preset capture (any thread asking for the state); allocates, no lock.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  // Host threads, preset recall (GUI thread); allocates, no lock. Position after the block,
  // startPos when none starts there, -1 when it is damaged or its document is rejected.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  int CheckState(const iplug::IByteChunk& chunk, int startPos) const override;
  // Thread of a state load (host, GUI): the editor's controls, preset name and visibility
  // follow the loaded state. Never the audio thread; takes no lock.
  void OnRestoreState() override;
  bool WriteStateChunk(iplug::IByteChunk& chunk) const;
  int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos);
  using IXMLPreset::SavePresetXML;
  using IXMLPreset::SaveDefaultPresetXML;
  using IXMLPreset::_LoadPresetXML;
  using IXMLPreset::LoadDefaultPresetXML;
  using IXMLPreset::LoadPresetXML2ParamArray;
  using IXMLPreset::ReadPresetName;
  using IXMLPreset::CheckPluginName;
  using IXMLPreset::GetParamIdxByName;
  // Constructor thread: a new factory preset (or one into the given preset) from named values;
  // every other parameter at its default. The parameters themselves are not touched.
  iplug::IPreset* MakePresetFromNamedParams(const char* name, std::span<const NamedParam> params);
  void FillPresetFromNamedParams(iplug::IPreset& preset, const char* name, std::span<const NamedParam> params);
  // The first framework slot not yet initialised, or null.
  iplug::IPreset* FindUninitializedPreset();
  // GUI thread: fills a preset from a preset file (its stored name, its values, defaults for the rest).
  void MakePresetFromFile(iplug::IPreset* preset, const std::string& path, bool filter);
  void CopyPresetToSlot(const iplug::IPreset& source, int slot);
  // GUI thread (preset menu): recalls a stored preset through the framework's slot. Factory and
  // user presets restore only the key-table parameters; mInitPreset restores all of them.
  void RecallListPreset(const iplug::IPreset& preset);
  // GUI thread: rebuilds mUserPresets from the preset files of the data folder.
  void RescanUserPresets();
  // GUI thread (preset menu): reads user preset idx from its file and recalls it. A file that no
  // longer passes the checks changes nothing, and the editor says so.
  void RecallUserPreset(int idx);
  PresetStore mPresetStore;

  // --- Read access for the other subsystems and tests
  const ChannelRecord& Channel(int n) const { return mChannels[n]; }
  int RequestedLatency() const { return mRequestedLatency; }
  int PreDelayLatency() const { return mPreDelayLatency; }
  const std::string& DataPath() const { return mDataPath; }
  const std::string& PresetPath() const { return mPresetPath; }
  const std::vector<int>& OutStrengthParamIdx() const { return mOutStrengthParamIdx; }
  const FormatTraits& Format() const { return mFormat; }

 private:
  const FormatTraits mFormat;
  void InitDefaults();
  void InstallEditorFunctions();
  void ApplyChannelParam(int paramIdx, double value);
  void FollowExclusiveOwner(const ChannelParamRow& row, int channel, bool switchedOn);
  // Any thread: the Mod. and Solo switches in values (one per host parameter) as the changes
  // not yet dispatched will leave them.
  void SettleExclusiveSwitches(std::vector<double>& values) const;
  void ApplyGlobalParam(int paramIdx, double value);
  void RunCommand(int cmd);
  void SetGUIScaleFromCommand(double scale, bool markChanged);
  void UpdateRequestedLatency();
  // Hooks of the other subsystems called by the change dispatch and construction.
  void ResetDsp();
  void UpdateTimeConstants();
  void UpdateEditorTooltips();
  void MakeFactoryPresets();
  // Commands 313 to 316 and 319, which act on the open editor.
  void RunEditorCommand(int cmd);
  // The file the editor's preset menu chose in its last file prompt; empty while no editor.
  std::string PresetMenuFilePath() const;
  // GUI thread: a message about a preset file, shown by the next idle tick of the open editor.
  void TellAboutFile(const char* caption, const std::string& path, const std::string& what);
  // GUI thread: the message about a preset file that was refused and recalled nothing.
  void TellPresetNotLoaded(const std::string& path);

 public:
  // --- Parameter mirrors: written by OnParamChange only, read by the engine and the editor.
  // Their defaults are the parameter table's (InitDefaults).
  Relaxed<double> mGUIScale;
  Relaxed<int> mTooltips;
  Relaxed<int> mOnlineUpdateCheck;
  Relaxed<int> mPluginMode;
  Relaxed<int> mPreFilterActive;
  Relaxed<int> mPreDelayMode;
  Relaxed<double> mNoiseGateDb;
  Relaxed<int> mMixMode;
  Relaxed<double> mModeratorAttDb;
  Relaxed<double> mAttack;
  Relaxed<double> mHold;
  Relaxed<double> mRelease;
  Relaxed<double> mBalanceStrength;
  Relaxed<int> mChannelCount;
  Relaxed<int> mGroupNumber;
  Relaxed<int> mWriteAutomation;
  Relaxed<double> mMainVolumeDb;
  Relaxed<int> mPropagateSenderGain;
  Relaxed<int> mMultiChannelOutput;
  Relaxed<int> mDAWSync;
  Relaxed<int> mReverseMixing;

  // --- Derived control state
  Relaxed<int> mModeratorChannel{0};  // 0 none, else the 1-based moderator channel
  // Who has Mod. [0] and Solo [1] on: the low byte the 1-based channel (0 none), the bits above
  // a count of owner changes, so a pass can tell that a newer owner overtook it.
  static constexpr uint32_t kOwnerMask = 0xFF;
  static constexpr uint32_t NextOwnerWord(uint32_t word, uint32_t channel) {
    return ((word & ~kOwnerMask) + (kOwnerMask + 1)) | channel;
  }
  std::atomic<uint32_t> mExclusiveOwner[2] = {0, 0};
  // The steps of a Mod. or Solo change, in order. Tests pause a change at a step to run another
  // one in between; value is the switch's new value (1 on, 0 off). Null outside tests.
  enum class ExclusiveStep { kValueRead, kOwnerDecided, kPassWritten };
  static inline void (*sExclusiveStepHook)(ExclusiveStep step, int value) = nullptr;
  Relaxed<int> mPreDelayLatency{0};
  std::vector<int> mOutStrengthParamIdx;
  std::vector<std::unique_ptr<iplug::IParam>> mExtraParams;  // "Fixed GUI Scale"
  int mExtraParamBase = -1;

  // --- Request flags (one setting side, one clearing side each)
  Flag mShowAboutRequest, mUpdateCheckRequest, mGUIScaleChanged;
  Flag mEditorOpen, mLayoutDone;

  // --- Engine (engine/): the audio-thread state, under the names the rest of the plug-in uses.
  Engine mEngine{this};
  Flag& mMeterUpdatePending = mEngine.mMeterUpdatePending;
  Flag& mAutomationWritePending = mEngine.mAutomationWritePending;
  Flag& mResyncRequest = mEngine.mResyncRequest;
  iplug::CriticalSection& mResetLock = mEngine.mResetLock;
  Relaxed<int>& mMaxQueueDepth = mEngine.mMaxQueueDepth;
  Relaxed<int>& mExchangeRefused = mEngine.mExchangeRefused;
  double& mSenderAttack = mEngine.mSenderAttack;
  double& mSenderHold = mEngine.mSenderHold;
  double& mSenderRelease = mEngine.mSenderRelease;
  ChannelRecord mChannels[kNumChannels];
  LevelDetector (&mInputDetectors)[kNumChannels] = mEngine.mInputDetectors;
  LevelDetector (&mOutputDetectors)[kNumChannels] = mEngine.mOutputDetectors;
  LevelDetector& mSendInDetector = mEngine.mSendInDetector;
  LevelDetector& mSendOutDetector = mEngine.mSendOutDetector;
  LevelDetector& mMainDetectorL = mEngine.mMainDetectorL;
  LevelDetector& mMainDetectorR = mEngine.mMainDetectorR;
  EnvelopeFollower (&mGainSmoothers)[kNumChannels] = mEngine.mGainSmoothers;
  EnvelopeFollower (&mMuteSoloSmoothers)[kNumChannels] = mEngine.mMuteSoloSmoothers;
  DelayLine (&mPreDelayL)[kNumChannels] = mEngine.mPreDelayL;
  DelayLine (&mPreDelayR)[kNumChannels] = mEngine.mPreDelayR;
  OnePoleSmoother& mSendGainSmoother = mEngine.mSendGainSmoother;
  SampleTimer& mMeterTimer = mEngine.mMeterTimer;
  SampleTimer& mAutomationTimer = mEngine.mAutomationTimer;

  // Host reset thread: prepares the engine for a new rate or block size; takes mResetLock.
  void OnReset() override;
  // Host thread: processing switched on or off; nothing to do.
  void OnActivate(bool active) override;
  // The latency the pre-delay asks for (0 with Reverse Mixing).
  int LatencyFromPreDelay() const;
  // The host takes a new latency within the change call.
  bool TakesLatencyAtOnce() const;
  // Audio thread (automation ticks) or GUI thread (OnIdle): publishes the smoothed
  // gains of the active channels as the output-strength parameters.
  void WriteGainAutomation();
  // Any thread: the engine's settings as the parameter mirrors hold them now.
  EngineSettings Settings() const;

 private:
  // Audio thread, from the engine: Write Automation's tick.
  void OnAutomationTick() override { WriteGainAutomation(); }

 public:
  // --- Editor control indices (written by the layout)
  int mSendBackgroundIdx = -1, mBackgroundIdx = -1, mPresetMenuIdx = -1, mGroupOverlayIdx = -1;
  int mMainMeterIdxL = -1, mMainPeakIdxL = -1, mMainMeterIdxR = -1, mMainPeakIdxR = -1, mUpdateIconIdx = -1;
  int mMixerNoticeIdx = -1, mSenderNoticeIdx = -1;
  std::string mShownPresetName;  // GUI thread: the name the preset field last showed

  // --- Editor life cycle and idle work (editor/)
  // GUI thread: the graphics of a new editor window, at the stored GUI scale.
  iplug::IGraphics* MakeGraphicsLambda();
  // GUI thread: builds the controls once the window's drawing context exists, and after resizes.
  void LayoutLambda(iplug::IGraphics* ui);
  // GUI thread, after the layout: every control shows its parameter; the editor counts as open.
  void OnUIOpen() override;
  // GUI thread, before the graphics and its controls go.
  void OnUIClose() override;
  // GUI thread, every 20 ms for the instance's whole life: hands the latency and pending gain
  // automation to the host; with the editor open also the GUI scale, the update check, the
  // About box, the version-check page, the update icon, a pending message and the meters.
  void OnIdle() override;

  // --- Editor: meters and visibility (editor/)
  // "#rrggbb" and an alpha as a colour.
  static iplug::IColor ColorFromHex(const char* text, int alpha);
  // value limited to lo ... hi, as 0 ... 1.
  static double NormalizeRange(double value, double lo, double hi);
  // GUI thread: sets the control's value and redraws it, unless it already holds that value.
  void SetControlValueByIndex(int controlIndex, double value);
  // GUI thread (OnIdle, editor open): meters, priority LEDs and overlays from the engine's state.
  void UpdateMeters();
  // GUI thread (OnIdle, editor open): the notice of an Ext. Mixer or sender that another
  // instance keeps out of the exchange, shown while the engine reports it.
  void UpdateExchangeNotice();
  // GUI thread (OnIdle, editor open): the preset field follows its name, which a state load or
  // the host renames without any parameter changing.
  void UpdatePresetField();
  // Any thread: shows the controls of the plug-in mode and channel group. Off the GUI thread
  // it only leaves a request for ServePendingVisibility.
  void UpdateGUIVisibility();
  // GUI thread (OnIdle): carries out a visibility update that another thread asked for.
  void ServePendingVisibility();
  // The thread that laid out the editor last: the one that may touch its controls.
  std::atomic<std::thread::id> mEditorThread{};
  Flag mVisibilityPending{false};

 private:
  void ApplyGUIVisibility();
  bool ChannelHasInput(int channel, int activeChannels) const;
};

// The name command 314 gives a preset saved at path: the file name up to its last dot
// (a dot in first place does not count), at most 259 bytes.
std::string PresetNameFromPath(const std::string& path);

// The configuration every instance of the given deliverable is made with: the plug-in's
// identity (name, vendor, IDs; the version is the build's project version) in one place.
iplug::Config PluginConfig(const FormatTraits& format);

// Creates one instance of this library's deliverable (core/Flavour.cpp) under the library's
// lock; null when no object could be allocated.
Varnolt* MakePlug(const iplug::InstanceInfo& info);

// True when text begins with prefix (byte by byte, optionally lower-cased); an empty text matches nothing.
bool StartsWith(const char* text, const char* prefix, bool ignoreCase);

}  // namespace varnolt
