#pragma once
// What the engine is told by the plug-in: the values its parameters take, and a snapshot
// of them that the audio thread reads once per block.

namespace varnolt {

constexpr int kNumChannels = 32;

enum EPluginMode : int {
  kPluginModeIntMixer = 0,
  kPluginModeExtMixer = 1,
  kPluginModeSendCh1 = 2,  // "Send CH n" is kPluginModeSendCh1 + n - 1
  kPluginModeSendCh32 = 33,
  kNumPluginModes = 34
};

// The exchange slot of a send mode, 0 ... 31 (modes out of range are clamped).
inline constexpr int SendSlotOfMode(int mode) {
  return mode < kPluginModeSendCh1 ? 0 : mode > kPluginModeSendCh32 ? kPluginModeSendCh32 - kPluginModeSendCh1
                                                                    : mode - kPluginModeSendCh1;
}

enum EMixMode : int { kMixModeOff = 0, kMixModeAuto, kMixModeAutoBal, kMixModePrio };

enum EPreDelayMode : int { kPreDelayOff = 0, kPreDelayShort, kPreDelayLong };

// The pre-delay of a PreDelay mode, in samples at any rate (512 per step).
inline constexpr int PreDelaySamples(int mode) { return mode * 512; }

// Moderator attenuation: its lowest setting is shown as "-INF" and mutes the other channels
// while the moderator speaks; any value within one step of it counts as that setting.
inline constexpr double kModeratorAttInfDb = -24.0;
inline constexpr double kModeratorAttStepDb = 0.1;
inline constexpr bool ModeratorAttMutes(double db) { return db < kModeratorAttInfDb + kModeratorAttStepDb; }

// One channel's settings.
struct ChannelSettings {
  int mono = 0;
  double preGainDb = 0.0;
  int bypass = 0;
  double weightDb = 0.0;
  int mute = 0;
  int solo = 0;
  double panPct = 0.0;
};

// The settings one block runs with, copied from the plug-in's parameter mirrors at the
// block's start, so the whole block sees one consistent set. Times in seconds. The values
// below are the defaults; the parameters that feed the settings take theirs from here.
struct EngineSettings {
  int pluginMode = kPluginModeIntMixer;
  int preFilterActive = 1;
  int preDelayMode = kPreDelayOff;
  double noiseGateDb = -90.0;
  int mixMode = kMixModeAutoBal;
  double moderatorAttDb = -12.0;
  double attack = 0.3, hold = 0.0, release = 0.3;
  double balanceStrength = 0.0;
  int channelCount = 7;  // active channels minus one
  int writeAutomation = 0;
  double mainVolumeDb = 0.0;
  int propagateSenderGain = 0;
  int multiChannelOutput = 0;
  int dawSync = 1;
  int reverseMixing = 0;
  int moderatorChannel = 0;  // 0 none, else the 1-based moderator channel
  bool transportRunning = false;
  ChannelSettings channels[kNumChannels];
};

}  // namespace varnolt
