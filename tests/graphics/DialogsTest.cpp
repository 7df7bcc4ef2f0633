// The dialogs the editor draws itself: text entry, pop-up menus, message boxes, the file
// chooser, tooltips, and opening addresses.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "GraphicsFixture.h"
#include "Probe.h"
#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"
#include "platform/graphics/URLLauncher.h"

namespace gfxtest {
namespace {

using Dialogs = GraphicsFixture;

// --- Text entry

TEST_F(Dialogs, TextEntryStartsWithTheNumberAndConfirmsWithEnter) {
  // The text entry control is attached before any prompt, so the editor has one to show.
  g->AttachTextEntryControl();
  auto* knob = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(40, 40, 100, 60), IColor(), kParamLevel)));
  knob->SetText(IText(13.f, COLOR_WHITE, "Verdana Bold"));
  // −60 is the bottom of the level's −60..0 range.
  dlg.params[kParamLevel]->Set(-60.0);  // shown as "-INF", entered as a number
  knob->PromptUserInput();
  ITextEntryControl* te = g->GetTextEntryControl();
  ASSERT_TRUE(te->IsEditing());
  // The entry starts with the plain value to one decimal, not the displayed text.
  EXPECT_EQ(te->GetString(), "-60.0");
  EXPECT_TRUE(window.mKeyboardFocus);
  Type("-12,5");  // replaces the selected text; a comma reads as the decimal point
  EXPECT_EQ(te->GetString(), "-12,5");
  Key(EVKey::Enter);
  EXPECT_FALSE(te->IsEditing());
  EXPECT_FALSE(window.mKeyboardFocus);
  // Enter reports the typed text to the control once, ends editing and gives keyboard focus back.
  ASSERT_EQ(knob->entries.size(), 1u);
  ASSERT_FALSE(dlg.sent.empty());
  // −12.5 in −60..0 normalises to (60 − 12.5) / 60 = 47.5 / 60 ≈ 0.792.
  EXPECT_NEAR(dlg.sent.back().value, (60.0 - 12.5) / 60.0, 1e-12);
  // The whole entry is one gesture on the level parameter, with a begin first and an end last.
  EXPECT_EQ(dlg.events.front(), "begin 2");
  EXPECT_EQ(dlg.events.back(), "end 2");
}

TEST_F(Dialogs, TextEntryEditingKeysEscapeAndClickOutside) {
  g->AttachTextEntryControl();
  auto* knob = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(40, 40, 100, 60), IColor(), kParamPercent)));
  auto* other = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(120, 40, 180, 60))));
  // The knob allows four characters in its entry.
  knob->SetTextEntryLength(4);
  ITextEntryControl* te = g->GetTextEntryControl();

  g->CreateTextEntry(*knob, IText(13.f, COLOR_WHITE), knob->GetRECT(), "50", 0);
  // From "50", End and Backspace leave "5". Typing "123" fills it to four characters, and the "9"
  // is refused. Home then Delete removes the leading 5.
  Key(EVKey::End);
  Key(EVKey::Backspace);
  Type("123");  // at most four characters
  EXPECT_EQ(te->GetString(), "5123");
  Type("9");
  EXPECT_EQ(te->GetString(), "5123");
  Key(EVKey::Home);
  Key(EVKey::Delete);
  EXPECT_EQ(te->GetString(), "123");
  // Escape cancels, so no text is reported to the knob.
  Key(EVKey::Escape);
  EXPECT_FALSE(te->IsEditing());
  EXPECT_TRUE(knob->entries.empty());

  // A click elsewhere confirms and goes no further.
  g->CreateTextEntry(*knob, IText(13.f, COLOR_WHITE), knob->GetRECT(), "50", 0);
  Type("75");
  // The click at (150, 50) lands over other, which sees no press. The entry confirms "75", and the
  // percent parameter takes 75 as its plain value.
  Click(150, 50);
  EXPECT_FALSE(te->IsEditing());
  EXPECT_EQ(knob->entries, std::vector<std::string>{"75"});
  EXPECT_EQ(other->Count("down"), 0);
  EXPECT_NEAR(dlg.params[kParamPercent]->Value(), 75.0, 1e-9);

  // Text that is no value changes nothing.
  dlg.sent.clear();
  g->CreateTextEntry(*knob, IText(13.f, COLOR_WHITE), knob->GetRECT(), "50", 0);
  Type("abc");
  // Enter on "abc" ends the entry without a send, and the log was cleared just before, so any send
  // would show.
  Key(EVKey::Enter);
  EXPECT_TRUE(dlg.sent.empty());
}

// The value entry takes the caret and the selection from the mouse as the file chooser's name
// does: a click between characters, Shift+click and a drag to select, a double click a word.
TEST_F(Dialogs, TextEntryTakesCaretAndSelectionFromTheMouse) {
  // "1234.5 kHz" has ten characters, so caret positions run from 0 to 10.
  g->AttachTextEntryControl();
  auto* knob = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(20, 40, 180, 60), IColor(), kParamPercent)));
  ITextEntryControl* te = g->GetTextEntryControl();
  g->CreateTextEntry(*knob, IText(13.f, COLOR_WHITE), knob->GetRECT(), "1234.5 kHz", 0);
  // One tick lays the text out, so the caret positions read below are known.
  Ticks(1);
  // at(pos) points 0.3 right of caret position pos, and the cases show a click there resolving to
  // pos.
  auto at = [&](int pos) { return te->GetCaretX(pos) + 0.3f; };
  const float y = 50.f;
  struct Case {
    const char* what;
    std::function<void()> act;
    int selStart, selEnd;
  } cases[] = {
      {"click", [&] { Click(at(2), y); }, 2, 2},
      {"shift click", [&] { Click(at(6), y, IMouseMod(true, false, true)); }, 2, 6},
      {"drag", [&] { Drag(at(1), y, at(4) - at(1), 0.f); }, 1, 4},
      {"double click", [&] { DoubleClick((at(8) + at(9)) / 2.f, y); }, 7, 10},
  };
  // The cases run in order on the same entry. A click puts the caret at 2, and Shift+click extends
  // the selection from it to 6. A drag selects 1..4. A double click in the middle of character 8,
  // the "H", selects the word "kHz" at 7..10.
  for (const Case& c : cases) {
    c.act();
    ASSERT_TRUE(te->IsEditing()) << c.what;
    EXPECT_EQ(te->GetEdit().SelectionStart(), c.selStart) << c.what;
    EXPECT_EQ(te->GetEdit().SelectionEnd(), c.selEnd) << c.what;
  }
  Ticks(1);
  SavePNG("text-entry-selection.png");
  // Typing replaces the selected "kHz", leaving "1234.5 Hz".
  Type("Hz");
  EXPECT_EQ(te->GetString(), "1234.5 Hz");
  Key(EVKey::Escape);
}

// --- Pop-up menus

struct MenuFixture : GraphicsFixture {
  // Each menu test starts with the pop-up control attached and a caller control at (10, 10, 60,
  // 25). The menu has six items, and the last one, index 5, opens a two-item submenu with "On"
  // checked.
  void SetUp() override {
    GraphicsFixture::SetUp();
    g->AttachPopupMenuControl();
    caller = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10, 10, 60, 25))));
    menu.AddItem("Title", IPopupMenu::Item::kTitle);  // 0
    menu.AddSeparator();                              // 1
    menu.AddItem("First");                            // 2
    menu.AddItem("Checked", IPopupMenu::Item::kChecked);  // 3
    menu.AddItem("Disabled", IPopupMenu::Item::kDisabled);  // 4
    sub = new IPopupMenu();
    sub->AddItem("Off");
    sub->AddItem("On", IPopupMenu::Item::kChecked);
    menu.AddItem("Options", sub);  // 5
  }
  IPopupMenuControl* pm() { return g->GetPopupMenuControl(); }
  void Open() { g->CreatePopupMenu(*caller, menu, caller->GetRECT()); }
  // ClickItem moves the pointer over the item before clicking. Hovering "Options" is what opens
  // its submenu, so a later ClickItem(1, ...) finds level 1 laid out. An empty rect means the item
  // is not shown, and it fails the test.
  void ClickItem(int level, int idx) {
    const IRECT r = pm()->GetItemRect(level, idx);
    ASSERT_FALSE(r.Empty());
    g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
    Click(r.MW(), r.MH());
  }
  Probe* caller = nullptr;
  IPopupMenu menu;
  IPopupMenu* sub = nullptr;
};

// The menu fades in over kFadeTicks ticks and out over as many. A choice made while it is expanded
// reaches the caller at the click. The control reports collapsed only on the last fade tick.
TEST_F(MenuFixture, StatesRunFromExpandingToCollapsedOverTicks) {
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kCollapsed);
  Open();
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kExpanding);
  Ticks(IPopupMenuControl::kFadeTicks);
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kExpanded);
  // Item 2, "First", is the first item that can be chosen.
  ClickItem(0, 2);
  ASSERT_EQ(caller->selections.size(), 1u);  // reported at once
  EXPECT_EQ(caller->selections[0].menu, &menu);
  EXPECT_EQ(caller->selections[0].idx, 2);
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kCollapsing);
  Ticks(IPopupMenuControl::kFadeTicks - 1);
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kCollapsing);
  Ticks(1);
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kCollapsed);
}

// Every case ends with exactly one report to the caller. A click outside the menu reports a null
// menu, which is how a dismissal reaches the caller.
TEST_F(MenuFixture, MouseChoosesItemsAndSubmenuItems) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool chosen;
    int level, idx;
  } cases[] = {
      {"plain item", [&] { ClickItem(0, 3); }, true, 0, 3},
      {"submenu item", [&] { ClickItem(0, 5); ClickItem(1, 0); }, true, 1, 0},
      {"outside dismisses", [&] { Click(190, 140); }, false, 0, -1},
  };
  for (const Case& c : cases) {
    caller->selections.clear();
    Open();
    Ticks(3);
    c.act();
    ASSERT_EQ(caller->selections.size(), 1u) << c.what;
    if (c.chosen) {
      EXPECT_EQ(caller->selections[0].menu, c.level == 0 ? &menu : sub) << c.what;
      EXPECT_EQ(caller->selections[0].idx, c.idx) << c.what;
    } else {
      EXPECT_EQ(caller->selections[0].menu, nullptr) << c.what;
    }
    // These ticks give the closing menu time to run before the next Open.
    Ticks(3);
  }
  // Titles, separators and disabled items cannot be chosen: the menu stays open.
  Open();
  Ticks(3);
  caller->selections.clear();
  // Indices 0, 1 and 4 are the title, the separator and the disabled item.
  for (int idx : {0, 1, 4}) ClickItem(0, idx);
  EXPECT_TRUE(caller->selections.empty());
  EXPECT_EQ(pm()->GetState(), IPopupMenuControl::kExpanded);
}

// Down from no highlight skips indices 0 and 1 and reaches "First" at 2. Two more presses skip
// "Disabled" at 4 and land on "Options" at 5. Right opens its submenu with the first entry
// highlighted, and Left closes it again.
TEST_F(MenuFixture, KeyboardMovesSkipsAndOpensSubmenus) {
  Open();
  Key(EVKey::Down);  // the title and the separator are skipped
  EXPECT_EQ(pm()->GetHighlightedIdx(0), 2);
  Key(EVKey::Down);
  Key(EVKey::Down);  // "Disabled" skipped
  EXPECT_EQ(pm()->GetHighlightedIdx(0), 5);
  Key(EVKey::Right);
  ASSERT_EQ(pm()->NOpenLevels(), 2);
  EXPECT_EQ(pm()->GetHighlightedIdx(1), 0);
  Key(EVKey::Left);
  EXPECT_EQ(pm()->NOpenLevels(), 1);
  Key(EVKey::Enter);  // Enter opens the submenu too
  // Down moves within the submenu to "On", index 1, and Enter chooses it there.
  Key(EVKey::Down);
  Key(EVKey::Enter);
  ASSERT_EQ(caller->selections.size(), 1u);
  EXPECT_EQ(caller->selections[0].menu, sub);
  EXPECT_EQ(caller->selections[0].idx, 1);
  Ticks(3);
  // The keyboard works on a menu that is still fading in, and Escape dismisses it with a null-menu
  // report.
  Open();
  Key(EVKey::Escape);
  EXPECT_EQ(caller->selections.back().menu, nullptr);
}

// Hovering "Options" opens its submenu, whose panel starts no further left than the main one.
// Hovering "First" closes it again.
TEST_F(MenuFixture, HoverOpensSubmenusAndMenusFitTheEditor) {
  Open();
  const IRECT item = pm()->GetItemRect(0, 5);
  g->OnMouseOver(item.MW(), item.MH(), IMouseMod());
  ASSERT_EQ(pm()->NOpenLevels(), 2);
  EXPECT_GE(pm()->GetPanelRect(1).L, pm()->GetPanelRect(0).L);
  g->OnMouseOver(pm()->GetItemRect(0, 2).MW(), pm()->GetItemRect(0, 2).MH(), IMouseMod());
  EXPECT_EQ(pm()->NOpenLevels(), 1);
  // A list longer than columns of the editor's size hold stays inside it, a page at a time.
  IPopupMenu longMenu;
  // Thirty-four items do not all fit, yet the panel stays inside the editor's bounds. The last
  // item, index 33, has an empty rect until End highlights it and scrolls it into the panel.
  for (int i = 0; i < 34; ++i) longMenu.AddItem(("Mode " + std::to_string(i + 1)).c_str());
  g->CreatePopupMenu(*caller, longMenu, caller->GetRECT());
  EXPECT_TRUE(g->GetBounds().Contains(pm()->GetPanelRect(0)));
  EXPECT_TRUE(pm()->GetItemRect(0, 33).Empty());
  Key(EVKey::End);
  EXPECT_TRUE(pm()->GetPanelRect(0).Contains(pm()->GetItemRect(0, 33)));
  EXPECT_EQ(pm()->GetHighlightedIdx(0), 33);
}

// Plain value 2 is the choice parameter's third text, "High", and the menu built from the
// parameter checks that item alone. Normalised 1.0 is the same value as the control sees it.
// Choosing item 0 sends normalised 0 once and sets the parameter to plain 0.
TEST_F(MenuFixture, ValuePromptOfAnEnumListsItsTextsWithTheCurrentChecked) {
  auto* sel = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(100, 10, 150, 25), IColor(), kParamChoice)));
  dlg.params[kParamChoice]->Set(2);
  sel->SetValueFromDelegate(1.0);
  sel->PromptUserInput();
  IPopupMenu* shown = pm()->GetMenuAtLevel(0);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->NItems(), 3);
  EXPECT_EQ(shown->GetItem(0)->GetText(), "Low");
  EXPECT_EQ(shown->GetItem(2)->GetText(), "High");
  EXPECT_FALSE(shown->IsItemChecked(1));
  EXPECT_TRUE(shown->IsItemChecked(2));
  Ticks(3);
  ClickItem(0, 0);
  ASSERT_EQ(dlg.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(dlg.sent.back().value, 0.0);
  EXPECT_EQ(dlg.params[kParamChoice]->Int(), 0);
}

// The control below covers the whole menu, so the click on item 2 also falls over it. Only the
// later click at (5, 140), made while the menu is collapsing, reaches it, giving one press.
TEST_F(MenuFixture, MenuClickDoesNotReachTheControlsUnderIt) {
  auto* under = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 200, 150))));
  Open();
  Ticks(3);
  ClickItem(0, 2);
  Click(5, 140);  // collapsing: the editor takes clicks again
  EXPECT_EQ(under->Count("down"), 1);
}

// --- Message boxes

TEST_F(Dialogs, MessageBoxIsNotBlockingAndAnswersOnce) {
  auto* under = static_cast<Probe*>(g->AttachControl(new Probe(g->GetBounds())));
  std::vector<EMsgBoxResult> answers;
  EXPECT_EQ(g->ShowMessageBox("Text", "Caption", kMB_OK, [&](EMsgBoxResult r) { answers.push_back(r); }), kNoResult);
  EXPECT_EQ(g->ShowMessageBox("Second", "", kMB_OKCANCEL, [&](EMsgBoxResult r) { answers.push_back(r); }), kNoResult);
  IMessageBoxOverlay* box = g->GetMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetText(), "Text");
  EXPECT_TRUE(window.mKeyboardFocus);
  const int idle = idleCalls;
  Ticks(10);
  EXPECT_EQ(idleCalls, idle + 10);  // the editor's idle work goes on
  Click(5, 5);                      // modal: nothing under it
  EXPECT_EQ(under->Count("down"), 0);
  // Button 0 of an OK box answers kOK, and the queued box then takes its place.
  const IRECT ok = box->GetButtonRect(0);
  Click(ok.MW(), ok.MH());
  EXPECT_EQ(answers, std::vector<EMsgBoxResult>{kOK});
  box = g->GetMessageBox();  // the queued one follows
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetText(), "Second");
  ASSERT_EQ(box->NButtons(), 2);
  // Escape on the OK/Cancel box answers kCANCEL, and with the queue empty no box remains.
  Key(EVKey::Escape);
  EXPECT_EQ(answers, (std::vector<EMsgBoxResult>{kOK, kCANCEL}));
  EXPECT_EQ(g->GetMessageBox(), nullptr);
  // Focus is given back on the next tick, after which clicks reach the control below again.
  Ticks(1);
  EXPECT_FALSE(window.mKeyboardFocus);
  Click(5, 5);
  EXPECT_EQ(under->Count("down"), 1);
}

// A folder path longer than a line (no blank to wrap at) is broken inside: every line stays in
// the box and the box in the editor, at every draw scale, and no character is lost.
TEST_F(Dialogs, AMessageWithALongFolderStaysInsideTheEditor) {
  // The folder is "/home/user/" plus 120 letters, 131 characters with no blank, so the wrap must
  // cut inside it. The editor is resized to 875 × 580 at draw scales 0.5, 1 and 2.
  const std::string folder = "/home/user/" + std::string(120, 'f');
  const std::string text = "The file \"My Mix.kds\" could not be saved (Permission denied).\n\nFolder: " + folder;
  for (float scale : {0.5f, 1.f, 2.f}) {
    g->Resize(875, 580, scale);
    g->ShowMessageBox(text.c_str(), "Save preset", kMB_OK, nullptr);
    IMessageBoxOverlay* box = g->GetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(g->GetBounds().Contains(box->GetPanelRect())) << scale;
    std::string joined;
    for (int i = 0; i < box->NLines(); ++i) {
      IRECT measured = box->GetLineRect(i);
      // The width is measured into a copy of the line rect, leaving the original for the
      // comparison, with half a pixel of slack.
      const float w = g->MeasureText(box->GetLineText(), box->GetLine(i).c_str(), measured);
      EXPECT_LE(w, box->GetLineRect(i).W() + 0.5f) << "scale " << scale << ", line " << i << ": " << box->GetLine(i);
      EXPECT_TRUE(box->GetPanelRect().Contains(box->GetLineRect(i))) << scale;
      joined += box->GetLine(i);
    }
    // The lines are joined without separators, so the whole folder appears only if the breaks
    // neither drop nor add a character.
    EXPECT_NE(joined.find(folder), std::string::npos) << scale;
    Ticks(1);
    // The scale's text is cut to three characters: std::to_string(0.5f) gives "0.500000", so the
    // file is message-long-folder-0.5.png.
    SavePNG(("message-long-folder-" + std::to_string(scale).substr(0, 3) + ".png").c_str());
    // Closing the box before the next scale keeps the queue empty, so the next GetMessageBox shows
    // the new text.
    box->Close(kOK);
    Ticks(1);
  }
}

// --- File chooser

class FileDialogs : public GraphicsFixture {
 protected:
  // Each file test gets a new folder from mkdtemp under /tmp. It holds the files b.kds, A.KDS, Zed
  // preset.kds, .hidden.kds and c.txt, and a folder named dir.kds. TearDown deletes it.
  void SetUp() override {
    GraphicsFixture::SetUp();
    g->Resize(875, 580, 1.f);  // the plug-in's editor size
    char tmpl[] = "/tmp/varnolt-gfx-XXXXXX";
    folder = mkdtemp(tmpl);
    for (const char* f : {"b.kds", "A.KDS", "c.txt", ".hidden.kds", "Zed preset.kds"}) std::ofstream(folder + "/" + f) << "x";
    mkdir((folder + "/dir.kds").c_str(), 0755);
  }
  void TearDown() override {
    std::system(("rm -rf '" + folder + "'").c_str());
    GraphicsFixture::TearDown();
  }
  // Prompt opens the chooser on this folder for the "kds" extension. Every answer is recorded, and
  // its directory must be this folder.
  void Prompt(EFileAction action, const std::string& name = "") {
    g->PromptForFile(name, folder, action, "kds", [this](const std::string& path, const std::string& dir) {
      results.push_back(path);
      EXPECT_EQ(dir, folder);
    });
  }
  void ClickRect(const IRECT& r) { Click(r.MW(), r.MH()); }
  std::string folder;
  std::vector<std::string> results;
};

// Folders come first. Files are filtered by extension regardless of case, so the hidden file and
// the .txt file are left out. Names sort by byte value: 'A' (65) < 'Z' (90) < 'b' (98).
TEST_F(FileDialogs, OpenListsFoldersThenFilesByExtensionInByteOrder) {
  Prompt(EFileAction::Open);
  IFileDialogOverlay* fd = g->GetFileDialog();
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->GetFolders(), std::vector<std::string>{"dir.kds"});
  EXPECT_EQ(fd->GetFiles(), (std::vector<std::string>{"A.KDS", "Zed preset.kds", "b.kds"}));
  // Confirming with no file selected answers nothing, and the chooser stays open.
  ClickRect(fd->GetConfirmButtonRect());  // nothing chosen yet
  EXPECT_TRUE(results.empty());
  // Row 2 of the files is b.kds, and confirming answers its full path and closes the chooser.
  ClickRect(fd->GetFileRect(2));
  ClickRect(fd->GetConfirmButtonRect());
  EXPECT_EQ(results, std::vector<std::string>{folder + "/b.kds"});
  EXPECT_EQ(g->GetFileDialog(), nullptr);

  Prompt(EFileAction::Open);
  fd = g->GetFileDialog();
  const IRECT r = fd->GetFileRect(1);
  // Double-clicking row 1 answers "Zed preset.kds" at once.
  DoubleClick(r.MW(), r.MH());
  EXPECT_EQ(results.back(), folder + "/Zed preset.kds");

  Prompt(EFileAction::Open);
  Key(EVKey::Down);  // the folder
  // The second Down moves to the first file, A.KDS, which Enter answers.
  Key(EVKey::Down);
  Key(EVKey::Enter);
  EXPECT_EQ(results.back(), folder + "/A.KDS");

  Prompt(EFileAction::Open);
  // Escape answers an empty path.
  Key(EVKey::Escape);
  EXPECT_EQ(results.back(), "");
}

// The chooser walks: into a folder, up, home and to the data folder, by buttons, clicks and
// keys; a file is chosen in the folder walked to, and that folder is answered with it.
TEST_F(FileDialogs, WalksIntoUpHomeAndToTheDataFolder) {
  const std::string home = folder + "/home";
  const std::string sent = home + "/from a colleague";
  std::filesystem::create_directories(sent + "/older");
  std::ofstream(sent + "/Interview.KDS") << "x";
  std::ofstream(home + "/notes.txt") << "x";
  // HOME is pointed into the test folder so the Home button leads there. Its old value is kept to
  // be restored at the end.
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  std::string answeredFolder;
  // The test folder is also passed as the last argument, and the steps show the Data folder button
  // leads to it.
  auto open = [&](EFileAction action) {
    g->PromptForFile("", folder, action, "kds", [&](const std::string& path, const std::string& dir) {
      results.push_back(path);
      answeredFolder = dir;
    }, folder);
  };
  open(EFileAction::Open);
  IFileDialogOverlay* fd = g->GetFileDialog();
  ASSERT_NE(fd, nullptr);
  // folderRow finds a folder's row by name in the current listing, and fails the test when the
  // name is missing.
  auto folderRow = [&](const std::string& name) {
    for (int i = 0; i < static_cast<int>(fd->GetFolders().size()); ++i)
      if (fd->GetFolders()[i] == name) return fd->GetFolderRect(i);
    ADD_FAILURE() << "no folder " << name << " in " << fd->GetFolder();
    return IRECT();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string folderAfter;
    std::vector<std::string> folders, files;
  } steps[] = {
      {"Home button", [&] { ClickRect(fd->GetHomeButtonRect()); }, home, {"from a colleague"}, {}},
      {"double click on a folder", [&] { const IRECT r = folderRow("from a colleague"); DoubleClick(r.MW(), r.MH()); },
       sent, {"older"}, {"Interview.KDS"}},
      {"Enter on a selected folder", [&] { Key(EVKey::Down); Key(EVKey::Enter); }, sent + "/older", {}, {}},
      {"Up button", [&] { ClickRect(fd->GetUpButtonRect()); }, sent, {"older"}, {"Interview.KDS"}},
      {"Backspace", [&] { Key(EVKey::Backspace); }, home, {"from a colleague"}, {}},
      {"Data folder button", [&] { ClickRect(fd->GetDataButtonRect()); }, folder, {"dir.kds", "home"},
       {"A.KDS", "Zed preset.kds", "b.kds"}},
      {"Alt+Up", [&] { g->OnKeyDown(0, 0, IKeyPress(EVKey::Up, "", false, false, true)); },
       folder.substr(0, folder.rfind('/')), {}, {}},
  };
  // The steps run in order, each from where the last left off, on the same open chooser. In home,
  // notes.txt is not listed because of its extension. In the colleague folder, Down selects
  // "older", the only folder row, before its file.
  for (const Step& s : steps) {
    s.act();
    ASSERT_EQ(g->GetFileDialog(), fd) << s.what;
    EXPECT_EQ(fd->GetFolder(), s.folderAfter) << s.what;
    if (s.what != std::string("Alt+Up")) {  // the system's temporary folder holds what it holds
      EXPECT_EQ(fd->GetFolders(), s.folders) << s.what;
      EXPECT_EQ(fd->GetFiles(), s.files) << s.what;
    }
  }
  // Up selects the folder it came from; a file chosen in a walked-to folder comes with it.
  EXPECT_EQ(fd->GetSelectedRow() >= 0 ? fd->GetFolders()[fd->GetSelectedRow()] : "",
            folder.substr(folder.rfind('/') + 1));
  // Walking home and into the colleague folder, a double click on its only file answers that
  // file's path. The folder answered with it is the walked-to one, not the folder the chooser
  // opened on.
  ClickRect(fd->GetHomeButtonRect());
  DoubleClick(folderRow("from a colleague").MW(), folderRow("from a colleague").MH());
  const IRECT file = fd->GetFileRect(0);
  DoubleClick(file.MW(), file.MH());
  EXPECT_EQ(results, std::vector<std::string>{sent + "/Interview.KDS"});
  EXPECT_EQ(answeredFolder, sent);

  // Save walks too, and saves where it went; cancelling answers the folder it started in.
  open(EFileAction::Save);
  fd = g->GetFileDialog();
  ClickRect(fd->GetHomeButtonRect());
  // After the Home button, typing "Mine" and pressing Enter saves home/Mine.kds, with the
  // extension added.
  Type("Mine");
  Key(EVKey::Enter);
  EXPECT_EQ(results.back(), home + "/Mine.kds");
  open(EFileAction::Save);
  fd = g->GetFileDialog();
  ClickRect(fd->GetHomeButtonRect());
  // Escape after walking answers an empty path, with the folder it started in, the test folder.
  Key(EVKey::Escape);
  EXPECT_EQ(results.back(), "");
  EXPECT_EQ(answeredFolder, folder);
  // HOME is set back to the saved value, and an unset one becomes empty.
  setenv("HOME", savedHome.c_str(), 1);
}

// The name field is edited with the mouse as text fields are: a click puts the caret between
// the characters it falls between, Shift+click and a drag select, a double click selects a word.
TEST_F(FileDialogs, TheNameFieldTakesCaretAndSelectionFromTheMouse) {
  // In "Talk show 3", the word "show" spans positions 5..9. The cases run in order. A click puts
  // the caret at 5, and Shift+click to 9 selects "show". The drag selects "alk" at 1..4. A double
  // click in the middle of the "h" at 6 selects "show" again.
  Prompt(EFileAction::Save, "Talk show 3");
  IFileDialogOverlay* fd = g->GetFileDialog();
  ASSERT_NE(fd, nullptr);
  const IRECT field = fd->GetNameFieldRect();
  Ticks(1);  // drawn once: the text laid out in its field
  auto between = [&](int a, int b) { return (fd->GetNameCaretX(a) + fd->GetNameCaretX(b)) / 2.f; };
  auto at = [&](int pos) { return fd->GetNameCaretX(pos) + 0.3f; };
  const float y = field.MH();
  struct Case {
    const char* what;
    std::function<void()> act;
    int selStart, selEnd;
  } cases[] = {
      {"click", [&] { Click(at(5), y); }, 5, 5},
      {"shift click", [&] { Click(at(9), y, IMouseMod(true, false, true)); }, 5, 9},
      {"drag", [&] { Drag(at(1), y, at(4) - at(1), 0.f); }, 1, 4},
      {"double click", [&] { DoubleClick(between(6, 7), y); }, 5, 9},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(fd->GetNameEdit().SelectionStart(), c.selStart) << c.what;
    EXPECT_EQ(fd->GetNameEdit().SelectionEnd(), c.selEnd) << c.what;
  }
  // Typing over "show" gives "Talk radio 3", and Home then Delete drop the "T".
  Type("radio");  // replaces the word
  Key(EVKey::Home);
  Key(EVKey::Delete);
  EXPECT_EQ(fd->GetNameField(), "alk radio 3");
  Key(EVKey::Escape);
}

// The typed name replaces "Untitled" in the field. A name without the extension gets ".kds", and
// one ending in ".KDS" is kept as typed. "b" names the existing b.kds, so the chooser asks first.
// Names with a path separator or a parent step, with a leading dot, or naming a folder are refused
// with an error, and the chooser stays.
TEST_F(FileDialogs, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  struct Case {
    const char* typed;
    bool asks;
    std::string expected;  // empty: refused, the dialog stays
  } cases[] = {
      {"new one", false, "/new one.kds"},
      {"other.KDS", false, "/other.KDS"},
      {"b", true, "/b.kds"},
      {"../escape", false, ""},
      {"a/b", false, ""},
      {".dot", false, ""},
      {"dir", false, ""},  // dir.kds is a folder
  };
  for (const Case& c : cases) {
    results.clear();
    Prompt(EFileAction::Save, "Untitled");
    IFileDialogOverlay* fd = g->GetFileDialog();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->GetNameField(), "Untitled");
    // Typing replaces the name field's text.
    Type(c.typed);
    Key(EVKey::Enter);
    if (c.asks) {
      IMessageBoxOverlay* q = g->GetMessageBox();
      ASSERT_NE(q, nullptr) << c.typed;
      EXPECT_NE(q->GetText().find("already exists"), std::string::npos);
      Key(EVKey::Escape);  // No: back in the chooser
      EXPECT_TRUE(results.empty());
      ASSERT_NE(g->GetFileDialog(), nullptr);
      // Enter confirms the name again, which brings the question back, and the second Enter
      // answers it.
      Key(EVKey::Enter);
      Key(EVKey::Enter);  // Yes
    }
    if (c.expected.empty()) {
      EXPECT_TRUE(results.empty()) << c.typed;
      ASSERT_NE(g->GetFileDialog(), nullptr) << c.typed;
      EXPECT_FALSE(g->GetFileDialog()->GetError().empty());
      // After a refusal, Escape answers the empty path once.
      Key(EVKey::Escape);
      EXPECT_EQ(results, std::vector<std::string>{""});
    } else {
      EXPECT_EQ(results, std::vector<std::string>{folder + c.expected}) << c.typed;
    }
    EXPECT_EQ(g->GetFileDialog(), nullptr);
    Ticks(1);
  }
}

// Clicking row 0 of the files puts "A.KDS" in the name field, and Cancel answers an empty path.
TEST_F(FileDialogs, ClickingAFileFillsTheNameAndAMissingFolderListsNothing) {
  Prompt(EFileAction::Save, "x");
  IFileDialogOverlay* fd = g->GetFileDialog();
  ClickRect(fd->GetFileRect(0));
  EXPECT_EQ(fd->GetNameField(), "A.KDS");
  ClickRect(fd->GetCancelButtonRect());
  EXPECT_EQ(results, std::vector<std::string>{""});

  // A folder that does not exist still opens the chooser, listing no files.
  g->PromptForFile("", folder + "/missing", EFileAction::Open, "kds", [](const std::string&, const std::string&) {});
  ASSERT_NE(g->GetFileDialog(), nullptr);
  EXPECT_TRUE(g->GetFileDialog()->GetFiles().empty());
  Key(EVKey::Escape);

  // No folder at all: nothing is saved anywhere else (not at the file system's root).
  results.clear();
  // With an empty folder, Enter is refused with an error, and Escape then answers the empty path.
  g->PromptForFile("x", "", EFileAction::Save, "kds", [this](const std::string& p, const std::string&) {
    results.push_back(p);
  });
  Key(EVKey::Enter);
  ASSERT_NE(g->GetFileDialog(), nullptr);
  EXPECT_FALSE(g->GetFileDialog()->GetError().empty());
  Key(EVKey::Escape);
  EXPECT_EQ(results, std::vector<std::string>{""});
}

// --- Tooltips

TEST_F(Dialogs, TooltipsAppearAfterRestingTicks) {
  auto* a = g->AttachControl(new Probe(IRECT(10, 10, 50, 50)));
  auto* b = g->AttachControl(new Probe(IRECT(60, 10, 100, 50)));
  a->SetTooltip("Channel noise gate, dbFS");
  b->SetTooltip("Main volume, dB");
  g->EnableMouseOver(true);
  g->OnMouseOver(20, 20, IMouseMod());
  Ticks(IGraphics::kTooltipDelayTicks);
  EXPECT_EQ(g->GetShownTooltip(), "");  // off until enabled
  g->EnableTooltips(true);
  Ticks(IGraphics::kTooltipDelayTicks - 1);
  EXPECT_EQ(g->GetShownTooltip(), "");
  Ticks(1);
  EXPECT_EQ(g->GetShownTooltip(), "Channel noise gate, dbFS");
  g->OnMouseOver(70, 20, IMouseMod());  // another control: the delay starts again
  EXPECT_EQ(g->GetShownTooltip(), "");
  Ticks(IGraphics::kTooltipDelayTicks);
  EXPECT_EQ(g->GetShownTooltip(), "Main volume, dB");
  Click(70, 20);  // a click hides it until the pointer moves on
  Ticks(IGraphics::kTooltipDelayTicks * 2);
  EXPECT_EQ(g->GetShownTooltip(), "");
  g->EnableTooltips(false);
  // With tooltips off, resting over a control that has a tooltip shows nothing.
  g->OnMouseOver(20, 20, IMouseMod());
  Ticks(IGraphics::kTooltipDelayTicks);
  EXPECT_EQ(g->GetShownTooltip(), "");
}

// --- Addresses

TEST_F(Dialogs, OpenURLStartsTheOpenerOnlyForWebAndFileAddresses) {
  // The launcher is replaced by a recorder that reports success, so no process starts.
  std::vector<std::vector<std::string>> launched;
  SetURLLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  // Only http, https and file addresses open, and only with something after the scheme and no
  // blank or line break. An encoded %20 is accepted, a raw space is not, and text starting with
  // dashes is refused. Each accepted address is passed as a single argument after the opener's
  // name.
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/productversioncheck?product=Varnolt&version=2.1.0", true},
      {"http://example.org/", true},
      {"file:///home/user/.local/share/Varnolt", true},
      {"file:///home/user/My%20Files", true},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"--help", false},
      {"https://example.org/a b", false},
      {"file:///tmp/x\n--option", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    launched.clear();
    EXPECT_EQ(g->OpenURL(c.url), c.opens) << c.url;
    if (c.opens) {
      ASSERT_EQ(launched.size(), 1u);
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
    } else {
      EXPECT_TRUE(launched.empty()) << c.url;
    }
  }
  // A null address opens nothing and returns false.
  EXPECT_FALSE(g->OpenURL(nullptr));
}

// SpawnDetached returns true when the process starts. It returns false for a program path that
// does not exist or an empty argument list.
TEST(URLOpener, SpawnsWithoutAShellAndReapsTheChild) {
  // /bin/true through the real launcher: started, and collected by the reaper.
  EXPECT_TRUE(SpawnDetached({"true"}));
  EXPECT_FALSE(SpawnDetached({"/nonexistent/opener"}));
  EXPECT_FALSE(SpawnDetached({}));
  // Reaping 200 times, a millisecond apart, gives the started child about 200 ms to exit and be
  // collected.
  for (int i = 0; i < 200; ++i) {
    ReapLaunchedProcesses();
    usleep(1000);
  }
  ReapLaunchedProcesses();
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// A caller that reports to a counter outliving it.
class Reporter : public Probe {
 public:
  // The counter lives in the test, outside the editor that owns the control, so it can still be
  // read after the editor is gone. Each menu selection or entry completion adds one.
  Reporter(const IRECT& r, int& calls) : Probe(r, IColor(), kParamPercent), mCalls(calls) {}
  void OnPopupMenuSelection(IPopupMenu*, int) override { ++mCalls; }
  void OnTextEntryCompletion(const char*, int) override { ++mCalls; }
  int& mCalls;
};

// The editor closes with its dialogs open: nothing is called back, nothing is left behind.
TEST_F(MenuFixture, ClosingTheEditorWithDialogsOpenCallsNobody) {
  // Each case builds its own 400 × 300 editor on an offscreen window and opens dialogs on the
  // reporter. It then runs one tick, detaches the window and destroys the editor. The reporter's
  // counter must stay 0, and no answer callback may fire.
  struct Case {
    const char* what;
    std::function<void(IGraphics&, IControl&, IPopupMenu&)> open;
  } cases[] = {
      {"text entry", [](IGraphics& gr, IControl& c, IPopupMenu&) {
         gr.CreateTextEntry(c, IText(13.f, COLOR_WHITE), c.GetRECT(), "1", 0);
       }},
      {"menu", [](IGraphics& gr, IControl& c, IPopupMenu& m) { gr.CreatePopupMenu(c, m, c.GetRECT()); }},
      {"file chooser and message boxes", [](IGraphics& gr, IControl&, IPopupMenu&) {
         gr.PromptForFile("x", "/tmp", EFileAction::Save, "kds", [](const std::string&, const std::string&) {
           ADD_FAILURE() << "chooser answered";
         });
         gr.ShowMessageBox("Text", "Caption", kMB_OK, [](EMsgBoxResult) { ADD_FAILURE() << "box answered"; });
         gr.ShowMessageBox("Queued", "", kMB_OK, [](EMsgBoxResult) { ADD_FAILURE() << "box answered"; });
       }},
  };
  for (const Case& c : cases) {
    int calls = 0;
    auto gr = std::make_unique<IGraphics>(dlg, 400, 300);
    OffscreenWindow w;
    gr->AttachWindow(&w);
    auto* reporter = gr->AttachControl(new Reporter(IRECT(100, 100, 150, 120), calls));
    // The fixture's menu is reused, and it outlives each editor.
    c.open(*gr, *reporter, menu);
    gr->OnTick();
    gr->DetachWindow();
    // The editor is destroyed with every dialog still open.
    gr.reset();
    EXPECT_EQ(calls, 0) << c.what;
  }
}

}  // namespace
}  // namespace gfxtest
