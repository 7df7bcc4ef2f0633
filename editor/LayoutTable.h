#pragma once
// Where every control of the editor sits, which bitmap it shows and what it is bound to.
// The layout attaches controls from these tables and the resource generator draws the
// backgrounds' labels from them, so pictures and controls cannot drift apart.
// Geometry is in unscaled pixels of the 875 x 580 editor area.
#include <cstddef>
#include <string>

#include "core/ChannelRecord.h"
#include "core/ParamIds.h"

namespace varnolt::layout {

constexpr int kEditorWidth = 875;
constexpr int kEditorHeight = 580;

// --- Bitmaps: stored at double resolution; sizes here are one unscaled frame.
struct BitmapSpec {
  const char* file;  // file name as the layout loads it
  int frames;
  bool sideBySide;   // frames left to right, else top to bottom
  int frameW, frameH;
};

namespace bmp {
constexpr BitmapSpec kBackground{"background.png", 1, false, 875, 580};
constexpr BitmapSpec kSendBackground{"background1.png", 1, false, 875, 580};
constexpr BitmapSpec kResize{"button_resize.png", 2, false, 16, 16};
constexpr BitmapSpec kPluginMode{"pluginmode.png", 34, false, 73, 18};
constexpr BitmapSpec kMixerMode{"mixermode.png", 4, false, 73, 18};
constexpr BitmapSpec kSpeech{"speech.png", 2, false, 39, 18};
constexpr BitmapSpec kChannelNr{"channelnr.png", 32, false, 46, 18};
constexpr BitmapSpec kGroup{"group0.png", 4, false, 72, 27};
constexpr BitmapSpec kPreDelay{"predelay.png", 3, false, 57, 18};
constexpr BitmapSpec kKnobUni{"KnobCntrl2.png", 101, false, 42, 42};
constexpr BitmapSpec kKnobBi{"KnobCntrl3.png", 101, false, 42, 42};
constexpr BitmapSpec kAutomation{"automation.png", 2, false, 26, 26};
constexpr BitmapSpec kMultiChannel{"multichannelbutton.png", 2, false, 26, 26};
constexpr BitmapSpec kGroupLabel{"groupnumber_ovl.png", 4, false, 709, 22};
constexpr BitmapSpec kPrevious{"button_previous.png", 2, false, 22, 22};
constexpr BitmapSpec kNext{"button_next.png", 2, false, 22, 22};
constexpr BitmapSpec kPluginMenu{"pluginmenu.png", 2, false, 22, 22};
constexpr BitmapSpec kUpdateIcon{"iconupdateavailable.png", 2, false, 12, 24};
constexpr BitmapSpec kMeter{"led_meter_0-60db.png", 61, true, 16, 180};
constexpr BitmapSpec kMeterPeak{"led_meter_0-60db_max.png", 61, true, 16, 180};
constexpr BitmapSpec kMeterMark{"led_meter_0-60db_set.png", 61, true, 16, 180};
constexpr BitmapSpec kModButton{"button_mod.png", 2, false, 42, 31};
constexpr BitmapSpec kMono{"button_mono.png", 2, false, 22, 22};
constexpr BitmapSpec kMute{"button_mute.png", 2, false, 22, 22};
constexpr BitmapSpec kSolo{"button_solo.png", 2, false, 22, 22};
constexpr BitmapSpec kBypass{"button_bypass.png", 2, false, 22, 22};
constexpr BitmapSpec kPrioLed{"led_small_prio.png", 101, false, 24, 24};
constexpr BitmapSpec kOverlay{"chactiveovl.png", 1, false, 92, 430};
}  // namespace bmp

constexpr const BitmapSpec* kAllBitmaps[] = {
    &bmp::kBackground, &bmp::kSendBackground, &bmp::kResize,     &bmp::kPluginMode,
    &bmp::kMixerMode,  &bmp::kSpeech,         &bmp::kChannelNr,  &bmp::kGroup,
    &bmp::kPreDelay,   &bmp::kKnobUni,        &bmp::kKnobBi,     &bmp::kAutomation,
    &bmp::kMultiChannel, &bmp::kGroupLabel,   &bmp::kPrevious,   &bmp::kNext,
    &bmp::kPluginMenu, &bmp::kUpdateIcon,     &bmp::kMeter,      &bmp::kMeterPeak,
    &bmp::kMeterMark,  &bmp::kModButton,      &bmp::kMono,       &bmp::kMute,
    &bmp::kSolo,       &bmp::kBypass,         &bmp::kPrioLed,    &bmp::kOverlay};

// --- Fonts: the id the layout loads, the file name it names, and the stored resource.
struct FontSpec {
  const char* id;
  const char* file;
  const char* resource;
};
constexpr FontSpec kFonts[] = {
    {"Roboto-Regular", "Roboto-Regular.ttf", "ROBOTO-REGULAR.TTF"},
    {"Verdana Normal", "verdana.ttf", "VERDANA.TTF"},
    {"Verdana Bold", "verdanab.ttf", "VERDANAB.TTF"},
};

// --- Controls outside the channel strips, in attach order (indices 38 to 55).
enum class Kind { Bitmap, Switch, Popup, Knob };

struct GlobalControl {
  Kind kind;
  int x, y;
  const BitmapSpec* bitmap;
  int param;           // -1: none
  bool wheel;          // selectors: the wheel steps the choice
  int valueWidth;      // knobs: digits of the value box
  const char* tooltip; // nullptr: none
  const char* label;   // caption drawn on the background, nullptr: none
};

constexpr GlobalControl kGlobalControls[] = {
    {Kind::Bitmap, 0, 0, &bmp::kBackground, -1, false, 0, nullptr, nullptr},
    {Kind::Bitmap, 0, 0, &bmp::kSendBackground, -1, false, 0, nullptr, nullptr},
    {Kind::Popup, 18, 33, &bmp::kPluginMode, kPluginMode, true, 0,
     "Internal mixer, external mixer, send 1-16", "PLUGIN MODE"},
    {Kind::Switch, 124, 86, &bmp::kSpeech, kPreFilterActive, false, 0,
     "Channel CCITT/ITU-T pre-filter, off/on", "SPEECH FILTER"},
    {Kind::Popup, 802, 182, &bmp::kChannelNr, kChannelCount, true, 0, "Max active channels", "CHANNELS"},
    {Kind::Popup, 790, 228, &bmp::kGroup, kGroupNumber, false, 0, "Display mix group 1-8/9-16", "SHOW GROUP"},
    {Kind::Popup, 115, 33, &bmp::kPreDelay, kPreDelay_mode, false, 0, "Mix predelay, off/on", "PREDELAY"},
    {Kind::Knob, 320, 61, &bmp::kKnobUni, kNoiseGate_db, false, 6, "Channel noise gate, dbFS", "NOISE GATE"},
    {Kind::Popup, 18, 80, &bmp::kMixerMode, kMixMode, false, 0,
     "Mix mode: off/auto/auto balanced/priority", "MIX MODE"},
    {Kind::Knob, 418, 61, &bmp::kKnobUni, kModeratorAtt_db, false, 6, "Moderator attenuation, dB", "MOD. ATTEN."},
    {Kind::Knob, 561, 61, &bmp::kKnobUni, kAttack_pct, false, 6, "Mix envelope attack time, s", "ATTACK"},
    {Kind::Knob, 660, 61, &bmp::kKnobUni, kHold_pct, false, 6, "Mix envelope hold time, s", "HOLD"},
    {Kind::Knob, 758, 61, &bmp::kKnobUni, kRelease_pct, false, 6, "Mix envelope release time, s", "RELEASE"},
    {Kind::Knob, 221, 61, &bmp::kKnobBi, kBalanceStrength, false, 4,
     "Mixing balance strength, weak/normal/strong", "STRENGTH"},
    {Kind::Switch, 796, 126, &bmp::kAutomation, kWriteAutomation, false, 0, "Toggle automation data, off/on", "AUTO"},
    {Kind::Switch, 828, 126, &bmp::kMultiChannel, kMultiChannelOutput, false, 0,
     "Toggle multichannel output, off/on", "MULTI"},
    {Kind::Knob, 803, 271, &bmp::kKnobBi, kMainVolume_db, false, 5, "Main volume, dB", "MAIN VOL."},
    {Kind::Bitmap, 67, 430, &bmp::kGroupLabel, -1, false, 0, nullptr, nullptr},
};
constexpr int kFirstGlobalIdx = 38;
constexpr int kNumGlobalControls = int(sizeof kGlobalControls / sizeof kGlobalControls[0]);

// Parameters without a visible control, in attach order (indices 0 to 37).
constexpr int kHiddenParamsHead[] = {kGUIScale, kToggleTooltips, kOnlineUpdateCheck,
                                     kPropagateSenderGain, kEnableDAWSync, kReverseMixing};
constexpr int kNumHiddenParamControls = 6 + kNumChannels;

// --- Main output meters (indices 56 to 59): two stacks of level and peak-hold layers.
constexpr int kMainMeterXL = 809, kMainMeterXR = 828, kMeterY = 355;
constexpr const char* kMainMeterTooltip = "Main output meter";

// --- Channel strips: channel c sits at x0 = kStripPitch * (c mod 8); 16 controls each.
constexpr int kStripPitch = 97;
constexpr int kFirstStripIdx = 60;
constexpr int kControlsPerStrip = 16;

struct StripControl {
  Kind kind;
  int dx, y;            // x relative to the strip's left edge
  const BitmapSpec* bitmap;
  int param;            // offset in the channel's parameter block (EChannelParam), -1: none
  int valueWidth;       // knobs
  const char* tooltip;  // nullptr: none
  int slot;             // position in mChannelCtrls, -1: none
  const char* label;    // caption drawn on the background, nullptr: none
};

constexpr StripControl kStripControls[kControlsPerStrip] = {
    {Kind::Switch, 14, 297, &bmp::kModButton, kChModMode, 0, "Channel moderator mode, off/on", -1, nullptr},
    {Kind::Switch, 67, 483, &bmp::kMono, kChMono, 0, "Channel mono signal, off/on", -1, nullptr},
    {Kind::Switch, 67, 355, &bmp::kMute, kChMute, 0, "Channel mute, off/on", -1, nullptr},
    {Kind::Switch, 67, 386, &bmp::kSolo, kChSolo, 0, "Channel solo, off/on", -1, nullptr},
    {Kind::Switch, 67, 513, &bmp::kBypass, kChBypass, 0, "Channel bypass, off/on", -1, nullptr},
    {Kind::Knob, 27, 127, &bmp::kKnobBi, kChPreGain, 6, "Channel pre gain, dB", -1, "PRE GAIN"},
    {Kind::Knob, 27, 183, &bmp::kKnobBi, kChWeight, 6, "Channel weight, dB", -1, "WEIGHT"},
    {Kind::Knob, 27, 237, &bmp::kKnobBi, kChPan, 5, "Channel pan position, L/C/R", -1, "PAN"},
    {Kind::Bitmap, 23, 355, &bmp::kMeter, -1, 0, nullptr, kChCtrlInMeter, nullptr},
    {Kind::Bitmap, 23, 355, &bmp::kMeterPeak, -1, 0, nullptr, kChCtrlInPeak, nullptr},
    {Kind::Bitmap, 23, 355, &bmp::kMeterMark, -1, 0, "Channel input meter", kChCtrlGateMark, "IN"},
    {Kind::Bitmap, 42, 355, &bmp::kMeter, -1, 0, nullptr, kChCtrlOutMeter, nullptr},
    {Kind::Bitmap, 42, 355, &bmp::kMeterPeak, -1, 0, nullptr, kChCtrlOutPeak, nullptr},
    {Kind::Bitmap, 42, 355, &bmp::kMeterMark, -1, 0, "Channel output meter", kChCtrlOutMark, "OUT"},
    {Kind::Bitmap, 64, 300, &bmp::kPrioLed, -1, 0, "Channel priority", kChCtrlPrioLed, "PRIO"},
    {Kind::Bitmap, 4, 117, &bmp::kOverlay, -1, 0, nullptr, kChCtrlOverlay, nullptr},
};

constexpr int StripX(int channel) { return kStripPitch * (channel % 8); }
constexpr int StripControlIdx(int channel, int k) { return kFirstStripIdx + kControlsPerStrip * channel + k; }

// --- Controls after the strips (indices 572 to 575).
struct Rect {
  int l, t, r, b;
};
constexpr Rect kPresetMenuBounds{351, 14, 577, 36};
constexpr Rect kPresetMenuRect{395, 14, 577, 36};
constexpr Rect kPresetTextRect{400, 14, 552, 36};
constexpr int kPresetPrevX = 351, kPresetNextX = 373, kPresetButtonY = 14;
constexpr int kPresetNameChars = 19;
constexpr Rect kResyncArea{216, 16, 328, 36};
constexpr int kPluginMenuX = 195, kPluginMenuY = 14;
constexpr int kUpdateIconX = 331, kUpdateIconY = 13;
constexpr int kPresetMenuIdx = 572, kResyncAreaIdx = 573, kPluginMenuIdx = 574, kUpdateIconIdx = 575;

// --- Notices of an instance that another one keeps out of the exchange between instances:
// a second "Ext. Mixer" (over the footer's legend, on the footer's colour) and a second
// sender on one channel (on the send page, under its explanation).
constexpr Rect kMixerNoticeRect{4, 553, 856, 573};
constexpr int kMixerNoticeInset = 6;  // the legend's left edge
constexpr const char* kMixerNoticeBackground = "#0d0f12";
constexpr const char* kMixerNoticeText =
    "Another Ext. Mixer in this host has the senders: this one hears none and hands back no gains";
constexpr Rect kSenderNoticeRect{200, 440, 858, 470};
constexpr const char* kSenderNoticeText = "Another instance already sends on this channel: the mixer does not hear this one";
constexpr const char* kNoticeColor = "#f0a040";
constexpr int kMixerNoticeIdx = 576, kSenderNoticeIdx = 577;
constexpr int kNumControls = 578;

// --- Texts of the selectors' frames: one frame per choice, in the parameters' order.
constexpr const char* kMixModeTexts[] = {"Off", "Auto", "Auto Bal.", "Prio"};
constexpr const char* kPreDelayTexts[] = {"Off", "Short", "Long"};
constexpr const char* kGroupTexts[] = {"1 - 8", "9 - 16", "17 - 24", "25 - 32"};
inline std::string PluginModeText(int mode) {
  if (mode == kPluginModeIntMixer) return "Int. Mixer";
  if (mode == kPluginModeExtMixer) return "Ext. Mixer";
  return "Send CH " + std::to_string(mode - kPluginModeSendCh1 + 1);
}

}  // namespace varnolt::layout
