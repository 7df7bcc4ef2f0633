// The plug-in menu and the preset menu, entry by entry and choice by choice, through the
// editor's own pop-up menu and file prompt.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editor/controls/EditorControls.h"
#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/URLLauncher.h"
#include "tests/editor/EditorRig.h"
#include "tests/editor/LaidOutEditor.h"
#include "tests/support/WithoutFileOverride.h"

namespace varnolt {
namespace {

using iplug::IKeyPress;
using iplug::IMouseMod;
using iplug::IPopupMenu;
using iplug::IPopupMenuControl;
using iplug::IRECT;

// Every simulated click below uses these modifiers for both the press and the release.
constexpr IMouseMod kLeft(true);
// Exact address the changelog entry must hand to the launcher; the tests compare the recorded
// argument to this string.
constexpr const char* kChangelog = "https://keldrith.example/products/ostrel#Changelog";

// A menu as lines: "---" a separator, "[x] " a marked entry, "Title > a | [x] b" a submenu.
std::vector<std::string> Describe(const IPopupMenu& menu) {
  // One string per root entry, in menu order, so a whole menu can be compared with a single vector
  // equality.
  std::vector<std::string> lines;
  for (int i = 0; i < menu.NItems(); ++i) {
    const IPopupMenu::Item* item = menu.GetItem(i);
    // A separator shows as "---" whatever its check state. Any other entry is its text, with "[x]
    // " in front when checked; a checked "Tooltips" gives "[x] Tooltips".
    std::string line = item->GetIsSeparator() ? "---" : (item->GetChecked() ? "[x] " : "") + item->GetText();
    // Only one level of submenu is spelled out. Its items follow " >" and are joined by " |", each
    // with a space before it, as in "Reverse Mixing Off/On > [x] Off | On". A submenu inside a
    // submenu shows only its item text.
    if (const IPopupMenu* sub = item->GetSubmenu()) {
      line += " >";
      for (int k = 0; k < sub->NItems(); ++k)
        line += std::string(k ? " |" : "") + " " + (sub->GetItem(k)->GetChecked() ? "[x] " : "") +
                sub->GetItem(k)->GetText();
    }
    lines.push_back(line);
  }
  return lines;
}

// A bare editor holding just the plug-in menu and the preset menu, plus the pop-up and text entry
// controls they open. Tests drive it only through clicks, keys and idle ticks.
class Menus : public testing::Test {
 protected:
  // Runs once for the suite, so the two-frame 22 by 22 strip is registered before any SetUp loads
  // it by name.
  static void SetUpTestSuite() {
    test::RegisterFrameStrip("menubutton.png", 2, 22, 22);
  }
  void SetUp() override {
    // Made first in SetUp, so any address opened during setup or a test is recorded rather than
    // launched. Members are destroyed in reverse order, so this goes before `ed` and resets the
    // launcher while the editor still exists.
    urls = std::make_unique<Launches>();
    test::LoadTestFont(*ed.g, "Verdana Bold");
    // Popup() dereferences the pop-up control without a check, so it must be attached before any
    // menu is opened.
    ed.g->AttachPopupMenuControl();
    ed.g->AttachTextEntryControl();
    const iplug::IBitmap button = ed.g->LoadBitmap("menubutton.png", 2);
    Varnolt& p = *ed.plug;
    // The rectangles set where clicks land. The name area runs from x 400 to 552, so
    // OpenPresetMenu clicks at (450,25). The previous button starts at 351 and the next at 373,
    // each 22 wide, so the tests click them at 362 and 384.
    preset = new IBPresetMenuKd(&p, IRECT(351, 14, 577, 36), IRECT(395, 14, 577, 36), IRECT(400, 14, 552, 36),
                                iplug::IText(16.f, iplug::IColor(255, 159, 160, 161), "Verdana Bold"), 351, 14, button,
                                373, 14, button, kCmdLoadPreset, kCmdSavePreset, kCmdSaveDefaultPreset,
                                kCmdRescanUserPresets, -1, -1, p.mPresetStore, p.DataPath(), "kds", "kds", 19, true,
                                false);
    ed.g->AttachControl(preset, kCtrlTagPresetMenu);
    // Its 22 px button starts at (195,14), so OpenInfoMenu clicks at (200,20). The three option
    // parameters appear as the Off/On submenus in this same order in PluginMenuEntries.
    info = new IBInfoMenuKd(&p, 195, 14, button, kCmdAbout, kCmdCheckUpdate, p.DataPath(), "", kChangelog,
                            kToggleTooltips, -1, -1, -1, kCmdResetGUIScale, kCmdMinGUIScale,
                            {kPropagateSenderGain, kEnableDAWSync, kReverseMixing}, {}, {}, {p.GetExtraParam(0)},
                            p.ExtraParamBase());
    ed.g->AttachControl(info, kCtrlTagPluginMenu);
    // The editor is opened only after both menus are attached. The data folder is then emptied of
    // presets and manuals, so every test starts with no User list and no manual.
    ed.plug->OnUIOpen();
    ClearUserFiles();
  }
  // Cleared again so files written by one test never reach the next.
  void TearDown() override { ClearUserFiles(); }
  void ClearUserFiles() {
    // With the error_code overload, a data folder that does not exist yet gives an empty walk
    // instead of an exception. The fresh-account tests start in exactly that state.
    std::error_code missing;
    for (const auto& e : std::filesystem::directory_iterator(ed.plug->DataPath(), missing))
      if (e.path().extension() == ".kds" || e.path().extension() == ".pdf") std::filesystem::remove(e.path());
  }
  // Each step runs the plug-in's idle work first, then the editor's tick, the order in which a
  // host drives them.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ed.plug->OnIdle();
      ed.g->OnTick();
    }
  }
  // Unchecked: only valid once SetUp has attached the pop-up control.
  IPopupMenuControl& Popup() { return *ed.g->GetPopupMenuControl(); }
  // Opens a menu by clicking its button and lets it expand.
  void OpenInfoMenu() { OpenAt(200, 20); }
  // A point inside the preset name area, away from both arrow buttons.
  void OpenPresetMenu() { OpenAt(450, 25); }
  void OpenAt(float x, float y) {
    // Five ticks let a menu from an earlier step finish collapsing, and five more let the new one
    // expand. An ASSERT in this void helper ends only the helper, so the calling test keeps
    // running after a failure here.
    Tick(5);  // an earlier menu has collapsed
    ed.Click(x, y);
    Tick(5);
    ASSERT_EQ(Popup().GetState(), IPopupMenuControl::kExpanded);
  }
  // Chooses with the mouse: the item `path[0]` of the root, then of its submenus.
  void Choose(std::vector<int> path) {
    // Each level is hovered and given two ticks so its submenu opens; only the last level is
    // clicked. The path {reverse, 1} hovers the option's entry, then clicks "On" in its submenu.
    for (size_t level = 0; level < path.size(); ++level) {
      // An empty rectangle means that level's menu is not on screen, and the choice stops there.
      const IRECT r = Popup().GetItemRect(static_cast<int>(level), path[level]);
      ASSERT_FALSE(r.Empty()) << "level " << level;
      ed.g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
      Tick(2);
      if (level + 1 == path.size()) {
        ed.g->OnMouseDown(r.MW(), r.MH(), kLeft);
        ed.g->OnMouseUp(r.MW(), r.MH(), kLeft);
      }
    }
  }
  // The position of the entry with this text in the root menu.
  static int Entry(const IPopupMenu& menu, const std::string& text) {
    // Exact text match on root entries only, returning the first match. An unknown text records a
    // non-fatal failure and yields -1, and the test keeps running.
    for (int i = 0; i < menu.NItems(); ++i)
      if (menu.GetItem(i)->GetText() == text) return i;
    ADD_FAILURE() << "no entry " << text;
    return -1;
  }
  // Counts the "param" messages the link recorded for one index. Tests compare this count before
  // and after an action to prove exactly one message, or none, went to the host.
  int HostParamCalls(int idx) const {
    int n = 0;
    for (const auto& c : ed.link.Of("param")) n += c.idx == idx;
    return n;
  }
  // One key-down per character, each sent as a one-character string: "My Mix" sends six presses,
  // the space included.
  void Type(const std::string& text) {
    for (char ch : text) ed.g->OnKeyDown(450, 25, IKeyPress::Char(std::string(1, ch).c_str()));
  }

  // Keeps only argv[1], the address. at(1) throws if the launcher is ever called with fewer than
  // two arguments.
  struct Launches {
    Launches() {
      iplug::SetURLLauncher([this](const std::vector<std::string>& argv) {
        opened.push_back(argv.at(1));
        return true;
      });
    }
    // Restores no launcher, so nothing opened after the fixture is recorded into a dead object.
    ~Launches() { iplug::SetURLLauncher(nullptr); }
    std::vector<std::string> opened;
  };

  test::BareEditor ed;
  // Kept to read each control's menu, file path and factory position directly.
  IBPresetMenuKd* preset = nullptr;
  IBInfoMenuKd* info = nullptr;
  std::unique_ptr<Launches> urls;
};

// The expected marks are a new instance's values: Tooltips on, DAW Sync on, the other two options
// off.
TEST_F(Menus, PluginMenuEntries) {
  OpenInfoMenu();
  const std::vector<std::string> expected = {
      ">> Plugin menu <<", "---", "About ...", "---", "Open manual ...", "Changelog ...", "Check for update ...",
      "---", "Open data folder ...", "---", "[x] Tooltips", "---", "Reset GUI scale", "Set min GUI scale", "---",
      "Propagate sender gain Off/On > [x] Off | On", "Enable DAW Sync Off/On > Off | [x] On",
      "Reverse Mixing Off/On > [x] Off | On", "---",
      "Fixed GUI Scale > 50% | 75% | 100% | 125% | 150% | 175% | 200% | 225% | 250% | 275% | 300%",
  };
  EXPECT_EQ(Describe(info->GetMenu()), expected);
  // A pointer comparison: the pop-up shows the control's own menu object, so Describe on it reads
  // exactly what is on screen.
  EXPECT_EQ(Popup().GetMenuAtLevel(0), &info->GetMenu());
}

TEST_F(Menus, PluginMenuCommandsAndAddresses) {
  struct Case {
    const char* entry;
    std::function<bool()> done;
  } cases[] = {
      {"About ...", [&] { return bool(ed.plug->mShowAboutRequest); }},
      {"Check for update ...", [&] { return bool(ed.plug->mUpdateCheckRequest); }},
      {"Changelog ...", [&] { return urls->opened == std::vector<std::string>{kChangelog}; }},
      {"Open data folder ...",
       [&] { return urls->opened == std::vector<std::string>{"file://" + ed.plug->DataPath()}; }},
  };
  // Each case reopens the menu. Afterwards both request flags and the recorded addresses are
  // cleared, so the next case's check sees only its own effect.
  for (const Case& c : cases) {
    OpenInfoMenu();
    Choose({Entry(info->GetMenu(), c.entry)});
    EXPECT_TRUE(c.done()) << c.entry;
    ed.plug->mShowAboutRequest = false;
    ed.plug->mUpdateCheckRequest = false;
    urls->opened.clear();
  }
}

// A missing manual opens nothing and says where it was looked for.
TEST_F(Menus, AMissingManualSaysWhereItWasLookedFor) {
  // The path the message must quote in full.
  const std::string manual = ed.plug->DataPath() + "/Varnolt manual.pdf";
  OpenInfoMenu();
  Choose({Entry(info->GetMenu(), "Open manual ...")});
  EXPECT_TRUE(urls->opened.empty());
  iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
  ASSERT_NE(box, nullptr) << "nothing said about the missing manual";
  // A search in the text, so the wording around the path is free.
  EXPECT_NE(box->GetText().find(manual), std::string::npos) << box->GetText();
  box->Close(iplug::kOK);
  // The ticks let the closed box go away before the menu is opened again.
  Tick(2);
  // A one-line file is enough to make the manual exist. The address then carries the space
  // encoded: "Varnolt manual.pdf" becomes "Varnolt%20manual.pdf".
  std::ofstream(manual) << "%PDF-1.4\n";
  OpenInfoMenu();
  Choose({Entry(info->GetMenu(), "Open manual ...")});
  ASSERT_EQ(urls->opened.size(), 1u);
  EXPECT_EQ(urls->opened[0], "file://" + ed.plug->DataPath() + "/Varnolt%20manual.pdf");
  EXPECT_EQ(ed.g->GetMessageBox(), nullptr);
}

// Tooltips starts on. One choice turns both the parameter and the plug-in's field to 0 and sends
// exactly one message to the host. The mark is read again from the menu after reopening.
TEST_F(Menus, TooltipsToggleAndTheMarkFollows) {
  OpenInfoMenu();
  Choose({Entry(info->GetMenu(), "Tooltips")});
  EXPECT_EQ(ed.plug->GetParam(kToggleTooltips)->Int(), 0);
  EXPECT_EQ(ed.plug->mTooltips, 0);
  EXPECT_EQ(HostParamCalls(kToggleTooltips), 1);
  OpenInfoMenu();
  EXPECT_FALSE(info->GetMenu().GetItem(Entry(info->GetMenu(), "Tooltips"))->GetChecked());
  Choose({Entry(info->GetMenu(), "Tooltips")});
  EXPECT_EQ(ed.plug->GetParam(kToggleTooltips)->Int(), 1);
}

TEST_F(Menus, GUIScaleEntries) {
  struct Case {
    std::vector<std::string> entry;  // root entry, then submenu item
    double scale;
  } cases[] = {
      {{"Set min GUI scale"}, 0.5},
      {{"Reset GUI scale"}, 1.0},
      {{"Fixed GUI Scale", "150%"}, 1.5},
      {{"Fixed GUI Scale", "150%"}, 1.5},  // the same choice again still applies
      {{"Fixed GUI Scale", "300%"}, 3.0},
      {{"Fixed GUI Scale", "50%"}, 0.5},
  };
  // Every case starts from 2.0 on both the parameter and the plug-in's field, with the changed
  // flag cleared. None of the listed choices equals that start, so each one must change the value
  // and send one message.
  for (const Case& c : cases) {
    ed.plug->GetParam(kGUIScale)->Set(2.0);
    ed.plug->mGUIScale = 2.0;
    ed.plug->mGUIScaleChanged = false;
    const int calls = HostParamCalls(kGUIScale);
    OpenInfoMenu();
    std::vector<int> path = {Entry(info->GetMenu(), c.entry[0])};
    // The second name is looked up inside the first entry's submenu, for example "150%" under
    // "Fixed GUI Scale".
    if (c.entry.size() > 1) path.push_back(Entry(*info->GetMenu().GetItem(path[0])->GetSubmenu(), c.entry[1]));
    Choose(path);
    EXPECT_DOUBLE_EQ(ed.plug->GetParam(kGUIScale)->Value(), c.scale) << c.entry.back();
    EXPECT_TRUE(ed.plug->mGUIScaleChanged) << c.entry.back();
    EXPECT_EQ(HostParamCalls(kGUIScale), calls + 1) << c.entry.back();
    // The scale is only taken once the menu has collapsed, which takes several ticks after the
    // click.
    Tick(10);  // the editor takes the scale once the menu has closed
    EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), static_cast<float>(c.scale));
  }
}

// Choosing the value already set must send nothing to the host.
TEST_F(Menus, OptionSubmenusSendOnlyChanges) {
  OpenInfoMenu();
  const int reverse = Entry(info->GetMenu(), "Reverse Mixing Off/On");
  // Item 1 of the submenu is "On".
  Choose({reverse, 1});
  EXPECT_EQ(ed.plug->GetParam(kReverseMixing)->Int(), 1);
  EXPECT_EQ(ed.plug->mReverseMixing, 1);
  EXPECT_EQ(HostParamCalls(kReverseMixing), 1);
  // The mark shows the value at the click; choosing the current value sends nothing.
  OpenInfoMenu();
  EXPECT_EQ(Describe(info->GetMenu())[reverse], "Reverse Mixing Off/On > Off | [x] On");
  Choose({reverse, 1});
  EXPECT_EQ(HostParamCalls(kReverseMixing), 1);
  // A host change shows at the next opening.
  ed.plug->GetParam(kEnableDAWSync)->Set(0);
  // The value set with a host origin, the way a host automation change arrives.
  ed.plug->OnParamChange(kEnableDAWSync, iplug::kHost, 0);
  OpenInfoMenu();
  // The DAW Sync entry sits just before Reverse Mixing in the root menu, hence reverse - 1.
  EXPECT_EQ(Describe(info->GetMenu())[reverse - 1], "Enable DAW Sync Off/On > [x] Off | On");
  Choose({reverse - 1, 1});
  EXPECT_EQ(ed.plug->mDAWSync, 1);
}

// Neither Escape nor a title entry may reach the host, open an address or raise a request. The two
// menus differ only in whether their control is left dirty.
TEST_F(Menus, DismissalOnlyRedraws) {
  OpenInfoMenu();
  Tick();
  // Baseline for every later comparison: any message sent to the host would grow this count.
  const size_t calls = ed.link.calls.size();
  ed.g->OnKeyDown(0, 0, IKeyPress(iplug::EVKey::Escape));
  EXPECT_TRUE(info->IsDirty());
  EXPECT_EQ(ed.link.calls.size(), calls);
  EXPECT_FALSE(ed.plug->mShowAboutRequest || ed.plug->mUpdateCheckRequest || ed.plug->mGUIScaleChanged);
  // The title entry does nothing either.
  OpenInfoMenu();
  // Entry 0 is the ">> Plugin menu <<" title.
  Choose({0});
  EXPECT_EQ(ed.link.calls.size(), calls);
  EXPECT_TRUE(urls->opened.empty());

  OpenPresetMenu();
  Tick();
  ed.g->OnKeyDown(0, 0, IKeyPress(iplug::EVKey::Escape));
  EXPECT_FALSE(preset->IsDirty());
  // Its title entry only redraws.
  const std::string name = ed.plug->GetPresetName(0);
  OpenPresetMenu();
  Choose({0});
  EXPECT_TRUE(preset->IsDirty());
  EXPECT_EQ(ed.link.calls.size(), calls);
  // The title entry redraws but leaves the current preset's name as it was.
  EXPECT_EQ(ed.plug->GetPresetName(0), name);
}

// With no .kds file in the data folder, no "User" line follows the five factory presets.
TEST_F(Menus, PresetMenuEntriesWithAnEmptyFolder) {
  OpenPresetMenu();
  const std::vector<std::string> expected = {
      ">> Preset menu <<", "---", "Load preset ...", "Reset to default", "---", "Save preset ...", "Save as default",
      "---", "Factory > Init | Normal Mixing | Auto Mixing | Auto Balanced Mixing | Prio Mixing",
  };
  EXPECT_EQ(Describe(preset->GetMenu()), expected);
}

TEST_F(Menus, PresetRoundTripThroughTheFilePrompt) {
  const std::string folder = ed.plug->DataPath();
  // Save: the prompt opens in the data folder with an empty name.
  ed.plug->GetParam(kNoiseGate_db)->Set(-42.0);
  ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  OpenPresetMenu();
  Choose({Entry(preset->GetMenu(), "Save preset ...")});
  iplug::IFileDialogOverlay* dialog = ed.g->GetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetAction(), iplug::EFileAction::Save);
  EXPECT_EQ(dialog->GetFolder(), folder);
  // The prompt opens in the data folder with an empty name field.
  EXPECT_EQ(dialog->GetNameField(), "");
  Type("My Mix");
  dialog->Confirm();
  // The typed name gets ".kds" appended and lands in the data folder.
  EXPECT_EQ(preset->FilePath(), folder + "/My Mix.kds");
  ASSERT_TRUE(std::filesystem::exists(folder + "/My Mix.kds"));

  // A file added while the editor is open shows at the next opening, by its stored name.
  ed.plug->SavePresetXML(*ed.plug, folder + "/zz.kds", "Added Later", false, false, nullptr);
  OpenPresetMenu();
  const std::vector<std::string> lines = Describe(preset->GetMenu());
  EXPECT_EQ(lines.back(), "User > My Mix | Added Later");

  // Recall from the user list.
  ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
  ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  // The last root entry is the User submenu; item 0 is "My Mix".
  Choose({preset->GetMenu().NItems() - 1, 0});
  EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -42.0);
  EXPECT_EQ(ed.plug->mNoiseGateDb, -42.0);
  EXPECT_EQ(ed.plug->GetPresetName(0), "My Mix");
  // Recalling a user preset puts the factory position back at 0, so next moves to position 1,
  // "Normal Mixing".
  EXPECT_EQ(preset->FactoryPos(), 0);
  ed.Click(384, 25);  // next: the factory list goes on from its start
  EXPECT_EQ(ed.plug->GetPresetName(0), "Normal Mixing");

  // Load through the prompt.
  ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
  ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  OpenPresetMenu();
  Choose({Entry(preset->GetMenu(), "Load preset ...")});
  dialog = ed.g->GetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetAction(), iplug::EFileAction::Open);
  // The prompt lists file names with their extension, sorted: "My Mix.kds" before "zz.kds".
  ASSERT_EQ(dialog->GetFiles(), (std::vector<std::string>{"My Mix.kds", "zz.kds"}));
  // Clicking the first row selects it before Confirm.
  const IRECT file = dialog->GetFileRect(0);
  ed.g->OnMouseDown(file.MW(), file.MH(), kLeft);
  ed.g->OnMouseUp(file.MW(), file.MH(), kLeft);
  dialog->Confirm();
  EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -42.0);
}

// One rule for which files are presets: the User list and the "Load preset ..." prompt show
// the same files.
TEST_F(Menus, TheUserListAndTheLoadPromptShowTheSameFiles) {
  const std::string folder = ed.plug->DataPath();
  struct Case {
    const char* file;
    bool listed;
  } cases[] = {
      {"Plain.kds", true},    {"Upper.KDS", true},      {"Mixed.KdS", true},    {"two.dots.kds", true},
      {"backup.kds.bak", false}, {"name.kdsx", false},  {"kds", false},         {".kds", false},
      {".hidden.kds", false},  {"notes.txt", false},
  };
  // std::sort compares bytes, so capitals sort first: "Mixed.KdS", "Plain.kds", "Upper.KDS",
  // "two.dots.kds".
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // Each file stores its own file name as its name, so the User line and the prompt should show
    // the same strings.
    ASSERT_TRUE(ed.plug->SavePresetXML(*ed.plug, folder + "/" + c.file, c.file, false, false, nullptr));
    if (c.listed) expected.push_back(c.file);
  }
  // A directory whose name ends in .kds must not be listed either.
  std::filesystem::create_directory(folder + "/folder.kds");
  std::sort(expected.begin(), expected.end());
  OpenPresetMenu();
  std::string userLine = "User >";
  for (size_t i = 0; i < expected.size(); ++i) userLine += std::string(i ? " |" : "") + " " + expected[i];
  EXPECT_EQ(Describe(preset->GetMenu()).back(), userLine);
  Choose({Entry(preset->GetMenu(), "Load preset ...")});
  ASSERT_NE(ed.g->GetFileDialog(), nullptr);
  EXPECT_EQ(ed.g->GetFileDialog()->GetFiles(), expected);
  ed.g->GetFileDialog()->CancelDialog();
  // Removed by name: ClearUserFiles compares the extension case-sensitively and would leave
  // "Upper.KDS", "Mixed.KdS" and the non-.kds files behind.
  for (const Case& c : cases) std::filesystem::remove(folder + "/" + c.file);
  std::filesystem::remove(folder + "/folder.kds");
}

// Both prompts are cancelled. Neither may set a file path, write a file or change a parameter.
TEST_F(Menus, CancelledPromptsChangeNothing) {
  const std::string folder = ed.plug->DataPath();
  ed.plug->SavePresetXML(*ed.plug, folder + "/a.kds", "A", false, false, nullptr);
  ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
  ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  for (const char* entry : {"Load preset ...", "Save preset ..."}) {
    OpenPresetMenu();
    Choose({Entry(preset->GetMenu(), entry)});
    ASSERT_NE(ed.g->GetFileDialog(), nullptr) << entry;
    ed.g->GetFileDialog()->CancelDialog();
    EXPECT_EQ(preset->FilePath(), "") << entry;
    EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -10.0) << entry;
  }
  std::vector<std::string> files;
  // The walk's order is unspecified, which is harmless here because exactly one file is expected.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".kds") files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"a.kds"});
}

// A failed save must say why in a box. The caption names the action, the text quotes the file name
// and carries the system's reason.
TEST_F(Menus, AFailedSaveSaysWhyInTheEditor) {
  const std::string folder = ed.plug->DataPath();
  auto expectMessage = [&](const char* caption, const std::string& file, const std::string& reason) {
    Tick(2);
    iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
    ASSERT_NE(box, nullptr) << file;
    EXPECT_EQ(box->GetCaption(), caption);
    EXPECT_NE(box->GetText().find("\"" + file + "\""), std::string::npos) << box->GetText();
    EXPECT_NE(box->GetText().find(reason), std::string::npos) << box->GetText();
    box->Close(iplug::kOK);
    Tick(2);
  };
  {
    // A folder the user may not write to (as a user sees it, also when the tests run as root).
    chmod(folder.c_str(), 0555);
    test::WithoutFileOverride asUser;
    OpenPresetMenu();
    Choose({Entry(preset->GetMenu(), "Save preset ...")});
    ASSERT_NE(ed.g->GetFileDialog(), nullptr);
    Type("My Mix");
    ed.g->GetFileDialog()->Confirm();
    expectMessage("Save preset", "My Mix.kds", "Permission denied");
    // Write permission is restored inside the block, before the next save and before TearDown
    // deletes files.
    chmod(folder.c_str(), 0755);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/My Mix.kds"));

  // A folder where the default preset would go.
  const std::string defaultFile = ed.plug->PresetPath() + "/default.kds";
  // A directory at the default preset's path makes writing that file fail.
  std::filesystem::create_directory(defaultFile);
  OpenPresetMenu();
  Choose({Entry(preset->GetMenu(), "Save as default")});
  expectMessage("Save as default", "default.kds", "Is a directory");
  std::filesystem::remove(defaultFile);
}

// A user preset with a value that cannot be read is broken as a whole: choosing it recalls
// nothing and the editor says which file it was.
TEST_F(Menus, AUserPresetWithAnUnreadableValueRecallsNothingAndSaysSo) {
  // Only a plain finite number may be recalled. Any other value, or none at all, makes the whole
  // file recall nothing.
  struct ValueCase {
    const char* what;
    const char* val;  // the NoiseGate attribute in the file; null: none
    bool recalled;
  };
  const ValueCase cases[] = {
      {"empty", "", false},
      {"not a number", "abc", false},
      {"cut inside its exponent", "1e", false},
      {"a number with a tail", "-7dB", false},
      {"NaN", "nan", false},
      {"infinite", "-inf", false},
      {"no val", nullptr, false},
      {"a number", "-7.000000", true},
  };
  const std::string folder = ed.plug->DataPath();
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file is written each time, so every case starts from an untouched value.
    ed.plug->SavePresetXML(*ed.plug, folder + "/values.kds", "Values", false, false, nullptr);
    std::ifstream in(folder + "/values.kds", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string gate = "<Param name=\"NoiseGate\" val=\"";
    const size_t at = text.find(gate);
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('"', at + gate.size());
    // Everything from the attribute's start through its closing quote is replaced. A case without
    // a value keeps only the element start, so the file has no val attribute at all.
    text.replace(at, end + 1 - at, c.val ? gate + c.val + "\"" : std::string("<Param name=\"NoiseGate\""));
    std::ofstream(folder + "/values.kds", std::ios::binary) << text;

    // Name, gate and the Hold value are taken as a baseline, so a failed recall can be shown to
    // have touched nothing, the other parameters included.
    ed.plug->GetPreset(0)->SetName("Before");
    ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
    ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
    const double hold = ed.plug->GetParam(kHold_pct)->Value();
    OpenPresetMenu();
    ASSERT_EQ(Describe(preset->GetMenu()).back(), "User > Values");
    Choose({preset->GetMenu().NItems() - 1, 0});
    Tick(2);
    iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
    if (c.recalled) {
      EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -7.0);
      EXPECT_EQ(ed.plug->GetPresetName(0), "Values");
      EXPECT_EQ(box, nullptr);
    } else {
      EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -10.0);
      EXPECT_EQ(ed.plug->mNoiseGateDb, -10.0);
      EXPECT_EQ(ed.plug->GetParam(kHold_pct)->Value(), hold);
      EXPECT_EQ(ed.plug->GetPresetName(0), "Before");
      EXPECT_NE(box, nullptr);
      // Without a box there is nothing to close, so the case ends here.
      if (!box) continue;
      EXPECT_EQ(box->GetCaption(), "Load preset");
      EXPECT_NE(box->GetText().find("\"values.kds\""), std::string::npos) << box->GetText();
      box->Close(iplug::kOK);
      Tick(2);
    }
  }
}

// "Load preset ..." refuses what the User list refuses and says so in the same words; a file
// saved with a UTF-8 byte order mark loads as the same file without one.
TEST_F(Menus, AFileThePromptCannotLoadRecallsNothingAndSaysSo) {
  struct FileCase {
    const char* what;
    // "a sound preset" has both strings empty, so its file is left exactly as saved.
    const char* from;  // replaced in a sound file; empty: prefixed with `to`
    const char* to;
    bool recalled;
  };
  const FileCase cases[] = {
      {"a sound preset", "", "", true},
      {"a UTF-8 byte order mark", "", "\xEF\xBB\xBF", true},
      {"an unreadable value", "val=\"-7.000000\"", "val=\"abc\"", false},
      {"a broken parameter list", "<Param name=\"Hold\"", "<Value name=\"Hold\"", false},
      {"another plug-in", ">Varnolt<", ">Other<", false},
      {"not XML", "<?xml", "\x89PNG<", false},
  };
  const std::string folder = ed.plug->DataPath();
  const std::string path = folder + "/case.kds";
  auto write = [&](const FileCase& c) {
    // Saved with the gate at -7 and then set to -10, so a recall shows as a return to -7.
    ed.plug->GetParam(kNoiseGate_db)->Set(-7.0);
    ASSERT_TRUE(ed.plug->SavePresetXML(*ed.plug, path, "Case", false, false, nullptr));
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // An empty `from` means the `to` bytes go in front of the file, which is how the byte order
    // mark is added.
    if (*c.from) {
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from;
      text.replace(at, std::strlen(c.from), c.to);
    } else {
      text.insert(0, c.to);
    }
    std::ofstream(path, std::ios::binary) << text;
    ed.plug->GetPreset(0)->SetName("Before");
    ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
    ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  };
  // Reads the box as "caption: text", or "(none)" when no box is shown, and closes it so the next
  // case starts clean.
  auto takeMessage = [&]() {
    Tick(2);
    iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
    if (!box) return std::string("(none)");
    const std::string said = box->GetCaption() + ": " + box->GetText();
    box->Close(iplug::kOK);
    Tick(2);
    return said;
  };

  // What the User list says when it cannot recall this file.
  write(cases[2]);
  OpenPresetMenu();
  ASSERT_EQ(Describe(preset->GetMenu()).back(), "User > Case");
  Choose({preset->GetMenu().NItems() - 1, 0});
  const std::string told = takeMessage();
  ASSERT_NE(told.find("\"case.kds\""), std::string::npos) << told;

  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    write(c);
    const double hold = ed.plug->GetParam(kHold_pct)->Value();
    OpenPresetMenu();
    Choose({Entry(preset->GetMenu(), "Load preset ...")});
    iplug::IFileDialogOverlay* dialog = ed.g->GetFileDialog();
    ASSERT_NE(dialog, nullptr);
    // The only file in the folder: SetUp cleared it, and every case reuses the same path.
    ASSERT_EQ(dialog->GetFiles(), std::vector<std::string>{"case.kds"});
    const IRECT file = dialog->GetFileRect(0);
    ed.g->OnMouseDown(file.MW(), file.MH(), kLeft);
    ed.g->OnMouseUp(file.MW(), file.MH(), kLeft);
    dialog->Confirm();
    const std::string said = takeMessage();
    if (c.recalled) {
      EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -7.0);
      EXPECT_EQ(ed.plug->mNoiseGateDb, -7.0);
      EXPECT_EQ(ed.plug->GetPresetName(0), "Case");
      EXPECT_EQ(said, "(none)");
    } else {
      EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -10.0);
      EXPECT_EQ(ed.plug->mNoiseGateDb, -10.0);
      EXPECT_EQ(ed.plug->GetParam(kHold_pct)->Value(), hold);
      EXPECT_EQ(ed.plug->GetPresetName(0), "Before");
      // Word for word the same message the User list gave.
      EXPECT_EQ(said, told);
    }
  }
}

TEST_F(Menus, SaveAsDefaultAndResetToDefault) {
  const std::string defaultFile = ed.plug->PresetPath() + "/default.kds";
  // Removed first, so the file's existence afterwards proves the menu wrote it.
  std::filesystem::remove(defaultFile);
  OpenPresetMenu();
  Choose({Entry(preset->GetMenu(), "Save as default")});
  EXPECT_TRUE(std::filesystem::exists(defaultFile));
  std::filesystem::remove(defaultFile);

  // Mode and gate are moved away from their defaults, so the reset has something to undo.
  ed.plug->GetParam(kPluginMode)->Set(kPluginModeExtMixer);
  ed.plug->OnParamChange(kPluginMode, iplug::kHost, 0);
  ed.plug->GetParam(kNoiseGate_db)->Set(-10.0);
  ed.plug->OnParamChange(kNoiseGate_db, iplug::kHost, 0);
  OpenPresetMenu();
  Choose({Entry(preset->GetMenu(), "Reset to default")});
  EXPECT_EQ(ed.plug->mPluginMode, kPluginModeIntMixer);
  EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), ed.plug->GetParam(kNoiseGate_db)->GetDefault());
}

TEST_F(Menus, FactoryListByMenuAndButtons) {
  auto prevFrame = [&] { return ed.FrameAt(362, 25); };
  // Previous right after opening: already at the first preset, nothing recalled, pressed until released.
  const std::string nameBefore = ed.plug->GetPresetName(0);
  // At position 0 the previous button shows frame 2 while held and frame 1 once released, and
  // recalls nothing.
  ed.g->OnMouseDown(362, 25, kLeft);
  EXPECT_EQ(prevFrame(), 2);
  ed.g->OnMouseUp(362, 25, kLeft);
  EXPECT_EQ(prevFrame(), 1);
  EXPECT_EQ(ed.plug->GetPresetName(0), nameBefore);
  EXPECT_EQ(preset->FactoryPos(), 0);

  // Five clicks of next from position 0 reach positions 1 to 4. The fifth stays on "Prio Mixing":
  // the list does not wrap.
  const char* const order[] = {"Normal Mixing", "Auto Mixing", "Auto Balanced Mixing", "Prio Mixing", "Prio Mixing"};
  for (const char* name : order) {
    ed.Click(384, 25);
    EXPECT_EQ(ed.plug->GetPresetName(0), name);
  }
  EXPECT_EQ(preset->FactoryPos(), 4);
  // The tooltip takes the new name on the next tick.
  ed.g->OnTick();
  EXPECT_STREQ(preset->GetTooltip(), "Preset menu: Prio Mixing");

  // The menu's factory list sets the position the buttons go on from.
  OpenPresetMenu();
  const int factory = Entry(preset->GetMenu(), "Factory");
  // Item 2 of the Factory submenu is "Auto Mixing", which recalls its gate and mix mode. The
  // buttons then go on from that position: next gives 3, previous 2 again.
  Choose({factory, 2});
  EXPECT_EQ(ed.plug->GetPresetName(0), "Auto Mixing");
  EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -48.0);
  EXPECT_EQ(ed.plug->mMixMode, kMixModeAuto);
  ed.Click(384, 25);
  EXPECT_EQ(ed.plug->GetPresetName(0), "Auto Balanced Mixing");
  ed.Click(362, 25);
  EXPECT_EQ(ed.plug->GetPresetName(0), "Auto Mixing");
}

TEST_F(Menus, PresetNameTurnsWhiteOnHover) {
  // The brightest red channel in the name area after a redraw. The name is drawn in grey with a
  // red of 159, which lies inside the 120 to 170 window.
  auto brightest = [&] {
    ed.g->OnTick();
    int b = 0;
    for (int y = 16; y < 34; ++y)
      for (int x = 402; x < 550; ++x) b = std::max(b, int((iplug::ReadBackBufferPixel(*ed.g, x, y) >> 16) & 0xFF));
    return b;
  };
  const int normal = brightest();
  EXPECT_GT(normal, 120);
  EXPECT_LT(normal, 170);
  ed.g->OnMouseOver(450, 25, IMouseMod());
  EXPECT_GT(brightest(), 240);
}

// A fresh account: HOME holds nothing, or XDG_DATA_HOME names folders that do not exist yet.
struct Account {
  const char* what;
  // Which of the two environment layouts an account uses.
  bool xdgSet;  // XDG_DATA_HOME at HOME/a/b/c, else unset (HOME/.local/share)
};

// Sets HOME to a new temporary folder and sets or clears XDG_DATA_HOME for the account. The
// destructor puts both variables back and deletes the folder.
class FreshAccount {
 public:
  explicit FreshAccount(const Account& a) {
    for (auto& e : mSaved)
      if (const char* v = std::getenv(e.name)) e.value = v, e.had = true;
    // mkdtemp writes the unique name into this buffer, so it must be a writable array.
    char tmpl[] = "/tmp/varnolt-account-XXXXXX";
    mHome = mkdtemp(tmpl);
    setenv("HOME", mHome.c_str(), 1);
    if (a.xdgSet) setenv("XDG_DATA_HOME", (mHome + "/a/b/c").c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  ~FreshAccount() {
    for (const auto& e : mSaved) {
      if (e.had) setenv(e.name, e.value.c_str(), 1);
      else unsetenv(e.name);
    }
    std::filesystem::remove_all(mHome);
  }

 protected:
  std::string mHome;

 private:
  // Remembers whether each variable was set and to what, so an unset variable is unset again
  // rather than set empty.
  struct Saved {
    const char* name;
    std::string value;
    bool had = false;
  } mSaved[2] = {{"HOME", ""}, {"XDG_DATA_HOME", ""}};
};

// Bases are built in the order listed, so the environment is changed before Menus builds the
// editor and reads its paths. It is also restored only after the editor is gone.
class MenusInAFreshAccount : public FreshAccount, public Menus, public testing::WithParamInterface<Account> {
 protected:
  MenusInAFreshAccount() : FreshAccount(GetParam()) {}
};

// "Save preset ..." and "Save as default" make the folders they need, each new level for the
// user alone, also after the folders went away while the editor was open.
TEST_P(MenusInAFreshAccount, SavingMakesTheMissingFolders) {
  const std::string data = ed.plug->DataPath();
  // The first folder level created under HOME: "/a" with XDG_DATA_HOME set, "/.local" without.
  const std::string top = mHome + (GetParam().xdgSet ? "/a" : "/.local");
  ASSERT_EQ(data, (GetParam().xdgSet ? mHome + "/a/b/c" : mHome + "/.local/share") + "/Varnolt");
  auto saveBoth = [&](const char* when) {
    OpenPresetMenu();
    Choose({Entry(preset->GetMenu(), "Save preset ...")});
    ASSERT_NE(ed.g->GetFileDialog(), nullptr) << when;
    Type("Fresh");
    ed.g->GetFileDialog()->Confirm();
    OpenPresetMenu();
    Choose({Entry(preset->GetMenu(), "Save as default")});
    Tick(2);
    iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
    EXPECT_EQ(box, nullptr) << when << ": " << (box ? box->GetText() : "");
    if (box) box->Close(iplug::kOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/Fresh.kds")) << when;
    EXPECT_TRUE(std::filesystem::is_regular_file(ed.plug->PresetPath() + "/default.kds")) << when;
    // Walks up from the preset folder, removing the last path component each step, and stops once
    // the path is shorter than `top`. HOME itself is never checked; every level that saving
    // created must be 0700.
    for (std::string level = ed.plug->PresetPath(); level.size() >= top.size(); level.erase(level.rfind('/'))) {
      struct stat st {};
      ASSERT_EQ(stat(level.c_str(), &st), 0) << when << ": " << level;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << when << ": " << level;
    }
  };
  saveBoth("with the editor opened in a fresh account");
  // Deletes every level created so far while the editor stays open, so the second save must create
  // them again.
  std::filesystem::remove_all(top);
  saveBoth("after the folders were deleted with the editor open");
}

// Tests are named by the account's `what`, such as HomeOnly.
INSTANTIATE_TEST_SUITE_P(Accounts, MenusInAFreshAccount,
                         testing::Values(Account{"HomeOnly", false}, Account{"NestedXdgDataHome", true}),
                         [](const testing::TestParamInfo<Account>& i) { return std::string(i.param.what); });

// The changelog and the version-check page are pages of one site: the maker's.
TEST(PluginMenuAddresses, ChangelogAndVersionCheckOnOneSite) {
  std::vector<std::string> opened;
  // The launcher is replaced before the editor exists and reset only after its block ends, so the
  // editor is gone before the lambda's captured vector goes out of use.
  iplug::SetURLLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.at(1));
    return true;
  });
  {
    test::LaidOutEditor ed;
    ed.plug->OnUIOpen();
    auto tick = [&] {
      ed.plug->OnIdle();
      ed.g->OnTick();
    };
    const IRECT button = ed.g->GetControlWithTag(kCtrlTagPluginMenu)->GetRECT();
    ed.g->OnMouseDown(button.MW(), button.MH(), kLeft);
    ed.g->OnMouseUp(button.MW(), button.MH(), kLeft);
    tick();
    const auto* info = dynamic_cast<IBInfoMenuKd*>(ed.g->GetControlWithTag(kCtrlTagPluginMenu));
    ASSERT_NE(info, nullptr);
    int changelog = -1;
    for (int i = 0; i < info->GetMenu().NItems(); ++i)
      if (info->GetMenu().GetItem(i)->GetText() == "Changelog ...") changelog = i;
    // The entry's rectangle in the root menu, level 0.
    const IRECT item = ed.g->GetPopupMenuControl()->GetItemRect(0, changelog);
    ed.g->OnMouseOver(item.MW(), item.MH(), IMouseMod());
    ed.g->OnMouseDown(item.MW(), item.MH(), kLeft);
    ed.g->OnMouseUp(item.MW(), item.MH(), kLeft);
    // The version check is asked for as a command from the editor; the tick that follows carries
    // it out.
    ed.plug->OnParamChange(kCmdCheckUpdate, iplug::kUI, -1);
    tick();
    ed.plug->OnUIClose();
  }
  iplug::SetURLLauncher(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  auto site = [](const std::string& url) {
    const size_t start = url.find("://") + 3;
    return url.substr(0, url.find('/', start));
  };
  EXPECT_EQ(opened[0].find("https://"), 0u) << opened[0];
  EXPECT_NE(opened[0].find("#Changelog"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find("productversioncheck?"), std::string::npos) << opened[1];
  EXPECT_EQ(site(opened[0]), site(opened[1]));
}

}  // namespace
}  // namespace varnolt
