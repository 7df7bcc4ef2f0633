/*
 * Fixes the numbering of every host parameter. Seventeen global ids run from 0, then each channel
 * has an eight-id block from 17, then the output strengths run from 273 and four more globals from
 * 305, with kNumParams last. ChannelParam and EChannelParam produce the same ids by arithmetic as
 * the macro-built names, so code can walk channels by offset. Command ids start above the
 * parameter range.
 */
#pragma once
// Host parameter indices, command ids and the enumerations their values take.
#include "engine/EngineSettings.h"  // the channel count and the modes the engine runs in

namespace varnolt {

// The macro gives kModMode0 this value explicitly, so it must stay one past kMultiChannelOutput
// (16); a global inserted before it would take the same id as kModMode0.
constexpr int kChannelParamBase = 17;   // first parameter of channel 0
constexpr int kChannelParamStride = 8;  // parameters per channel

// Each expansion pins kModMode n to 17 + 8n and lets the seven names after it count on, so their
// order must match EChannelParam; n = 2 gives kModMode2 = 33 through kWeight2 = 40.
#define VARNOLT_CHANNEL_PARAMS(n)                                                              \
  kModMode##n = kChannelParamBase + kChannelParamStride * n, kMono##n, kMute##n, kSolo##n,     \
  kPreGain_db##n, kPan_pct##n, kBypass##n, kWeight##n

enum EParams : int {
  kGUIScale = 0,
  kToggleTooltips,
  kPluginMode,
  kChannelCount,
  kGroupNumber,
  kPreFilterActive,
  kPreDelay_mode,
  kNoiseGate_db,
  kMixMode,
  kModeratorAtt_db,
  kAttack_pct,
  kHold_pct,
  kRelease_pct,
  kBalanceStrength,
  kWriteAutomation,
  kMainVolume_db,
  kMultiChannelOutput,
  VARNOLT_CHANNEL_PARAMS(0), VARNOLT_CHANNEL_PARAMS(1), VARNOLT_CHANNEL_PARAMS(2),
  VARNOLT_CHANNEL_PARAMS(3), VARNOLT_CHANNEL_PARAMS(4), VARNOLT_CHANNEL_PARAMS(5),
  VARNOLT_CHANNEL_PARAMS(6), VARNOLT_CHANNEL_PARAMS(7), VARNOLT_CHANNEL_PARAMS(8),
  VARNOLT_CHANNEL_PARAMS(9), VARNOLT_CHANNEL_PARAMS(10), VARNOLT_CHANNEL_PARAMS(11),
  VARNOLT_CHANNEL_PARAMS(12), VARNOLT_CHANNEL_PARAMS(13), VARNOLT_CHANNEL_PARAMS(14),
  VARNOLT_CHANNEL_PARAMS(15), VARNOLT_CHANNEL_PARAMS(16), VARNOLT_CHANNEL_PARAMS(17),
  VARNOLT_CHANNEL_PARAMS(18), VARNOLT_CHANNEL_PARAMS(19), VARNOLT_CHANNEL_PARAMS(20),
  VARNOLT_CHANNEL_PARAMS(21), VARNOLT_CHANNEL_PARAMS(22), VARNOLT_CHANNEL_PARAMS(23),
  VARNOLT_CHANNEL_PARAMS(24), VARNOLT_CHANNEL_PARAMS(25), VARNOLT_CHANNEL_PARAMS(26),
  VARNOLT_CHANNEL_PARAMS(27), VARNOLT_CHANNEL_PARAMS(28), VARNOLT_CHANNEL_PARAMS(29),
  VARNOLT_CHANNEL_PARAMS(30), VARNOLT_CHANNEL_PARAMS(31),
  // Set explicitly to one past kWeight31 (272); the 32 strengths take 273 to 304.
  kOutStrength_db0 = 273,  // channel n's output strength is kOutStrength_db0 + n
  kOutStrength_db1, kOutStrength_db2, kOutStrength_db3, kOutStrength_db4, kOutStrength_db5, kOutStrength_db6, kOutStrength_db7, kOutStrength_db8, kOutStrength_db9, kOutStrength_db10, kOutStrength_db11, kOutStrength_db12, kOutStrength_db13, kOutStrength_db14, kOutStrength_db15, kOutStrength_db16, kOutStrength_db17, kOutStrength_db18, kOutStrength_db19, kOutStrength_db20, kOutStrength_db21, kOutStrength_db22, kOutStrength_db23, kOutStrength_db24, kOutStrength_db25, kOutStrength_db26, kOutStrength_db27, kOutStrength_db28, kOutStrength_db29, kOutStrength_db30, kOutStrength_db31,
  // Explicit again, so the late globals follow the last output strength; their rows come last in
  // the global table.
  kOnlineUpdateCheck = 305,
  kPropagateSenderGain,
  kEnableDAWSync,
  kReverseMixing,
  kNumParams
};
#undef VARNOLT_CHANNEL_PARAMS

// Checks the arithmetic: 17 + 8 × 31 + 7 = 272, 273 + 31 = 304, and the four late globals end at
// 308.
static_assert(kWeight31 == 272 && kOutStrength_db31 == 304 && kNumParams == 309);

// Offsets of a channel's parameters inside its block of eight.
enum EChannelParam : int {
  kChModMode = 0, kChMono, kChMute, kChSolo, kChPreGain, kChPan, kChBypass, kChWeight
};

// Same id as the macro names: ChannelParam(2, kChSolo) = 17 + 16 + 3 = 36 = kSolo2.
constexpr int ChannelParam(int channel, EChannelParam which) {
  return kChannelParamBase + kChannelParamStride * channel + which;
}

// Ids above the parameter range that only the editor sends (source kUI).
enum ECommand : int {
  // All command ids lie above kNumParams (309), so none indexes a host parameter.
  kCmdAbout = 310,
  kCmdCheckUpdate = 311,
  kCmdResync = 312,
  kCmdLoadPreset = 313,
  kCmdSavePreset = 314,
  kCmdSaveDefaultPreset = 315,
  kCmdRescanUserPresets = 316,
  kCmdGUIScaleFromWindow = 319,
  kCmdResetGUIScale = 320,
  kCmdMinGUIScale = 321,
  // Also used by InitParams as the base of the extra parameter list kept outside the host's
  // parameters.
  kCmdFixedGUIScale = 322,
};

enum ECtrlTag : int { kCtrlTagResyncArea = 0, kCtrlTagPluginMenu = 1, kCtrlTagPresetMenu = 3 };

}  // namespace varnolt
