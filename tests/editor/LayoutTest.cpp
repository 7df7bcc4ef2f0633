// The editor's layout: which control sits at which index, where, with what bitmap, parameter
// and tooltip, and which indices the plug-in records. Expected values are written out here,
// apart from the layout's own table, so a slip in either shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/controls/IBBitmapControlKd.h"
#include "editor/controls/IBKnobMultiControlKd.h"
#include "editor/controls/IBPopupMenuKd.h"
#include "editor/controls/IBSwitchControlKd.h"
#include "editor/controls/IBUpdateControlKd.h"
#include "editor/controls/IVClickControlHiddenKd.h"
#include "editor/controls/IVParameterControlHiddenKd.h"
#include "editor/controls/NoticeTextKd.h"
#include "editor/LayoutTable.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

using iplug::IBitmapBase;
using iplug::IControl;

// Names the control class a table row expects; IsClass turns each value into the matching
// dynamic_cast.
enum class C { Bitmap, Switch, Popup, Knob };

// One expected control: class, top-left corner in unscaled editor pixels, bitmap name and frame
// count, parameter index (-1 for none) and tooltip.
struct Expected {
  C cls;
  float x, y;
  const char* bitmap;
  int frames;
  int param;
  const char* tooltip;  // "" for none
  int valueWidth;       // knobs only
};

// A dynamic_cast passes for the named class or any class derived from it. The trailing return is
// reached only by a value outside the four enumerators.
bool IsClass(const IControl* c, C cls) {
  switch (cls) {
    case C::Bitmap: return dynamic_cast<const IBBitmapControlKd*>(c) != nullptr;
    case C::Switch: return dynamic_cast<const IBSwitchControlKd*>(c) != nullptr;
    case C::Popup: return dynamic_cast<const IBPopupMenuKd*>(c) != nullptr;
    case C::Knob: return dynamic_cast<const IBKnobMultiControlKd*>(c) != nullptr;
  }
  return false;
}

// ASSERT_NE leaves only this helper on failure, so the caller's loop goes on to the next index;
// its SCOPED_TRACE names the index that failed.
void CheckControl(const IControl* c, const Expected& e) {
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(IsClass(c, e.cls));
  // Every control checked through a table is bitmap-backed, so the cast must succeed before the
  // bitmap checks.
  const auto* b = dynamic_cast<const IBitmapBase*>(c);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetBitmap().GetName(), e.bitmap);
  EXPECT_EQ(b->GetBitmap().N(), e.frames);
  EXPECT_TRUE(b->GetBitmap().IsValid());
  const iplug::IRECT r = c->GetRECT();
  EXPECT_EQ(r.L, e.x);
  EXPECT_EQ(r.T, e.y);
  // The control's rectangle is exactly one frame of its bitmap. A 61-frame meter strip, for
  // example, must be one frame wide and high, not the whole strip.
  EXPECT_EQ(r.W(), float(b->GetBitmap().FW()));
  EXPECT_EQ(r.H(), float(b->GetBitmap().FH()));
  EXPECT_EQ(c->GetParamIdx(), e.param);
  EXPECT_STREQ(c->GetTooltip(), e.tooltip);
  // None of the table-checked controls carries a tag; tagged controls are checked separately after
  // the strips.
  EXPECT_EQ(c->GetTag(), -1);
  // Only knobs show a value text, so only they are checked for entry length and the value font,
  // size and colour.
  if (e.cls == C::Knob) {
    EXPECT_EQ(c->GetTextEntryLength(), e.valueWidth);
    const iplug::IText& t = c->GetText();
    EXPECT_EQ(t.mFont, "Verdana Bold");
    EXPECT_EQ(t.mSize, 13.f);
    EXPECT_EQ(t.mFGColor, iplug::IColor(255, 197, 198, 199));
  }
}

// The 18 global controls fill indices 38 to 55, straight after the 38 hidden parameter controls.
TEST(EditorLayout, GlobalControlsAtTheirIndices) {
  const Expected global[] = {
      {C::Bitmap, 0, 0, "background.png", 1, -1, "", 0},
      {C::Bitmap, 0, 0, "background1.png", 1, -1, "", 0},
      {C::Popup, 18, 33, "pluginmode.png", 34, 2, "Internal mixer, external mixer, send 1-32", 0},
      {C::Switch, 124, 86, "speech.png", 2, 5, "Channel CCITT/ITU-T pre-filter, off/on", 0},
      {C::Popup, 802, 182, "channelnr.png", 32, 3, "Max active channels", 0},
      {C::Popup, 790, 228, "group0.png", 4, 4, "Display mix group 1-8/9-16/17-24/25-32", 0},
      {C::Popup, 115, 33, "predelay.png", 3, 6, "Mix predelay, off/short/long", 0},
      {C::Knob, 320, 61, "KnobCntrl2.png", 101, 7, "Channel noise gate, dbFS", 6},
      {C::Popup, 18, 80, "mixermode.png", 4, 8, "Mix mode: off/auto/auto balanced/priority", 0},
      {C::Knob, 418, 61, "KnobCntrl2.png", 101, 9, "Moderator attenuation, dB", 6},
      {C::Knob, 561, 61, "KnobCntrl2.png", 101, 10, "Mix envelope attack time, s", 6},
      {C::Knob, 660, 61, "KnobCntrl2.png", 101, 11, "Mix envelope hold time, s", 6},
      {C::Knob, 758, 61, "KnobCntrl2.png", 101, 12, "Mix envelope release time, s", 6},
      {C::Knob, 221, 61, "KnobCntrl3.png", 101, 13, "Mixing balance strength, weak/normal/strong", 4},
      {C::Switch, 796, 126, "automation.png", 2, 14, "Toggle automation data, off/on", 0},
      {C::Switch, 828, 126, "multichannelbutton.png", 2, 16, "Toggle multichannel output, off/on", 0},
      {C::Knob, 803, 271, "KnobCntrl3.png", 101, 15, "Main volume, dB", 5},
      {C::Bitmap, 67, 430, "groupnumber_ovl.png", 4, -1, "", 0},
  };
  LaidOutEditor ed;
  // 578 = 38 hidden + 18 global + 4 main meters + 32 channels × 16 + 6 controls after the strips
  // (indices 572 to 577).
  ASSERT_EQ(ed.g->NControls(), 578);
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE("index " + std::to_string(38 + i));
    CheckControl(ed.At(38 + i), global[i]);
  }
  // The recorded indices match the table's rows: both backgrounds first (38, 39), the group-number
  // overlay last (38 + 17 = 55).
  EXPECT_EQ(ed.plug->mBackgroundIdx, 38);
  EXPECT_EQ(ed.plug->mSendBackgroundIdx, 39);
  EXPECT_EQ(ed.plug->mGroupOverlayIdx, 55);
}

// A knob's tooltip that ends in a unit names the unit its value is shown in.
TEST(EditorLayout, KnobTooltipsNameTheValuesUnit) {
  // Only knobs are checked, each by comparing the text after the tooltip's last ", " with its
  // parameter's label.
  LaidOutEditor ed;
  for (int i = 0; i < ed.g->NControls(); ++i) {
    const auto* knob = dynamic_cast<const IBKnobMultiControlKd*>(ed.At(i));
    if (!knob) continue;
    const std::string tip = knob->GetTooltip(), label = knob->GetParam()->GetLabel();
    const std::string unit = tip.substr(tip.rfind(", ") + 2);
    // Only time units are compared. "Mix envelope attack time, s" must have label "s", while
    // "Channel noise gate, dbFS" is not checked.
    if (unit == "s" || unit == "ms" || label == "s") {
      EXPECT_EQ(unit, label) << tip;
    }
  }
}

// The first 38 indices are invisible parameter controls with all-zero rectangles.
TEST(EditorLayout, HiddenParameterControlsComeFirst) {
  LaidOutEditor ed;
  const int head[] = {0, 1, 305, 306, 307, 308};
  for (int i = 0; i < 38; ++i) {
    const IControl* c = ed.At(i);
    ASSERT_NE(dynamic_cast<const IVParameterControlHiddenKd*>(c), nullptr) << i;
    // Parameters 0, 1 and 305 to 308 come first. Indices 6 to 37 then take parameters 273 to 304
    // in order, so index 37 holds 273 + 31 = 304.
    EXPECT_EQ(c->GetParamIdx(), i < 6 ? head[i] : 273 + (i - 6)) << i;
    EXPECT_TRUE(c->GetRECT().AllZero()) << i;
  }
}

// Each side stacks a level meter and a peak meter at the same place: left at x 809 (indices 56,
// 57), right at x 828 (58, 59).
TEST(EditorLayout, MainMeterStacks) {
  LaidOutEditor ed;
  const Expected meters[] = {
      {C::Bitmap, 809, 355, "led_meter_0-60db.png", 61, -1, "", 0},
      {C::Bitmap, 809, 355, "led_meter_0-60db_max.png", 61, -1, "Main output meter", 0},
      {C::Bitmap, 828, 355, "led_meter_0-60db.png", 61, -1, "", 0},
      {C::Bitmap, 828, 355, "led_meter_0-60db_max.png", 61, -1, "Main output meter", 0},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("index " + std::to_string(56 + i));
    CheckControl(ed.At(56 + i), meters[i]);
    // Meter strips lay their 61 frames side by side rather than stacked.
    EXPECT_TRUE(dynamic_cast<const IBitmapBase*>(ed.At(56 + i))->GetBitmap().GetFramesAreHorizontal());
  }
  EXPECT_EQ(ed.plug->mMainMeterIdxL, 56);
  EXPECT_EQ(ed.plug->mMainPeakIdxL, 57);
  EXPECT_EQ(ed.plug->mMainMeterIdxR, 58);
  EXPECT_EQ(ed.plug->mMainPeakIdxR, 59);
}

// Channel c's controls sit at 60 + 16c + k, after the four main meters.
TEST(EditorLayout, ChannelStripsOfSixteenControls) {
  // x relative to the strip; param relative to the channel's first parameter (-1: none).
  const Expected strip[16] = {
      {C::Switch, 14, 297, "button_mod.png", 2, 0, "Channel moderator mode, off/on", 0},
      {C::Switch, 67, 483, "button_mono.png", 2, 1, "Channel mono signal, off/on", 0},
      {C::Switch, 67, 355, "button_mute.png", 2, 2, "Channel mute, off/on", 0},
      {C::Switch, 67, 386, "button_solo.png", 2, 3, "Channel solo, off/on", 0},
      {C::Switch, 67, 513, "button_bypass.png", 2, 6, "Channel bypass, off/on", 0},
      {C::Knob, 27, 127, "KnobCntrl3.png", 101, 4, "Channel pre gain, dB", 6},
      {C::Knob, 27, 183, "KnobCntrl3.png", 101, 7, "Channel weight, dB", 6},
      {C::Knob, 27, 237, "KnobCntrl3.png", 101, 5, "Channel pan position, L/C/R", 5},
      {C::Bitmap, 23, 355, "led_meter_0-60db.png", 61, -1, "", 0},
      {C::Bitmap, 23, 355, "led_meter_0-60db_max.png", 61, -1, "", 0},
      {C::Bitmap, 23, 355, "led_meter_0-60db_set.png", 61, -1, "Channel input meter", 0},
      {C::Bitmap, 42, 355, "led_meter_0-60db.png", 61, -1, "", 0},
      {C::Bitmap, 42, 355, "led_meter_0-60db_max.png", 61, -1, "", 0},
      {C::Bitmap, 42, 355, "led_meter_0-60db_set.png", 61, -1, "Channel output meter", 0},
      {C::Bitmap, 64, 300, "led_small_prio.png", 101, -1, "Channel priority", 0},
      {C::Bitmap, 4, 117, "chactiveovl.png", 1, -1, "", 0},
  };
  LaidOutEditor ed;
  for (int c = 0; c < 32; ++c) {
    // Only eight strip positions exist, 97 px apart. Channels c and c + 8 share a column, so
    // channel 9 lands where channel 1 does.
    const float x0 = 97.f * float(c % 8);
    for (int k = 0; k < 16; ++k) {
      SCOPED_TRACE("channel " + std::to_string(c) + " control " + std::to_string(k));
      Expected e = strip[k];
      e.x += x0;
      // Each channel owns eight parameters starting at 17 + 8c. Channel 2's pre gain (offset 4) is
      // parameter 4 + 17 + 16 = 37.
      if (e.param >= 0) e.param += 17 + 8 * c;
      CheckControl(ed.At(60 + 16 * c + k), e);
    }
    // Slot 0 records the channel's active overlay (60 + 15 = 75). Slots 1 to 7 record strip
    // controls 8 to 14 (indices 68 to 74): the six meter bitmaps and the priority LED, each
    // shifted by 16 per channel.
    const int* ctrls = ed.plug->Channel(c).mChannelCtrls;
    const int expected[8] = {75, 68, 69, 70, 71, 72, 73, 74};
    for (int j = 0; j < 8; ++j) EXPECT_EQ(ctrls[j], expected[j] + 16 * c) << "channel " << c << " slot " << j;
  }
  // Channels that share a strip position share the place.
  EXPECT_EQ(ed.At(60 + 16 * 9 + 2)->GetRECT().L, 164.f);
  EXPECT_EQ(ed.At(60 + 16 * 9 + 2)->GetRECT().T, 355.f);
}

// The six controls after the 32 strips occupy 572 to 577, and the check at 578 confirms nothing
// follows.
TEST(EditorLayout, ControlsAfterTheStrips) {
  LaidOutEditor ed;
  IControl* preset = ed.At(572);
  ASSERT_NE(preset, nullptr);
  // The preset menu is reachable both by its recorded index and by its tag.
  EXPECT_EQ(preset->GetTag(), kCtrlTagPresetMenu);
  EXPECT_EQ(ed.plug->mPresetMenuIdx, 572);
  EXPECT_EQ(ed.g->GetControlWithTag(kCtrlTagPresetMenu), preset);

  IControl* resync = ed.At(573);
  ASSERT_NE(dynamic_cast<IVClickControlHiddenKd*>(resync), nullptr);
  EXPECT_EQ(resync->GetTag(), kCtrlTagResyncArea);
  // The resync area is an invisible click target with its own rectangle and no tooltip.
  EXPECT_EQ(resync->GetRECT(), iplug::IRECT(216, 16, 328, 36));
  EXPECT_STREQ(resync->GetTooltip(), "");

  EXPECT_EQ(ed.At(574)->GetTag(), kCtrlTagPluginMenu);
  EXPECT_EQ(ed.At(574)->GetRECT(), iplug::IRECT(195, 14, 217, 36));

  auto* update = dynamic_cast<IBUpdateControlKd*>(ed.At(575));
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(ed.plug->mUpdateIconIdx, 575);
  EXPECT_EQ(update->GetRECT(), iplug::IRECT(331, 13, 343, 37));
  EXPECT_EQ(update->GetBitmap().GetName(), "iconupdateavailable.png");
  // Two notice texts, for the mixer and for the sender, each with its own rectangle.
  const std::pair<int, iplug::IRECT> notices[] = {{ed.plug->mMixerNoticeIdx, iplug::IRECT(4, 553, 856, 573)},
                                                  {ed.plug->mSenderNoticeIdx, iplug::IRECT(200, 440, 858, 470)}};
  EXPECT_EQ(notices[0].first, 576);
  EXPECT_EQ(notices[1].first, 577);
  for (const auto& [idx, rect] : notices) {
    ASSERT_NE(dynamic_cast<NoticeTextKd*>(ed.At(idx)), nullptr);
    EXPECT_EQ(ed.At(idx)->GetRECT(), rect);
    // Both notices start hidden and let mouse events pass through to the controls beneath.
    EXPECT_TRUE(ed.At(idx)->IsHidden());
    EXPECT_TRUE(ed.At(idx)->GetIgnoreMouse());
  }
  EXPECT_EQ(ed.At(578), nullptr);
}

// The corner resizer sits in the window's bottom-right corner but is kept outside the indexed
// control list.
TEST(EditorLayout, CornerResizerAndScaleLimits) {
  LaidOutEditor ed;
  iplug::ICornerResizerControl* r = ed.g->GetCornerResizer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetRECT(), iplug::IRECT(860, 565, 874, 579));
  EXPECT_EQ(ed.g->GetControlIdx(r), -1);  // not among the indexed controls
  // Scale is bounded to 0.5 to 3.0; at 0.5 the 875 × 580 window is drawn at half size.
  EXPECT_EQ(ed.g->GetMinScale(), 0.5f);
  EXPECT_EQ(ed.g->GetMaxScale(), 3.0f);
  EXPECT_TRUE(ed.g->MouseOverEnabled());
  EXPECT_FALSE(ed.g->MultiTouchEnabled());
  EXPECT_NE(ed.g->GetTextEntryControl(), nullptr);
  EXPECT_NE(ed.g->GetPopupMenuControl(), nullptr);
  EXPECT_TRUE(ed.plug->mLayoutDone);
}

// Layout must run once per editor: a repeated call adds no controls and leaves the recorded
// indices as they were.
TEST(EditorLayout, ASecondCallChangesNothing) {
  LaidOutEditor ed;
  IControl* first = ed.At(100);
  // The sentinel value reveals any second write of the background index.
  ed.plug->mBackgroundIdx = 12345;  // a second pass would write it again
  LayoutEditor(*ed.plug, *ed.g);
  EXPECT_EQ(ed.g->NControls(), 578);
  EXPECT_EQ(ed.At(100), first);
  EXPECT_EQ(ed.plug->mBackgroundIdx, 12345);
}

// When the back buffer cannot be created, the layout is expected to add nothing, detach the editor
// from the plug-in and leave mLayoutDone false.
TEST(EditorLayout, FailedDrawingContextLeavesNoEditor) {
  // A back buffer beyond what the drawing library can allocate.
  LaidOutEditor ed(1.f, 40000, 40000);
  ASSERT_TRUE(ed.g->GetDrawContextFailed());
  EXPECT_EQ(ed.g->NControls(), 0);
  EXPECT_FALSE(ed.plug->HasUI());
  EXPECT_FALSE(ed.plug->mLayoutDone);
}

// Alpha comes separately from the six hex digits, which are read as red, green and blue: "#13161a"
// gives 0x13 = 19, 0x16 = 22, 0x1a = 26.
TEST(EditorLayout, ColorFromHex) {
  struct Case {
    const char* text;
    int alpha;
    iplug::IColor expected;
  };
  const Case cases[] = {
      {"#13161a", 255, iplug::IColor(255, 19, 22, 26)},
      {"#c5c6c7", 255, iplug::IColor(255, 197, 198, 199)},
      {"#000000", 128, iplug::IColor(128, 0, 0, 0)},
      {"#FFFFFF", 10, iplug::IColor(10, 255, 255, 255)},
      {"", 255, iplug::IColor(255, 0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Varnolt::ColorFromHex(c.text, c.alpha), c.expected) << c.text;
}

// The selectors' pictures spell the parameters' own value texts.
TEST(EditorLayout, SelectorFramesFollowTheParameterTexts) {
  LaidOutEditor ed;
  // Collects the display text for every integer value from 0 to the parameter's maximum, in order.
  auto texts = [&](int param) {
    const iplug::IParam* p = ed.plug->GetParam(param);
    std::vector<std::string> out;
    for (int i = 0; i <= int(p->GetMax()); ++i) out.emplace_back(p->GetDisplayText(double(i)));
    return out;
  };
  // Comparing with the layout's text tables keeps each selector's frame pictures in step with the
  // parameter's own value texts.
  EXPECT_EQ(texts(kMixMode), std::vector<std::string>(std::begin(layout::kMixModeTexts), std::end(layout::kMixModeTexts)));
  EXPECT_EQ(texts(kPreDelay_mode),
            std::vector<std::string>(std::begin(layout::kPreDelayTexts), std::end(layout::kPreDelayTexts)));
  std::vector<std::string> modes;
  // Plugin-mode texts are generated per mode rather than stored in a table, so the expected list
  // is built from PluginModeText.
  for (int m = 0; m < kNumPluginModes; ++m) modes.push_back(layout::PluginModeText(m));
  EXPECT_EQ(texts(kPluginMode), modes);
  EXPECT_EQ(texts(kGroupNumber), std::vector<std::string>(std::begin(layout::kGroupTexts), std::end(layout::kGroupTexts)));
}

}  // namespace
}  // namespace varnolt::test
