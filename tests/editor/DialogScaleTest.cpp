// The editor's own menus and dialogs in one window size reached two ways: a scale chosen in the
// editor, or the host's display scale. The window looks the same, so its menus and boxes must too.
#include <gtest/gtest.h>

#include <string>

#include "editor/AboutBox.h"
#include "editor/controls/EditorControls.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/PopupMenuControl.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

using iplug::IRECT;

// What a user sees of the dialogs, in window pixels.
struct Seen {
  float menuItemH, menuPanelW, boxLineH, boxPanelW;
};

Seen Look(float drawScale, float hostScale) {
  LaidOutEditor ed(drawScale);
  ed.g->SetScreenScale(hostScale);
  ed.plug->OnUIOpen();
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ed.plug->OnIdle();
      ed.g->OnTick();
    }
  };
  tick(2);
  const float s = ed.g->GetTotalScale();
  Seen seen{};
  dynamic_cast<IBPresetMenuKd*>(ed.g->GetControlWithTag(kCtrlTagPresetMenu))->BuildPresetMenu();
  tick(5);
  iplug::IPopupMenuControl* menu = ed.g->GetPopupMenuControl();
  seen.menuItemH = menu->GetItemRect(0, 0).H() * s;
  seen.menuPanelW = menu->GetPanelRect(0).W() * s;
  menu->Dismiss();
  tick(5);
  ShowAboutBox(*ed.plug);
  tick(2);
  iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
  seen.boxLineH = box->GetLineRect(0).H() * s;
  seen.boxPanelW = box->GetPanelRect().W() * s;
  ed.plug->OnUIClose();
  return seen;
}

TEST(DialogScale, OneWindowSizeOneLook) {
  struct Case {
    float drawA, hostA, drawB, hostB;
  } cases[] = {
      {0.5f, 1.f, 1.f, 0.5f},    // 50 % chosen in the editor, or a host at 0.5
      {0.75f, 1.f, 1.5f, 0.5f},
      {0.5f, 2.f, 1.f, 1.f},     // a HiDPI host with 50 % chosen: the window of 100 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.drawA) + " x host " + std::to_string(c.hostA) + " against " +
                 std::to_string(c.drawB) + " x " + std::to_string(c.hostB));
    const Seen a = Look(c.drawA, c.hostA), b = Look(c.drawB, c.hostB);
    EXPECT_NEAR(a.menuItemH, b.menuItemH, 0.5f);
    EXPECT_NEAR(a.menuPanelW, b.menuPanelW, 1.f);
    EXPECT_NEAR(a.boxLineH, b.boxLineH, 0.5f);
    EXPECT_NEAR(a.boxPanelW, b.boxPanelW, 1.f);
  }
}

// The smallest window still shows the dialogs' text at a legible size: 13 px text at no less than
// 80 % (10.4 window pixels per line of 20 px items: 16 px).
TEST(DialogScale, MenusStayLegibleAtTheSmallestWindow) {
  for (float host : {0.5f, 1.f}) {
    const Seen s = Look(0.5f / host, host);
    EXPECT_GE(s.menuItemH, 16.f - 0.01f) << "host " << host;
  }
}

}  // namespace
}  // namespace varnolt::test
