// Texts of the editor measured against the boxes they belong in, at the scales a user picks:
// the About box, the preset name, and a knob's value box after the scale changed under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/AboutBox.h"
#include "editor/LayoutTable.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/OffscreenWindow.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

using iplug::IMouseMod;
using iplug::IRECT;

void Tick(LaidOutEditor& ed, int n = 1) {
  for (int i = 0; i < n; ++i) {
    ed.plug->OnIdle();
    ed.g->OnTick();
  }
}

int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(TextBoxes, AboutBoxShowsEveryLineAtEveryScale) {
  for (float scale : {0.5f, 0.75f, 1.f, 1.5f, 2.f, 3.f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    LaidOutEditor ed(scale);
    ed.plug->OnUIOpen();
    ShowAboutBox(*ed.plug);
    Tick(ed);
    iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->NLines(), CountLines(AboutText(*ed.plug)));
    const IRECT panel = box->GetPanelRect();
    EXPECT_TRUE(ed.g->GetBounds().Contains(panel));
    const IRECT ok = box->GetButtonRect(0);
    for (int i = 0; i < box->NLines(); ++i) {
      const IRECT line = box->GetLineRect(i);
      EXPECT_TRUE(panel.Contains(line)) << i;
      EXPECT_LE(line.B, ok.T) << i;  // above the button
      IRECT measured = line;
      const std::string text = box->GetLine(i);
      const float w = ed.g->MeasureText(box->GetLineText(), text.c_str(), measured);
      EXPECT_LE(w, line.W() + 0.5f) << text;  // within a rounding of the box
      EXPECT_LE(measured.H(), line.H() + 0.5f) << text;
    }
    EXPECT_EQ(box->GetLine(box->NLines() - 1), "AU: Apple Inc.");
    ed.plug->OnUIClose();
  }
}

// Bright pixels of a text in a window-pixel area: their left, right, top and bottom.
struct Ink {
  int l = 1 << 20, r = -1, t = 1 << 20, b = -1;
  bool Any() const { return r >= 0; }
};
Ink FindInk(const iplug::IGraphics& g, const IRECT& area, int threshold) {
  Ink ink;
  for (int y = int(area.T); y < int(area.B); ++y)
    for (int x = int(area.L); x < int(area.R); ++x) {
      const unsigned p = iplug::ReadBackBufferPixel(g, x, y);
      const int lum = std::max({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
      if (lum < threshold) continue;
      ink.l = std::min(ink.l, x);
      ink.r = std::max(ink.r, x + 1);
      ink.t = std::min(ink.t, y);
      ink.b = std::max(ink.b, y + 1);
    }
  return ink;
}

TEST(TextBoxes, PresetNameStaysInsideItsBoxAndCentred) {
  const layout::Rect& box = layout::kPresetTextRect;
  const layout::Rect& menu = layout::kPresetMenuRect;
  for (float scale : {0.5f, 1.f, 2.f}) {
    for (const char* name : {"Init", "Town hall with a long name that goes on", "WWWWWWWWWWWWWWWWWWW",
                             "Podcast: Ann, Ben and Cat"}) {
      SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
      LaidOutEditor ed(scale);
      ed.plug->ModifyCurrentPreset(name);
      ed.g->SetAllControlsDirty();
      Tick(ed);
      // Everything bright between the buttons and the drop-down arrow at the menu's right end.
      const IRECT search =
          IRECT(float(layout::kPresetNextX + 22), float(menu.t) + 2.f, float(menu.r - 20), float(menu.b) - 2.f)
              .GetScaled(scale);
      const Ink ink = FindInk(*ed.g, search, 110);
      ASSERT_TRUE(ink.Any());
      EXPECT_GE(ink.l, int(box.l * scale) - 1);
      EXPECT_LE(ink.r, int(std::ceil(box.r * scale)) + 1);
      const float inkMiddle = (ink.l + ink.r) / 2.f;
      EXPECT_NEAR(inkMiddle, (box.l + box.r) / 2.f * scale, std::max(1.5f, 1.5f * scale));
      // Centred in the field drawn around it: between the lines left and right of the name, on
      // the row just above the name's letters.
      const int y = ink.t - 1;
      auto isLine = [&](int x) {
        const unsigned p = iplug::ReadBackBufferPixel(*ed.g, x, y);
        return int((p >> 16) & 255) > 35 && int(p & 255) > 45;
      };
      int left = int(inkMiddle), right = int(inkMiddle);
      while (left > search.L - 20 && !isLine(left)) --left;
      while (right < search.R + 20 && !isLine(right)) ++right;
      EXPECT_NEAR(inkMiddle, (left + right) / 2.f, std::max(2.f, 2.f * scale)) << left << " .. " << right;
    }
  }
}

// Each choice's text on a selector keeps clear of the selector's drop-down arrow: at least 3 px
// (unscaled) between the last lettering and the arrow, at scales 1 and 2.
TEST(TextBoxes, SelectorTextsKeepClearOfTheirArrows) {
  for (float scale : {1.f, 2.f}) {
    LaidOutEditor ed(scale);
    ed.plug->OnUIOpen();
    for (int g = 0; g < layout::kNumGlobalControls; ++g) {
      const layout::GlobalControl& c = layout::kGlobalControls[g];
      if (c.kind != layout::Kind::Popup) continue;
      const iplug::IParam* p = ed.plug->GetParam(c.param);
      for (int v = int(p->GetMin()); v <= int(p->GetMax()); ++v) {
        SCOPED_TRACE("control " + std::to_string(layout::kFirstGlobalIdx + g) + " showing " +
                     std::to_string(v) + " at scale " + std::to_string(scale));
        ed.HostSets(c.param, v);
        ed.plug->SendParameterValueFromDelegate(c.param, v, false);
        iplug::IControl* ctrl = ed.At(layout::kFirstGlobalIdx + g);
        ed.g->SetAllControlsDirty();
        Tick(ed);
        const IRECT r = ctrl->GetRECT().GetScaled(scale);
        int textR = -1, arrowL = 1 << 20;
        for (int y = int(r.T); y < int(r.B); ++y)
          for (int x = int(r.L); x < int(r.R); ++x) {
            const unsigned px = iplug::ReadBackBufferPixel(*ed.g, x, y);
            const int red = int((px >> 16) & 255), green = int((px >> 8) & 255), blue = int(px & 255);
            if (std::min({red, green, blue}) >= 110) textR = std::max(textR, x + 1);
            else if (blue - red >= 80 && x > r.MW()) arrowL = std::min(arrowL, x);
          }
        ASSERT_GE(textR, 0);
        ASSERT_LT(arrowL, 1 << 20);
        EXPECT_GE(arrowL - textR, 3.f * scale);
      }
      ed.HostSets(c.param, p->GetDefault());  // the next selector shows on the mixer's page
      ed.plug->SendParameterValueFromDelegate(c.param, p->GetDefault(), false);
    }
    ed.plug->OnUIClose();
  }
}

// The value box of a hovered knob (wider than the knob), then a state load changed the scale
// under the pointer, then the pointer went on to another knob: what is on screen around the
// first knob is what an editor shows that never had it hovered.
TEST(TextBoxes, KnobValueBoxLeavesNothingBehindAfterARescale) {
  const IRECT gate(320, 61, 362, 103), moderator(418, 61, 460, 103);
  LaidOutEditor ed(2.f);
  ed.plug->OnUIOpen();
  ed.HostSets(kGUIScale, 2.0, iplug::kPresetRecall);
  Tick(ed);
  ed.g->OnMouseOver(gate.MW(), gate.MH(), IMouseMod());
  Tick(ed);
  ed.HostSets(kGUIScale, 1.0, iplug::kPresetRecall);  // as a state load sets it
  Tick(ed);
  ASSERT_EQ(ed.g->GetDrawScale(), 1.f);
  ed.g->OnMouseOver(moderator.MW(), moderator.MH(), IMouseMod());
  Tick(ed, 2);

  LaidOutEditor fresh(1.f);
  fresh.plug->OnUIOpen();
  Tick(fresh);
  fresh.g->OnMouseOver(moderator.MW(), moderator.MH(), IMouseMod());
  Tick(fresh, 2);
  const IRECT around = gate.GetPadded(20.f, 4.f, 20.f, 4.f);
  int differing = 0;
  for (int y = int(around.T); y < int(around.B); ++y)
    for (int x = int(around.L); x < int(around.R); ++x)
      differing += iplug::ReadBackBufferPixel(*ed.g, x, y) != iplug::ReadBackBufferPixel(*fresh.g, x, y);
  EXPECT_EQ(differing, 0);
  ed.plug->OnUIClose();
  fresh.plug->OnUIClose();
}

}  // namespace
}  // namespace varnolt::test
