/*
 * Builds the editor's controls from the layout tables and stores in the instance the indices of
 * the controls it must reach later. LayoutEditor runs at each layout call but only adds controls
 * when the graphics context is empty. It then adds the resources, fonts, text entry and pop-up
 * menu controls, the hidden parameter controls and the corner resizer. After those it adds the
 * global controls, the meters, the channel strips, the menus and the update icon. Every stored
 * index is NControls() - 1 taken right after its attach, so changing the order of the attach calls
 * changes the stored indices.
 */
#include "editor/LayoutEditor.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/Varnolt.h"
#include "editor/LayoutTable.h"
#include "editor/MakerSite.h"
#include "editor/controls/EditorControls.h"
#include "platform/graphics/IGraphics.h"
#include "resources/EmbeddedResources.h"

namespace varnolt {

using namespace iplug;
using namespace layout;

namespace {

// The maker's product page; the plug-in menu opens its changelog.
constexpr const char* kChangelogFormat = VARNOLT_MAKER_SITE "products/%s#Changelog";
constexpr const char* kProductShortName = "ostrel";

constexpr double kKnobGearing = 4.0;

struct Styles {
  IText knobValue;
  IColor knobValueBackground;
  IText presetMenu;
};

// The colours given as text go through ColorFromHex, and the preset menu text colour is given as
// its values directly.
Styles MakeStyles() {
  Styles s;
  s.knobValueBackground = Varnolt::ColorFromHex("#13161a", 255);
  s.knobValue = IText(13, Varnolt::ColorFromHex("#c5c6c7", 255), "Verdana Bold", EAlign::Center, EVAlign::Middle, 0);
  s.presetMenu = IText(16, IColor(255, 159, 160, 161), "Verdana Bold", EAlign::Center, EVAlign::Middle, 0);
  return s;
}

IBitmap Load(IGraphics& g, const BitmapSpec& b) { return g.LoadBitmap(b.file, b.frames, b.sideBySide, 0); }

// This is the index of the last attached control, so it is only correct right after the matching
// AttachControl.
int LastIdx(IGraphics& g) { return g.NControls() - 1; }

// Every knob gets the same settings apart from its position, parameter, bitmap and value width:
// vertical drag, value shown on hover and a filled value background.
IControl* MakeKnob(IGraphics& g, const Styles& s, float x, float y, int param, const BitmapSpec& b, int width) {
  return new IBKnobMultiControlKd(x, y, param, Load(g, b), s.knobValue, s.knobValueBackground, width,
                                  kVertical, kKnobGearing, /*disablePrompt*/ false,
                                  /*showValueOnHover*/ true, /*showLabel*/ false, /*valueVAlign*/ 1,
                                  /*alwaysShowValue*/ false, /*fillValueBackground*/ true, /*rightAlignOffset*/ 0.f);
}

// The kind chooses the control class. A Bitmap control is bound to no parameter, while Switch,
// Popup and Knob are bound to c.param. A kind not listed returns nullptr.
IControl* MakeGlobal(IGraphics& g, const Styles& s, const GlobalControl& c) {
  switch (c.kind) {
    case Kind::Bitmap: return new IBBitmapControlKd(c.x, c.y, Load(g, *c.bitmap));
    case Kind::Switch: return new IBSwitchControlKd(c.x, c.y, c.param, Load(g, *c.bitmap), true);
    case Kind::Popup:
      return new IBPopupMenuKd(c.x, c.y, c.param, Load(g, *c.bitmap), c.wheel, nullptr, false, false);
    case Kind::Knob: return MakeKnob(g, s, c.x, c.y, c.param, *c.bitmap, c.valueWidth);
  }
  return nullptr;
}

// The x position is the channel's strip x plus the control's offset. A negative c.param gives -1,
// meaning no parameter; any other value gives that channel's copy of the parameter. A Popup kind
// gives nullptr here.
IControl* MakeStripControl(IGraphics& g, const Styles& s, const StripControl& c, int channel) {
  const float x = float(StripX(channel) + c.dx), y = float(c.y);
  const int param = c.param < 0 ? -1 : ChannelParam(channel, EChannelParam(c.param));
  switch (c.kind) {
    case Kind::Bitmap: return new IBBitmapControlKd(x, y, Load(g, *c.bitmap));
    case Kind::Switch: return new IBSwitchControlKd(x, y, param, Load(g, *c.bitmap), true);
    case Kind::Knob: return MakeKnob(g, s, x, y, param, *c.bitmap, c.valueWidth);
    case Kind::Popup: break;
  }
  return nullptr;
}

// The main output's two stacks of level and peak-hold layers.
void AttachMainMeters(Varnolt& plug, IGraphics& g) {
  IBitmap level = Load(g, bmp::kMeter), peak = Load(g, bmp::kMeterPeak);
  // Row 0 is the left side and row 1 the right, each holding the level index and then the peak
  // index. Both sides share the two loaded bitmaps, and only the peak layer gets the tooltip.
  int* idx[2][2] = {{&plug.mMainMeterIdxL, &plug.mMainPeakIdxL}, {&plug.mMainMeterIdxR, &plug.mMainPeakIdxR}};
  const int xs[2] = {kMainMeterXL, kMainMeterXR};
  for (int side = 0; side < 2; ++side) {
    g.AttachControl(new IBBitmapControlKd(xs[side], kMeterY, level), -1, "");
    *idx[side][0] = LastIdx(g);
    g.AttachControl(new IBBitmapControlKd(xs[side], kMeterY, peak), -1, "");
    *idx[side][1] = LastIdx(g);
    g.GetControl(*idx[side][1])->SetTooltip(kMainMeterTooltip);
  }
}

// The 32 channel strips, 16 controls each.
void AttachChannelStrips(Varnolt& plug, IGraphics& g, const Styles& s) {
  // For each channel the strip controls are attached in table order. A control whose slot is 0 or
  // more has its index stored in that slot of the channel's mChannelCtrls.
  for (int c = 0; c < kNumChannels; ++c) {
    ChannelRecord& ch = plug.mChannels[c];
    for (const StripControl& sc : kStripControls) {
      IControl* ctrl = MakeStripControl(g, s, sc, c);
      g.AttachControl(ctrl, -1, "");
      if (sc.tooltip) ctrl->SetTooltip(sc.tooltip);
      if (sc.slot >= 0) ch.mChannelCtrls[sc.slot] = LastIdx(g);
    }
  }
}

void AttachPresetMenu(Varnolt& plug, IGraphics& g, const Styles& s) {
  // Turns a table Rect (left, top, right, bottom) into an IRECT.
  auto rect = [](const Rect& r) { return IRECT(r.l, r.t, r.r, r.b); };
  IControl* menu = new IBPresetMenuKd(
      &plug, rect(kPresetMenuBounds), rect(kPresetMenuRect), rect(kPresetTextRect), s.presetMenu,
      kPresetPrevX, kPresetButtonY, Load(g, bmp::kPrevious), kPresetNextX, kPresetButtonY, Load(g, bmp::kNext),
      kCmdLoadPreset, kCmdSavePreset, kCmdSaveDefaultPreset, kCmdRescanUserPresets, -1, -1, plug.mPresetStore,
      plug.DataPath(), "kds", "kds", kPresetNameChars, true, false);
  // The tag lets PresetMenuFilePath find the menu. The stored index is the control that
  // UpdatePresetField marks dirty when the preset name changes.
  g.AttachControl(menu, kCtrlTagPresetMenu, "");
  plug.mPresetMenuIdx = LastIdx(g);
  menu->SetTooltip("Preset menu");
}

void AttachPluginMenu(Varnolt& plug, IGraphics& g) {
  char changelog[1024];
  // This gives the maker site followed by "products/ostrel#Changelog". Anything past 1023
  // characters is cut off.
  std::snprintf(changelog, sizeof changelog, kChangelogFormat, kProductShortName);
  std::vector<IParam*> extraParams;
  // The menu gets plain pointers, while the instance keeps ownership of its extra parameters.
  for (const auto& p : plug.mExtraParams) extraParams.push_back(p.get());
  IControl* menu = new IBInfoMenuKd(&plug, kPluginMenuX, kPluginMenuY, Load(g, bmp::kPluginMenu), kCmdAbout,
                                    kCmdCheckUpdate, plug.DataPath(), "", changelog, kToggleTooltips, -1, -1, -1,
                                    kCmdResetGUIScale, kCmdMinGUIScale,
                                    {kPropagateSenderGain, kEnableDAWSync, kReverseMixing}, {}, {},
                                    extraParams, plug.ExtraParamBase());
  g.AttachControl(menu, kCtrlTagPluginMenu, "");
  menu->SetTooltip("Plugin info and options");
}

}  // namespace

// Skips the first character (the '#') and reads the rest as hexadecimal. For "#13161a", v =
// 1250842, which gives red 19, green 22 and blue 26. A null or empty text gives black with the
// given alpha.
IColor Varnolt::ColorFromHex(const char* text, int alpha) {
  if (!text || !*text) return IColor(alpha, 0, 0, 0);
  const int v = int(std::strtoul(text + 1, nullptr, 16));
  return IColor(alpha, v / 65536, (v / 256) % 256, v % 256);
}

void LayoutEditor(Varnolt& plug, IGraphics& g) {
  // When no drawing context could be made, the instance is marked as having no UI and no controls
  // are attached.
  if (g.GetDrawContextFailed()) {
    plug.SetHasUI(false);
    return;
  }
  if (g.NControls() > 0) return;  // the call after a resize: the controls keep their places

  res::RegisterEmbeddedResources();
  // Stores the id of the thread building the editor, with release ordering, for readers on other
  // threads.
  plug.mEditorThread.store(std::this_thread::get_id(), std::memory_order_release);
  for (const FontSpec& f : kFonts) g.LoadFont(f.id, f.file);
  g.AttachTextEntryControl();
  g.AttachPopupMenuControl(DefaultLabelText(), IRECT());
  g.EnableMultiTouch(false);
  g.EnableMouseOver(true);

  // One hidden control per listed head parameter, then one per channel. This relies on the
  // channels' kOutStrength_db ids being consecutive from kOutStrength_db0.
  for (int p : kHiddenParamsHead) g.AttachControl(new IVParameterControlHiddenKd(p), -1, "");
  for (int n = 0; n < kNumChannels; ++n) g.AttachControl(new IVParameterControlHiddenKd(kOutStrength_db0 + n), -1, "");

  IBitmap resize = Load(g, bmp::kResize);
  const float W = float(g.Width()), H = float(g.Height());
  // The resizer covers the whole window and resizes by scale. The limits come from the kGUIScale
  // parameter's range.
  g.AttachCornerResizer(new IBCornerResizerControlKd(IRECT(0, 0, W, H), resize.W(), resize, {-1, -1},
                                                     {kCmdGUIScaleFromWindow, kCmdResetGUIScale}, 2, {0.f, 0.f}),
                        EUIResizerMode::Scale, true);
  const iplug::IParam* scale = plug.GetParam(kGUIScale);
  g.SetScaleConstraints(float(scale->GetMin()), float(scale->GetMax()));

  const Styles styles = MakeStyles();
  // Background, send background and group label are recognised by comparing the pointer with the
  // bitmap spec objects. Each table entry must therefore point at those objects themselves.
  for (const GlobalControl& c : kGlobalControls) {
    IControl* ctrl = MakeGlobal(g, styles, c);
    g.AttachControl(ctrl, -1, "");
    if (c.tooltip) ctrl->SetTooltip(c.tooltip);
    if (c.bitmap == &bmp::kBackground) plug.mBackgroundIdx = LastIdx(g);
    if (c.bitmap == &bmp::kSendBackground) plug.mSendBackgroundIdx = LastIdx(g);
    if (c.bitmap == &bmp::kGroupLabel) plug.mGroupOverlayIdx = LastIdx(g);
  }

  AttachMainMeters(plug, g);
  AttachChannelStrips(plug, g, styles);
  AttachPresetMenu(plug, g, styles);
  // An invisible click area that sends kCmdResync.
  g.AttachControl(new IVClickControlHiddenKd(IRECT(kResyncArea.l, kResyncArea.t, kResyncArea.r, kResyncArea.b),
                                             kCmdResync),
                  kCtrlTagResyncArea, "");
  AttachPluginMenu(plug, g);
  g.AttachControl(new IBUpdateControlKd(kUpdateIconX, kUpdateIconY, Load(g, bmp::kUpdateIcon), kCmdCheckUpdate), -1,
                  "");
  // OnIdle sets this icon's value to 0 or 1 from gUpdateAvailable.
  plug.mUpdateIconIdx = LastIdx(g);

  // Comes last, after every index is stored, because the visibility update works on those indices.
  plug.mLayoutDone = true;
  plug.UpdateGUIVisibility();
}

}  // namespace varnolt
