// The editor's control classes on a bare editor: what they draw for a value and what the mouse does.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "editor/controls/EditorControls.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"
#include "tests/editor/EditorRig.h"

namespace varnolt {
namespace {

using iplug::IMouseMod;
using iplug::IRECT;
using test::BareEditor;
using test::RegisterFrameStrip;

// Arguments in order left, right, shift, ctrl, alt. All three press the left button; kCtrl adds
// Ctrl and kAlt adds Alt.
constexpr IMouseMod kLeft(true);
constexpr IMouseMod kCtrl(true, false, false, true);
constexpr IMouseMod kAlt(true, false, false, false, true);

// The knobs' value style as the editor uses it, on DejaVu Sans Bold registered as "Verdana Bold".
iplug::IText ValueStyle() { return iplug::IText(13.f, iplug::IColor(255, 197, 198, 199), "Verdana Bold"); }
// Dark background of the knobs' value box; its brightest channel is 26, against 199 for the text
// colour.
const iplug::IColor kValueBackground(255, 19, 22, 26);


class Controls : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registered once for the whole suite. The strips have 1, 2, 3, 4, 34 and 101 frames of 40 ×
    // 40 pixels each, plus a two-frame 16 × 16 strip for the corner resizer.
    for (int n : {1, 2, 3, 4, 34, 101}) RegisterFrameStrip(("strip" + std::to_string(n) + ".png").c_str(), n, 40, 40);
    RegisterFrameStrip("corner.png", 2, 16, 16);
  }
  iplug::IBitmap Strip(int n) { return ed.g->LoadBitmap(("strip" + std::to_string(n) + ".png").c_str(), n); }
  // Read straight from the plugin's parameter, so it can be compared with what a control shows.
  double Normalized(int param) { return ed.plug->GetParam(param)->GetNormalized(); }

  BareEditor ed;
};

// Values set on other threads (a host's audio thread, a state load) reach the controls on the
// GUI thread's next tick, the last value of each; on the editor's own thread at once.
TEST_F(Controls, ValuesFromOtherThreadsWaitForTheTick) {
  auto* knob = ed.Attach(new IBKnobMultiControlKd(100, 100, kMainVolume_db, Strip(101), ValueStyle(), kValueBackground,
                                                  5, iplug::kVertical, 4.0, false, true, false, 1, false, true, 0.f));
  auto* mode = ed.Attach(new IBPopupMenuKd(200, 100, kPluginMode, Strip(34), true, nullptr, false, false));
  ed.plug->OnUIOpen();
  // Three values arrive from another thread before any tick; after the tick only the last one,
  // 0.25, must show.
  std::thread([&] {
    for (double v : {0.1, 0.7, 0.25}) ed.plug->SetParameterFromHost(kMainVolume_db, v, true);
  }).join();
  // Until the GUI thread ticks, the knob still holds its earlier value.
  EXPECT_NE(knob->GetValue(), Normalized(kMainVolume_db));
  ed.g->OnTick();
  EXPECT_DOUBLE_EQ(knob->GetValue(), Normalized(kMainVolume_db));
  EXPECT_NEAR(knob->GetValue(), 0.25, 1e-3);

  // A state loaded on another thread: every control follows.
  std::thread([&] {
    ed.plug->GetParam(kMainVolume_db)->SetNormalized(0.6);
    ed.plug->GetParam(kPluginMode)->Set(kPluginModeSendCh1 + 4);
    // Parameters changed directly on another thread and then announced by a state restore; the
    // next tick must bring both controls in line.
    ed.plug->OnRestoreState();
  }).join();
  ed.g->OnTick();
  EXPECT_DOUBLE_EQ(knob->GetValue(), Normalized(kMainVolume_db));
  EXPECT_DOUBLE_EQ(mode->GetValue(), Normalized(kPluginMode));

  // On the editor's thread at once.
  ed.plug->SetParameterFromHost(kMainVolume_db, 0.2, false);
  EXPECT_DOUBLE_EQ(knob->GetValue(), Normalized(kMainVolume_db));
}

// FrameAt reports the 1-based frame drawn at a point, or 0 if nothing is drawn there. The frame is
// the value scaled by frames - 1, rounded to nearest, plus 1: with 4 frames, 0.16 × 3 = 0.48 gives
// frame 1, 0.17 × 3 = 0.51 gives frame 2, and 0.5 × 3 = 1.5 gives frame 3.
TEST_F(Controls, BitmapFrameForValue) {
  struct Case {
    int frames;
    double value;
    int frame;
  } cases[] = {
      {1, 0.0, 1},   {1, 1.0, 1},    {2, 0.0, 1},    {2, 0.49, 1},   {2, 0.5, 2},     {2, 1.0, 2},
      {4, 0.16, 1},  {4, 0.17, 2},   {4, 0.5, 3},    {4, 1.0, 4},    {101, 0.0049, 1}, {101, 0.0051, 2},
      {101, 0.37, 38}, {101, 1.0, 101},
  };
  for (const Case& c : cases) {
    auto* bmp = ed.Attach(new IBBitmapControlKd(100, 100, Strip(c.frames)));
    bmp->SetValue(c.value);
    bmp->SetDirty(false);
    EXPECT_EQ(ed.FrameAt(120, 120), c.frame) << c.frames << " frames at " << c.value;
    // Cleared after each case so the next bitmap is the only control at the probed point.
    ed.g->RemoveAllControls();
  }
}

TEST_F(Controls, BitmapControlSwallowsTheMouse) {
  // A shown overlay over a switch: clicks, drags and wheel change nothing; hidden, the switch works.
  auto* sw = ed.Attach(new IBSwitchControlKd(100, 100, kPreFilterActive, Strip(2), true));
  // Attached after the switch and covering 90..130, so it lies on top at the click point (110,
  // 110).
  auto* overlay = ed.Attach(new IBBitmapControlKd(90, 90, Strip(1)));
  ed.plug->OnUIOpen();
  const double before = Normalized(kPreFilterActive);
  ed.g->OnMouseDown(110, 110, kLeft);
  ed.g->OnMouseDrag(110, 100, 0, -10, kLeft);
  ed.g->OnMouseUp(110, 100, kLeft);
  ed.g->OnMouseWheel(110, 110, IMouseMod(), 1.f);
  EXPECT_EQ(Normalized(kPreFilterActive), before);
  // Once hidden, the overlay no longer takes the mouse, and a click reaches the switch below.
  overlay->Hide(true);
  ed.g->OnMouseDown(110, 110, kLeft);
  ed.g->OnMouseUp(110, 110, kLeft);
  EXPECT_NE(Normalized(kPreFilterActive), before);
  EXPECT_EQ(sw->GetValue(), Normalized(kPreFilterActive));
}

TEST_F(Controls, SwitchSteppingWrapsThroughItsFrames) {
  struct Case {
    int param;
    int frames;
    std::vector<int> values;  // the parameter before the first click, then after each click
  } cases[] = {
      {kPreFilterActive, 2, {1, 0, 1}},
      {kPreDelay_mode, 3, {0, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    ed.Attach(new IBSwitchControlKd(100, 100, c.param, Strip(c.frames), true));
    ed.plug->OnUIOpen();
    ASSERT_EQ(ed.plug->GetParam(c.param)->Int(), c.values[0]);
    for (size_t i = 1; i < c.values.size(); ++i) {
      ed.g->OnMouseDown(120, 120, kLeft);
      ed.g->OnMouseUp(120, 120, kLeft);
      EXPECT_EQ(ed.plug->GetParam(c.param)->Int(), c.values[i]) << c.frames << " frames, click " << i;
      // The drawn frame is the value plus one, because FrameAt counts from 1.
      EXPECT_EQ(ed.FrameAt(120, 120), c.values[i] + 1);
    }
    ed.g->RemoveAllControls();
  }
}

TEST_F(Controls, SwitchWithoutDrawStillSwitches) {
  // With drawing off, FrameAt finds nothing at the point, yet a click still sets the parameter to
  // 1.
  ed.Attach(new IBSwitchControlKd(100, 100, kWriteAutomation, Strip(2), false));
  ed.plug->OnUIOpen();
  EXPECT_EQ(ed.FrameAt(120, 120), 0);
  ed.g->OnMouseDown(120, 120, kLeft);
  ed.g->OnMouseUp(120, 120, kLeft);
  EXPECT_EQ(ed.plug->GetParam(kWriteAutomation)->Int(), 1);
  EXPECT_EQ(ed.FrameAt(120, 120), 0);
}

TEST_F(Controls, DisabledControlsSkipTheMouse) {
  auto* sw = ed.Attach(new IBSwitchControlKd(100, 100, kPreFilterActive, Strip(2), true));
  auto* sel = ed.Attach(new IBPopupMenuKd(300, 100, kChannelCount, Strip(34), true, nullptr, false, false));
  ed.plug->OnUIOpen();
  sw->SetDisabled(true);
  sel->SetDisabled(true);
  // A disabled control draws at a quarter of its weight.
  EXPECT_EQ(sel->GetBlend().mWeight, 0.25f);
  ed.g->OnMouseDown(120, 120, kLeft);
  ed.g->OnMouseUp(120, 120, kLeft);
  ed.g->OnMouseWheel(320, 110, IMouseMod(), -1.f);
  ed.g->OnMouseDown(320, 110, kLeft);
  // Neither the click nor the wheel changed a value, and no popup menu opened.
  EXPECT_EQ(ed.plug->GetParam(kPreFilterActive)->Int(), 1);
  EXPECT_EQ(ed.plug->GetParam(kChannelCount)->Int(), 7);
  EXPECT_EQ(ed.g->GetPopupMenuControl(), nullptr);
}

class Knob : public Controls {
 protected:
  void SetUp() override {
    // The value text needs a font under the style's family name.
    test::LoadTestFont(*ed.g, "Verdana Bold");
    knob = ed.Attach(new IBKnobMultiControlKd(100, 100, kMainVolume_db, Strip(101), ValueStyle(), kValueBackground,
                                              5, iplug::kVertical, 4.0, false, true, false, 1, false, true, 0.f));
    ed.plug->OnUIOpen();
  }
  void SetNormalized(double v) {
    ed.plug->GetParam(kMainVolume_db)->SetNormalized(v);
    // Pushes the new value to the controls at once, so each case starts from the set value without
    // waiting for a tick.
    ed.plug->SendParameterValueFromDelegate(kMainVolume_db, v, true);
  }
  IBKnobMultiControlKd* knob = nullptr;
};

TEST_F(Knob, DragWithGearingCtrlAndAlt) {
  // The knob is 40 high: a drag of its height with gearing 4 moves a quarter of the range.
  struct Case {
    const char* name;
    IMouseMod mod;
    float dY;
    double delta;
  } cases[] = {
      {"up by its height", kLeft, -40.f, 0.25},
      {"down by its height", kLeft, 40.f, -0.25},
      {"Ctrl: ten times finer", kCtrl, -40.f, 0.025},
      {"Alt: no change", kAlt, -40.f, 0.0},
  };
  for (const Case& c : cases) {
    SetNormalized(0.5);
    // Each drag moves in two halves, so the move is the sum of several drag events.
    ed.g->OnMouseDown(120, 120, IMouseMod(true));  // Alt held only while dragging
    ed.g->OnMouseDrag(120, 120 + c.dY / 2, 0, c.dY / 2, c.mod);
    ed.g->OnMouseDrag(120, 120 + c.dY, 0, c.dY / 2, c.mod);
    // The cursor is hidden for the length of the drag and shown again on release.
    EXPECT_TRUE(ed.window.mCursorHidden) << c.name;
    ed.g->OnMouseUp(120, 120 + c.dY, c.mod);
    EXPECT_FALSE(ed.window.mCursorHidden) << c.name;
    EXPECT_NEAR(Normalized(kMainVolume_db), 0.5 + c.delta, 1e-9) << c.name;
  }
  // The ends hold.
  SetNormalized(0.9);
  ed.g->OnMouseDown(120, 120, kLeft);
  // 40 px is a quarter of the range, so 60 px up from 0.9 would reach 1.275; the value stops at
  // 1.0.
  ed.g->OnMouseDrag(120, 60, 0, -60, kLeft);
  ed.g->OnMouseUp(120, 60, kLeft);
  EXPECT_EQ(Normalized(kMainVolume_db), 1.0);
}

TEST_F(Knob, AltClickResetsToTheDefault) {
  SetNormalized(0.9);
  ed.g->OnMouseDown(120, 120, kAlt);
  ed.g->OnMouseUp(120, 120, kAlt);
  EXPECT_EQ(ed.plug->GetParam(kMainVolume_db)->Value(), 0.0);
  // The reset reaches the plugin's own mMainVolumeDb as well as the parameter.
  EXPECT_EQ(ed.plug->mMainVolumeDb, 0.0);
}

TEST_F(Knob, WheelStepsOnePercentTenWithCtrl) {
  struct Case {
    double start;
    float d;
    IMouseMod mod;
    double expected;
  } cases[] = {
      {0.5, 1.f, IMouseMod(), 0.51},
      {0.5, -1.f, IMouseMod(), 0.49},
      {0.5, 1.f, IMouseMod(false, false, false, true), 0.6},
      {0.995, 1.f, IMouseMod(), 1.0},
      {0.05, -1.f, IMouseMod(false, false, false, true), 0.0},
  };
  for (const Case& c : cases) {
    SetNormalized(c.start);
    ed.g->OnMouseWheel(120, 120, c.mod, c.d);
    EXPECT_NEAR(Normalized(kMainVolume_db), c.expected, 1e-9) << c.start << " " << c.d;
  }
}

// The brightest channel inside the value box: the text's colour shows there.
int BrightestInValueBox(BareEditor& ed, const IBKnobMultiControlKd& knob) {
  // A tick first, so a pending redraw is in the back buffer before pixels are read.
  ed.g->OnTick();
  const IRECT box = knob.GetValueTextRect();
  int brightest = 0;
  for (int y = static_cast<int>(box.T); y < static_cast<int>(box.B); ++y)
    for (int x = static_cast<int>(box.L); x < static_cast<int>(box.R); ++x) {
      const unsigned p = iplug::ReadBackBufferPixel(*ed.g, x, y);
      // Only the three colour bytes at bit offsets 16, 8 and 0 are compared; the top byte is
      // ignored.
      brightest = std::max({brightest, int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)});
    }
  return brightest;
}

TEST_F(Knob, ValueBoxOnHoverHalfOpacityWhenDisabled) {
  SetNormalized(0.5);
  // Value 0.5 on 101 frames: 0.5 × 100 + 1 = 51. The value box is drawn only while hovered.
  EXPECT_EQ(ed.FrameAt(120, 120), 51);  // no box: the knob's frame
  const IRECT box = knob->GetValueTextRect();
  EXPECT_NEAR(box.MW(), 120.f, 0.5f);
  EXPECT_NEAR(box.MH(), 120.f, 0.5f);
  EXPECT_GT(box.W(), 20.f);  // five digits of 13 px bold

  ed.g->OnMouseOver(120, 120, IMouseMod());
  EXPECT_EQ(ed.FrameAt(box.L + 0.5f, box.T + 0.5f), 0);  // the box's background covers the frame
  const int enabled = BrightestInValueBox(ed, *knob);
  // The text colour reaches 199 in its channels, far above the background's 26.
  EXPECT_GT(enabled, 170);

  knob->SetDisabled(true);
  const int disabled = BrightestInValueBox(ed, *knob);
  // Half the text's alpha over the box: about halfway between background and text colour.
  EXPECT_GT(disabled, 85);
  // Halfway between 26 and 199 is about 112, so 85..125 brackets half opacity.
  EXPECT_LT(disabled, 125);

  knob->SetDisabled(false);
  ed.g->OnMouseOut();
  // Moving the mouse out removes the box and shows the knob's frame again.
  EXPECT_EQ(ed.FrameAt(120, 120), 51);
}

TEST_F(Knob, DoubleClickEntryTakesANumberAndConfirms) {
  // Noise gate at its bottom shows "-INF", but the entry starts with the number.
  ed.g->RemoveAllControls();
  knob = ed.Attach(new IBKnobMultiControlKd(100, 100, kNoiseGate_db, Strip(101), ValueStyle(), kValueBackground, 6,
                                            iplug::kVertical, 4.0, false, true, false, 1, false, true, 0.f));
  ed.plug->OnUIOpen();
  ASSERT_EQ(ed.plug->GetParam(kNoiseGate_db)->GetDisplay(), "-INF");
  ed.g->OnMouseOver(120, 120, IMouseMod());
  const int overIdx = ed.g->GetMouseOverIdx();
  ed.g->OnMouseDblClick(120, 120, kLeft);
  iplug::ITextEntryControl* entry = ed.g->GetTextEntryControl();
  ASSERT_TRUE(entry && entry->IsEditing());
  // The entry opens with the numeric bottom value, -90, rather than the displayed "-INF".
  EXPECT_EQ(std::stod(entry->GetString()), -90.0);
  EXPECT_EQ(entry->GetString().find("INF"), std::string::npos);

  // Typing "-30" replaces the starting number, as the confirmed value of -30 shows.
  for (const char* ch : {"-", "3", "0"}) ed.g->OnKeyDown(120, 120, iplug::IKeyPress::Char(ch));
  ed.g->OnKeyDown(120, 120, iplug::IKeyPress(iplug::EVKey::Enter));
  EXPECT_FALSE(entry->IsEditing());
  EXPECT_EQ(ed.plug->GetParam(kNoiseGate_db)->Value(), -30.0);
  EXPECT_EQ(ed.plug->mNoiseGateDb, -30.0);
  // Closing the entry leaves the mouse-over index as it was before the double-click.
  EXPECT_EQ(ed.g->GetMouseOverIdx(), overIdx);
}

TEST_F(Knob, DoubleClickWithPromptDisabledDoesNothing) {
  ed.g->RemoveAllControls();
  // The argument after the gearing is true here; for this knob a double-click opens no entry.
  ed.Attach(new IBKnobMultiControlKd(100, 100, kMainVolume_db, Strip(101), ValueStyle(), kValueBackground, 5,
                                     iplug::kVertical, 4.0, true, true, false, 1, false, true, 0.f));
  ed.g->OnMouseDblClick(120, 120, kLeft);
  // Passes whether no entry control exists at all or one exists but is not editing.
  EXPECT_TRUE(!ed.g->GetTextEntryControl() || !ed.g->GetTextEntryControl()->IsEditing());
}

TEST_F(Controls, SelectorMenuChoosesAndWheelStopsAtTheEnds) {
  auto* sel = ed.Attach(new IBPopupMenuKd(100, 100, kPluginMode, Strip(34), true, nullptr, false, false));
  ed.plug->OnUIOpen();
  EXPECT_EQ(ed.FrameAt(120, 110), 1);

  // Wheel at the first entry: away from the user stays, towards the user goes on.
  ed.g->OnMouseWheel(120, 110, IMouseMod(), 1.f);
  EXPECT_EQ(ed.plug->GetParam(kPluginMode)->Int(), kPluginModeIntMixer);
  ed.g->OnMouseWheel(120, 110, IMouseMod(), -1.f);
  EXPECT_EQ(ed.plug->GetParam(kPluginMode)->Int(), kPluginModeExtMixer);
  EXPECT_EQ(ed.FrameAt(120, 110), 2);
  ed.g->OnMouseWheel(120, 110, IMouseMod(), 1.f);
  EXPECT_EQ(ed.plug->GetParam(kPluginMode)->Int(), kPluginModeIntMixer);
  // Jumps to the last mode and shows it at once; a further negative step must stay there.
  ed.plug->GetParam(kPluginMode)->Set(kPluginModeSendCh32);
  ed.plug->SendParameterValueFromDelegate(kPluginMode, kPluginModeSendCh32, false);
  ed.g->OnMouseWheel(120, 110, IMouseMod(), -1.f);
  EXPECT_EQ(ed.plug->GetParam(kPluginMode)->Int(), kPluginModeSendCh32);

  // A click lists the 34 modes with the current one marked; choosing one sets it.
  ed.g->OnMouseDown(120, 110, kLeft);
  ed.g->OnMouseUp(120, 110, kLeft);
  iplug::IPopupMenuControl* menu = ed.g->GetPopupMenuControl();
  ASSERT_TRUE(menu && menu->GetState() != iplug::IPopupMenuControl::kCollapsed);
  const iplug::IPopupMenu* list = menu->GetMenuAtLevel(0);
  ASSERT_EQ(list->NItems(), 34);
  EXPECT_EQ(list->GetItem(1)->GetText(), "Ext. Mixer");
  // The checked item's index equals the mode's integer value, so menu positions match parameter
  // values.
  EXPECT_TRUE(list->IsItemChecked(kPluginModeSendCh32));
  for (int i = 0; i < 5; ++i) ed.g->OnTick();
  // Level 0 is the top menu; item 1 is "Ext. Mixer".
  const IRECT item = menu->GetItemRect(0, 1);
  ed.g->OnMouseOver(item.MW(), item.MH(), IMouseMod());
  ed.g->OnMouseDown(item.MW(), item.MH(), kLeft);
  ed.g->OnMouseUp(item.MW(), item.MH(), kLeft);
  EXPECT_EQ(ed.plug->GetParam(kPluginMode)->Int(), kPluginModeExtMixer);
  EXPECT_EQ(ed.plug->mPluginMode, kPluginModeExtMixer);
  EXPECT_EQ(sel->GetValue(), ed.plug->GetParam(kPluginMode)->GetNormalized());
}

TEST_F(Controls, SelectorWithoutWheelIgnoresIt) {
  // The fourth argument, false, turns the wheel off, so the group number stays at 0.
  ed.Attach(new IBPopupMenuKd(100, 100, kGroupNumber, Strip(4), false, nullptr, false, false));
  ed.plug->OnUIOpen();
  ed.g->OnMouseWheel(120, 110, IMouseMod(), -1.f);
  EXPECT_EQ(ed.plug->GetParam(kGroupNumber)->Int(), 0);
}

TEST_F(Controls, SelectorDrawStyles) {
  // The last two flags choose the drawing style: neither set draws the value's frame, the second
  // alone draws frame 1 and frame 2 on hover, and the first alone draws nothing.
  ed.Attach(new IBPopupMenuKd(100, 100, kMixMode, Strip(4), false, nullptr, false, false));
  ed.Attach(new IBPopupMenuKd(200, 100, kMixMode, Strip(2), false, nullptr, false, true));
  ed.Attach(new IBPopupMenuKd(300, 100, kMixMode, Strip(4), false, nullptr, true, false));
  ed.plug->OnUIOpen();
  // kMixMode starts at kMixModeAutoBal, so its frame is that value plus one.
  EXPECT_EQ(ed.FrameAt(120, 120), kMixModeAutoBal + 1);  // the frame of the value
  EXPECT_EQ(ed.FrameAt(220, 120), 1);                   // hover style, not hovered
  EXPECT_EQ(ed.FrameAt(320, 120), 0);                   // draws nothing
  ed.g->OnMouseOver(220, 120, IMouseMod());
  EXPECT_EQ(ed.FrameAt(220, 120), 2);
}

TEST_F(Controls, UpdateIconSendsItsCommandAndKeepsItsPicture) {
  auto* icon = ed.Attach(new IBUpdateControlKd(100, 100, Strip(2), kCmdCheckUpdate));
  // A command of -1 sends nothing: the click sets no request and the value stays 0.
  auto* none = ed.Attach(new IBUpdateControlKd(200, 100, Strip(2), -1));
  ed.plug->OnUIOpen();
  EXPECT_STREQ(icon->GetTooltip(), "Click to check for updates");
  ed.g->OnMouseDown(210, 110, kLeft);
  ed.g->OnMouseUp(210, 110, kLeft);
  EXPECT_FALSE(ed.plug->mUpdateCheckRequest);
  EXPECT_EQ(none->GetValue(), 0.0);

  // Frame 1 at rest and frame 2 under the mouse.
  EXPECT_EQ(ed.FrameAt(110, 110), 1);
  ed.g->OnMouseOver(110, 110, IMouseMod());
  EXPECT_EQ(ed.FrameAt(110, 110), 2);
  ed.g->OnMouseDown(110, 110, kLeft);
  ed.g->OnMouseUp(110, 110, kLeft);
  EXPECT_TRUE(ed.plug->mUpdateCheckRequest);
  icon->SetValue(1.0);  // values do not reach the picture
  EXPECT_EQ(icon->GetValue(), 0.0);
  ed.g->OnMouseOut();
  EXPECT_EQ(ed.FrameAt(110, 110), 1);
}

TEST_F(Controls, HiddenClickAreaSendsOnlyValidCommands) {
  ed.Attach(new IVClickControlHiddenKd(IRECT(216, 16, 328, 36), kCmdResync));
  // An area with command -1 is attached but must send nothing.
  ed.Attach(new IVClickControlHiddenKd(IRECT(216, 50, 328, 70), -1));
  ed.Attach(new IVParameterControlHiddenKd(kGUIScale));
  ed.plug->OnUIOpen();
  EXPECT_EQ(ed.g->GetMouseControl(0, 0), nullptr);  // the hidden parameter control is never hit
  ed.Click(250, 60);
  EXPECT_FALSE(ed.plug->mResyncRequest);
  ed.Click(250, 20);
  EXPECT_TRUE(ed.plug->mResyncRequest);  // the default mode is a mixer mode
}

class Corner : public Controls {
 protected:
  void SetUp() override {
    // The corner drag may scale only between 0.5 and 3.0.
    ed.g->SetScaleConstraints(0.5f, 3.0f);
    corner = new IBCornerResizerControlKd(ed.g->GetBounds(), 16, ed.g->LoadBitmap("corner.png", 2), {-1, -1},
                                          {kCmdGUIScaleFromWindow, kCmdResetGUIScale}, 2, {0.f, 0.f});
    ed.g->AttachCornerResizer(corner, iplug::EUIResizerMode::Scale, false);
    ed.plug->OnUIOpen();
  }
  // Drags the handle to these window pixels.
  void DragTo(float px, float py) {
    // Mouse coordinates are in unscaled editor units, so window pixels are divided by the current
    // draw scale: at scale 2, window pixel 1750 is editor unit 875.
    const float s = ed.g->GetDrawScale();
    ed.g->OnMouseDrag(px / s, py / s, 0, 0, kLeft);
  }
  int ScaleParamUpdates() const {
    int n = 0;
    // Counts parameter updates for kGUIScale recorded by the test link.
    for (const auto& c : ed.link.calls) n += c.what == "param" && c.idx == kGUIScale;
    return n;
  }
  IBCornerResizerControlKd* corner = nullptr;
};

TEST_F(Corner, DragScalesWithinLimitsAndReportsEachStep) {
  EXPECT_EQ(corner->GetRECT(), IRECT(860, 565, 874, 579));
  ed.g->OnMouseDown(866, 571, kLeft);
  struct Step {
    float px, py;
    double scale;
  } steps[] = {
      {875 * 1.5f, 580 * 1.5f, 1.5},
      {875 * 2.0f, 580 * 2.0f, 2.0},
      {875 * 5.0f, 580 * 5.0f, 3.0},   // held at the upper limit
      {875 * 0.2f, 580 * 0.2f, 0.5},   // and at the lower one
  };
  int updates = 0;
  for (const Step& s : steps) {
    DragTo(s.px, s.py);
    EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), static_cast<float>(s.scale));
    EXPECT_NEAR(ed.plug->GetParam(kGUIScale)->Value(), s.scale, 1e-6);
    EXPECT_NEAR(ed.plug->mGUIScale, s.scale, 1e-6);
    EXPECT_EQ(ScaleParamUpdates(), ++updates);  // one kCmdGUIScaleFromWindow per rescale
    EXPECT_EQ(ed.FrameAt(ed.g->Width() - 8.f, ed.g->Height() - 8.f), 2);  // pressed frame, pointer anywhere
  }
  EXPECT_FALSE(ed.plug->mGUIScaleChanged);  // the window already has the scale
  ed.g->OnMouseUp(10, 10, kLeft);
  // After a resize the handle sits flush in the corner.
  EXPECT_EQ(corner->GetRECT(), IRECT(875 - 16, 580 - 16, 875, 580));
  // After release the handle shows frame 1 again.
  EXPECT_EQ(ed.FrameAt(875 - 8.f, 580 - 8.f), 1);
}

// After a drag to scale 2, a click and double-click on the handle must send exactly one reset and
// set mGUIScaleChanged. The draw scale changes only when OnIdle runs.
TEST_F(Corner, DoubleClickResetsTheScaleOnce) {
  ed.g->OnMouseDown(866, 571, kLeft);
  DragTo(875 * 2.f, 580 * 2.f);
  ed.g->OnMouseUp(866 * 2.f, 571 * 2.f, kLeft);
  ASSERT_FLOAT_EQ(ed.g->GetDrawScale(), 2.f);
  const int before = ScaleParamUpdates();
  const IRECT r = corner->GetRECT();
  ed.g->OnMouseDown(r.MW(), r.MH(), kLeft);
  ed.g->OnMouseUp(r.MW(), r.MH(), kLeft);
  ed.g->OnMouseDblClick(r.MW(), r.MH(), kLeft);
  ed.g->OnMouseUp(r.MW(), r.MH(), kLeft);
  EXPECT_EQ(ScaleParamUpdates(), before + 1);
  EXPECT_EQ(ed.plug->GetParam(kGUIScale)->Value(), 1.0);
  EXPECT_TRUE(ed.plug->mGUIScaleChanged);
  EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), 2.f);  // the editor follows on the next idle tick
  // OnIdle applies the pending scale to the editor and clears mGUIScaleChanged.
  ed.plug->OnIdle();
  EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), 1.f);
  EXPECT_FALSE(ed.plug->mGUIScaleChanged);
}

}  // namespace
}  // namespace varnolt
