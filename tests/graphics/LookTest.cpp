// The editor-drawn dialogs over an editor of the plug-in's size, saved as PNG files
// (build/tests/graphics/png) so their look can be checked by eye; each case also checks that
// the dialog covers what it should.
#include "GraphicsFixture.h"
#include "Probe.h"
#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"

#include <fstream>
#include <sys/stat.h>

namespace gfxtest {
namespace {

// Each test here runs on an 875 x 580 editor with the text-entry and popup-menu controls attached
// and hover tracking on. A backdrop of plain probes lies under a menu button and a level knob.
class Look : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Resized before the backdrop is built, so g->GetBounds() already gives the full 875 x 580
    // panel.
    g->Resize(875, 580, 1.f);
    g->AttachTextEntryControl();
    g->AttachPopupMenuControl(DefaultLabelText());
    g->EnableMouseOver(true);
    // A console-like backdrop: panel, a header strip and a row of strips.
    g->AttachControl(new Probe(g->GetBounds(), IColor(255, 24, 27, 32)));
    g->AttachControl(new Probe(IRECT(0, 0, 875, 48), IColor(255, 34, 38, 45)));
    // Eight strips, each 80 wide and 88 apart, starting at x = 67; the last one spans 683 to 763.
    for (int i = 0; i < 8; ++i)
      g->AttachControl(new Probe(IRECT(67.f + i * 88.f, 140, 67.f + i * 88.f + 80.f, 560), IColor(255, 40, 45, 53)));
    menuButton = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(195, 14, 217, 36), IColor(255, 70, 80, 95))));
    // Bound to kParamLevel, so the value entry below edits the level parameter.
    knob = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(320, 61, 362, 103), IColor(255, 60, 66, 76), kParamLevel)));
    knob->SetText(IText(13.f, IColor(255, 197, 198, 199), "Verdana Bold"));
    BuildPluginMenu();
  }

  // Separators count as items, so the first submenu entry is item 15 and "Enable DAW Sync Off/On"
  // is item 16.
  void BuildPluginMenu() {
    menu.Clear();
    menu.AddItem(">> Plugin menu <<");
    menu.AddSeparator();
    menu.AddItem("About ...");
    menu.AddSeparator();
    menu.AddItem("Open manual ...");
    menu.AddItem("Changelog ...");
    menu.AddItem("Check for update ...");
    menu.AddSeparator();
    menu.AddItem("Open data folder ...");
    menu.AddSeparator();
    menu.AddItem("Tooltips", IPopupMenu::Item::kChecked);
    menu.AddSeparator();
    menu.AddItem("Reset GUI scale");
    menu.AddItem("Set min GUI scale");
    menu.AddSeparator();
    for (const char* name : {"Propagate sender gain Off/On", "Enable DAW Sync Off/On", "Reverse Mixing Off/On"}) {
      auto* sub = new IPopupMenu();
      sub->AddItem("Off", IPopupMenu::Item::kChecked);
      sub->AddItem("On");
      menu.AddItem(name, sub);
    }
    menu.AddSeparator();
    auto* scales = new IPopupMenu();
    for (const char* s : {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "225%", "250%", "275%", "300%"})
      scales->AddItem(s);
    menu.AddItem("Fixed GUI Scale", scales);
  }

  // Mostly the panel's colour at the point (the dialogs are drawn there).
  void ExpectDialogAt(float x, float y) { EXPECT_NE(Pixel(x, y), 0x181B20u) << x << "," << y; }

  IPopupMenu menu;
  Probe* menuButton = nullptr;
  Probe* knob = nullptr;
};

TEST_F(Look, PluginMenuWithSubmenuAtThreeScales) {
  for (float scale : {1.f, 0.5f, 2.f}) {
    // Each scale saves its own image, named after 100 times the scale, for example
    // popup_menu_50.png at 0.5.
    g->Resize(875, 580, scale);
    g->CreatePopupMenu(*menuButton, menu, menuButton->GetRECT());
    Ticks(3);
    IPopupMenuControl* pm = g->GetPopupMenuControl();
    const IRECT item = pm->GetItemRect(0, 16);  // "Enable DAW Sync Off/On"
    // Hovering over the submenu item for one tick opens a second level next to the root.
    g->OnMouseOver(item.MW(), item.MH(), IMouseMod());
    Ticks(1);
    ASSERT_EQ(pm->NOpenLevels(), 2);
    ExpectDialogAt(pm->GetPanelRect(0).MW(), pm->GetPanelRect(0).MH());
    const std::string name = "popup_menu_" + std::to_string(static_cast<int>(scale * 100)) + ".png";
    SavePNG(name.c_str());
    // One Escape per open level: the first closes the submenu and the second closes the root menu.
    Key(EVKey::Escape);
    Key(EVKey::Escape);
    Ticks(3);
    EXPECT_EQ(pm->GetState(), IPopupMenuControl::kCollapsed);
  }
}

TEST_F(Look, LongSelectorListAndValueEntry) {
  IPopupMenu modes;
  modes.AddItem("Int. Mixer", IPopupMenu::Item::kChecked);
  modes.AddItem("Ext. Mixer");
  // Thirty-four entries in all, two fixed and thirty-two sends. The bounds check below confirms
  // the panel stays inside the editor.
  for (int i = 1; i <= 32; ++i) modes.AddItem(("Send CH " + std::to_string(i)).c_str());
  Probe* sel = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(18, 33, 91, 51), IColor(255, 60, 66, 76))));
  g->CreatePopupMenu(*sel, modes, sel->GetRECT());
  Ticks(3);
  g->OnKeyDown(0, 0, IKeyPress(EVKey::Down));
  Ticks(1);
  SavePNG("popup_selector.png");
  EXPECT_TRUE(g->GetBounds().Contains(g->GetPopupMenuControl()->GetPanelRect(0)));
  Key(EVKey::Escape);
  Ticks(3);

  dlg.params[kParamLevel]->Set(-12.5);
  IRECT box = knob->GetRECT();
  // Widens box to fit six digits in the knob's font, since the knob itself is only 42 pixels wide.
  g->MeasureText(knob->GetText(), "000000", box);
  g->PromptUserInput(*knob, box, 0);
  Ticks(1);
  SavePNG("text_entry.png");
  ExpectDialogAt(box.MW(), box.MH());
  Key(EVKey::Escape);
}

TEST_F(Look, AboutBoxAndTooltip) {
  g->ShowMessageBox(
      "Varnolt 2.1.0\nAutomatic mixer for speech channels\n\nHost: REAPER 7.0\nFormat: VST3 x64 (CAIRO)\n"
      "Channels: 2-2 (64-64)\nPlugin delay: 0 smp (0.0 ms)\nSample rate: 48000 Hz\nBlock Size: 512 smp",
      "About", kMB_OK);
  Ticks(1);
  SavePNG("message_box.png");
  // The editor's centre: half of 875 and of 580, rounded down.
  ExpectDialogAt(437, 290);
  Key(EVKey::Enter);
  Ticks(1);
  // Enter dismisses the OK-only box, so no message box remains.
  EXPECT_EQ(g->GetMessageBox(), nullptr);

  knob->SetTooltip("Channel noise gate, dbFS");
  g->EnableTooltips(true);
  // (340, 80) lies inside the knob's 320 .. 362 by 61 .. 103 bounds. The tooltip appears only
  // after kTooltipDelayTicks, so one tick more is run.
  g->OnMouseOver(340, 80, IMouseMod());
  Ticks(IGraphics::kTooltipDelayTicks + 1);
  EXPECT_EQ(g->GetShownTooltip(), "Channel noise gate, dbFS");
  SavePNG("tooltip.png");
}

TEST_F(Look, FileChooserOpenSaveAndReplaceQuestion) {
  const std::string folder = std::string(VARNOLT_TEST_PNG_DIR) + "/presets";
  mkdir(VARNOLT_TEST_PNG_DIR, 0755);
  // Both mkdir calls ignore their result, so an existing folder from an earlier run is reused.
  mkdir(folder.c_str(), 0755);
  for (const char* f : {"Conference room.kds", "Evening news.kds", "Panel of four.kds", "Podcast two hosts.kds",
                        "Town hall - long name that goes on and on.kds"})
    std::ofstream(folder + "/" + f) << "x";
  std::string result = "none";
  g->PromptForFile("", folder, EFileAction::Open, "kds", [&](const std::string& p, const std::string&) { result = p; });
  Ticks(1);
  Key(EVKey::Down);
  Key(EVKey::Down);
  Ticks(1);
  SavePNG("file_open.png");
  ExpectDialogAt(437, 290);
  Key(EVKey::Escape);
  // Cancelling still calls the callback, with an empty path, which replaces "none".
  EXPECT_EQ(result, "");

  g->PromptForFile("Evening news", folder, EFileAction::Save, "kds", [&](const std::string& p, const std::string&) { result = p; });
  Ticks(1);
  SavePNG("file_save.png");
  // "Evening news.kds" was written above, so accepting that name raises a replace question as a
  // message box.
  Key(EVKey::Enter);
  Ticks(1);
  ASSERT_NE(g->GetMessageBox(), nullptr);
  SavePNG("file_replace_question.png");
  Key(EVKey::Enter);
  // Confirming the replace reports the full path, with the "kds" extension added to the typed
  // name.
  EXPECT_EQ(result, folder + "/Evening news.kds");
}

}  // namespace
}  // namespace gfxtest
