// Control bases and event routing: frames for values, switches, knobs, wheel, hit testing,
// hidden and disabled controls, mouse-over.
#include <cmath>
#include <functional>
#include <thread>

#include "GraphicsFixture.h"
#include "Probe.h"

namespace gfxtest {
namespace {

using Controls = GraphicsFixture;

// Frames count from 1. Every case fits one rule: round value × (frames − 1) to the nearest whole
// number, add 1, and clamp to 1..frames. For example, 0.25 of 3 gives 0.5, which rounds up to 1,
// so frame 2. And 0.994 of 101 gives 99.4, so frame 100. Values of 1.5 and −0.5 land on the last
// and first frames, and a bitmap of one or zero frames always gives frame 1.
TEST(FrameForValue, Table) {
  struct Case {
    double value;
    int frames, frame;
  } cases[] = {
      {0.0, 2, 1},  {0.49, 2, 1}, {0.5, 2, 2},     {1.0, 2, 2},   {0.24, 3, 1},     {0.25, 3, 2},
      {0.5, 3, 2},  {0.75, 3, 3}, {1.0, 3, 3},     {0.0, 101, 1}, {0.5, 101, 51},   {0.994, 101, 100},
      {0.995, 101, 101}, {1.0, 101, 101}, {1.5, 101, 101}, {-0.5, 4, 1}, {0.7, 1, 1}, {0.7, 0, 1},
  };
  // The streamed value and frame count name the failing row in the message.
  for (const Case& c : cases)
    EXPECT_EQ(IBitmapBase::FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}

// Values 0, 0.5 and 1 pick frames 1, 2 and 3 of the three-frame bitmap, following the same
// rounding as the table above.
TEST_F(Controls, SwitchDrawsTheFrameOfItsValueCentred) {
  const IBitmap bmp = g->LoadBitmap("SW3.png", 3);
  // A rectangle larger than a frame: the frame is centred in it.
  auto* sw = static_cast<IBSwitchControl*>(g->AttachControl(new IBSwitchControl(IRECT(10, 10, 50, 40), bmp)));
  const struct {
    double value;
    int frame;
  } cases[] = {{0.0, 1}, {0.5, 2}, {1.0, 3}};
  for (const auto& c : cases) {
    sw->SetValue(c.value);
    sw->SetDirty(false);
    // One tick draws the control at its new value before the pixels are read.
    Ticks(1);
    EXPECT_EQ(Pixel(30, 25), FrameColor(c.frame)) << c.value;
    EXPECT_EQ(Pixel(20.5f, 20.5f), FrameColor(c.frame));  // frame 20 x 10 centred: (20, 20, 40, 30)
    // Column 19 lies one pixel left of the frame's left edge at 20, so the frame's colour must not
    // reach it.
    EXPECT_NE(Pixel(19, 25), FrameColor(c.frame));
  }
}

// The strip holds four frames side by side. A switch built from a position alone takes the size of
// one frame, 10 × 10, and value 1 shows the last frame. Disabling sets the blend weight to a
// quarter, and enabling restores full weight.
TEST_F(Controls, SideBySideFramesAndDisabledBlend) {
  const IBitmap strip = g->LoadBitmap("STRIP.png", 4, true);
  auto* sw = g->AttachControl(new IBSwitchControl(0.f, 0.f, strip));
  EXPECT_EQ(sw->GetRECT(), IRECT(0, 0, 10, 10));
  sw->SetValue(1.0);
  sw->SetDirty(false);
  Ticks(1);
  EXPECT_EQ(Pixel(5, 5), FrameColor(4));
  sw->SetDisabled(true);
  EXPECT_FLOAT_EQ(sw->GetBlend().mWeight, 0.25f);
  Ticks(1);
  EXPECT_NE(Pixel(5, 5), FrameColor(4));  // a quarter of the frame over the empty editor
  sw->SetDisabled(false);
  EXPECT_FLOAT_EQ(sw->GetBlend().mWeight, 1.f);
}

// A two-frame switch toggles between 0 and 1. A three-frame switch steps by 0.5 and wraps from 1
// back to 0, so four clicks from 0 give 0.5, 1, 0, 0.5. Every click reaches the delegate with the
// new value for the switch's parameter.
TEST_F(Controls, SwitchStepsThroughItsStatesAndSendsEachClick) {
  struct Case {
    const char* bitmap;
    int frames;
    std::vector<double> values;
  } cases[] = {
      {"SW2.png", 2, {1.0, 0.0, 1.0, 0.0}},
      {"SW3.png", 3, {0.5, 1.0, 0.0, 0.5}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty editor and cleared logs, so the event indices checked below
    // belong to its first click.
    g->RemoveAllControls();
    dlg.sent.clear();
    dlg.events.clear();
    auto* sw = g->AttachControl(new IBSwitchControl(10.f, 10.f, g->LoadBitmap(c.bitmap, c.frames), kParamSwitch));
    for (double expected : c.values) {
      Click(15, 15);
      EXPECT_DOUBLE_EQ(sw->GetValue(), expected) << c.bitmap;
      ASSERT_FALSE(dlg.sent.empty());
      EXPECT_EQ(dlg.sent.back().param, kParamSwitch);
      EXPECT_DOUBLE_EQ(dlg.sent.back().value, expected);
    }
    // Each click is one host gesture around its value.
    EXPECT_EQ(dlg.events[0], "begin 0");
    EXPECT_EQ(dlg.events[1], "value 0");
    EXPECT_EQ(dlg.events[2], "end 0");
  }
}

// With gearing 4, a drag the length of the frame's extent moves the value by a quarter. 40 pixels
// up on the 40-pixel-high frame gives 40 / 40 / 4 = 0.25, and 20 pixels right on the 20-pixel-wide
// frame gives the same. Ctrl divides the step by ten, to 0.025. A 400-pixel drag would give 2.5,
// which is clamped to 1.
TEST_F(Controls, KnobDragFollowsGearingAndCtrlIsFiner) {
  const IBitmap knob = g->LoadBitmap("KNOB.png", 101);  // frames 20 x 40
  struct Case {
    EDirection dir;
    float dx, dy;
    bool ctrl;
    double expected;
  } cases[] = {
      {kVertical, 0.f, -40.f, false, 0.25},         // up by its height: a quarter with gearing 4
      {kVertical, 0.f, 40.f, false, 0.0},           // down from 0 stays at 0
      {kVertical, 0.f, -40.f, true, 0.025},         // Ctrl: ten times finer
      {kVertical, 0.f, -400.f, false, 1.0},         // clamped at the top
      {kVerticalInverted, 0.f, 40.f, false, 0.25},  // inverted: down raises
      {kHorizontal, 20.f, 0.f, false, 0.25},        // horizontal: right by its width
  };
  for (const Case& c : cases) {
    g->RemoveAllControls();
    // The knob takes one frame's size, (50, 50, 70, 90), so the press at (60, 70) is its centre.
    auto* k = g->AttachControl(new IBKnobControl(50.f, 50.f, knob, kParamPercent, c.dir, 4.0));
    k->SetValue(0.0);
    // The left button is held, with Ctrl as the case sets it.
    IMouseMod mod(true, false, false, c.ctrl);
    g->OnMouseDown(60, 70, mod);
    EXPECT_TRUE(window.mCursorHidden);  // hidden while dragging
    // The motion is sent in eight equal steps whose deltas sum to (dx, dy), and the last position
    // is the release point.
    for (int i = 1; i <= 8; ++i) g->OnMouseDrag(60 + c.dx * i / 8, 70 + c.dy * i / 8, c.dx / 8, c.dy / 8, mod);
    g->OnMouseUp(60 + c.dx, 70 + c.dy, mod);
    EXPECT_FALSE(window.mCursorHidden);
    EXPECT_NEAR(k->GetValue(), c.expected, 1e-9) << c.dir << " " << c.dy << " ctrl " << c.ctrl;
  }
}

// The drag starts in a and ends over b at (130, 10). Every drag event and the release go to a, the
// control that was pressed, and b hears nothing. The four drag events on a are the steps this Drag
// call sends.
TEST_F(Controls, DragOutsideStaysWithThePressedControl) {
  auto* a = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 50, 50))));
  auto* b = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(100, 0, 150, 50))));
  Drag(10, 10, 120, 0);
  EXPECT_EQ(a->Count("drag"), 4);
  EXPECT_EQ(a->Count("up"), 1);
  EXPECT_EQ(b->Count("down") + b->Count("drag") + b->Count("up"), 0);
  // Releasing the button ends the window's mouse capture.
  EXPECT_TRUE(!window.mCaptured);
}

// One wheel notch moves the knob by 0.01, and a notch with Ctrl by 0.001. The sign of the delta
// sets the direction, so −2 from 0.5 gives 0.48, and 0.995 + 0.01 clamps to 1.
TEST_F(Controls, WheelStepsKnobByOnePercentAndCtrlByATenth) {
  auto* k = g->AttachControl(new IBKnobControl(0.f, 0.f, g->LoadBitmap("KNOB.png", 101), kParamPercent));
  struct Case {
    double start;
    float d;
    bool ctrl;
    double expected;
  } cases[] = {{0.5, 1.f, false, 0.51}, {0.5, -2.f, false, 0.48}, {0.5, 1.f, true, 0.501}, {0.995, 1.f, false, 1.0}};
  for (const Case& c : cases) {
    k->SetValue(c.start);
    dlg.events.clear();
    // The point (5, 5) lies inside the knob placed at the origin, with no button held.
    g->OnMouseWheel(5, 5, IMouseMod(false, false, false, c.ctrl), c.d);
    EXPECT_NEAR(k->GetValue(), c.expected, 1e-9);
    EXPECT_EQ(dlg.events.front(), "begin 3");  // a wheel turn is a gesture of its own
    EXPECT_EQ(dlg.events.back(), "end 3");
  }
}

// Three nested controls all cover (50, 50), and the one attached last lies on top. The steps
// change state cumulatively. By the last step the middle is still disabled and the bottom still
// ignores the mouse, so only the reshown top can take it.
TEST_F(Controls, TopmostVisibleEnabledControlTakesTheMouse) {
  auto* bottom = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 100, 100), IColor(), kParamPercent)));
  auto* middle = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(20, 20, 80, 80), IColor(), kParamLevel)));
  auto* top = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(40, 40, 60, 60), IColor(), kParamSwitch)));
  struct Step {
    const char* what;
    std::function<void()> change;
    Probe* expected;
  } steps[] = {
      {"all shown", [] {}, top},
      {"top hidden by its parameter", [&] { g->HideControl(kParamSwitch, true); }, middle},
      {"middle disabled by its parameter", [&] { g->DisableControl(kParamLevel, true); }, bottom},
      {"bottom ignores the mouse", [&] { bottom->SetIgnoreMouse(true); }, nullptr},
      {"top shown again", [&] { g->HideControl(kParamSwitch, false); }, top},
  };
  for (const Step& s : steps) {
    // Each change is kept for every later step. The logs are cleared after it, so only this step's
    // click is counted.
    s.change();
    for (Probe* p : {bottom, middle, top}) p->log.clear();
    Click(50, 50);
    for (Probe* p : {bottom, middle, top}) EXPECT_EQ(p->Count("down"), p == s.expected ? 1 : 0) << s.what;
    // Hit testing answers the same control the click went to, or null when no control takes it.
    EXPECT_EQ(g->GetMouseControl(50, 50), s.expected) << s.what;
  }
  // Outside every control: nothing.
  EXPECT_EQ(g->GetMouseControl(150, 120), nullptr);
}

// Controls a and b take indices 0 and 1. Hovering is off until EnableMouseOver(true). After that,
// each move reports "over" to the control under the pointer, even within the same control.
// Crossing to another control sends "out" to the old one.
TEST_F(Controls, MouseOverIndexAndOverOutEvents) {
  auto* a = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 50, 50))));
  auto* b = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(60, 0, 110, 50))));
  // Off until the editor enables it.
  g->OnMouseOver(10, 10, IMouseMod());
  EXPECT_EQ(a->Count("over"), 0);
  EXPECT_EQ(g->GetMouseOverIdx(), -1);
  g->EnableMouseOver(true);
  g->OnMouseOver(10, 10, IMouseMod());
  g->OnMouseOver(12, 10, IMouseMod());
  EXPECT_EQ(a->Count("over"), 2);
  EXPECT_EQ(g->GetMouseOverIdx(), 0);
  g->OnMouseOver(70, 10, IMouseMod());
  EXPECT_EQ(a->Count("out"), 1);
  EXPECT_EQ(b->Count("over"), 1);
  EXPECT_EQ(g->GetMouseOverIdx(), 1);
  // SetMouseOverIdx sets the index directly. Setting 1 makes b the control that OnMouseOut tells
  // "out", after which the index is −1.
  g->SetMouseOverIdx(0);
  EXPECT_EQ(g->GetMouseOverIdx(), 0);
  g->SetMouseOverIdx(1);
  g->OnMouseOut();
  EXPECT_EQ(b->Count("out"), 1);
  EXPECT_EQ(g->GetMouseOverIdx(), -1);
  // A disabled control gets no hover.
  b->SetDisabled(true);
  // b's "over" count stays at the 1 it had before it was disabled.
  g->OnMouseOver(70, 10, IMouseMod());
  EXPECT_EQ(b->Count("over"), 1);
}

// On a, the second press arrives as "dbl" in place of a second "down". With mDblAsSingleClick set,
// b takes the second press as a plain down and up, so it gets two of each and no "dbl".
TEST_F(Controls, DoubleClickReplacesTheSecondPressUnlessTakenAsSingleClick) {
  auto* a = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 50, 50))));
  auto* b = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(60, 0, 110, 50))));
  b->mDblAsSingleClick = true;
  DoubleClick(10, 10);
  EXPECT_EQ(a->Count("down"), 1);
  EXPECT_EQ(a->Count("dbl"), 1);
  DoubleClick(70, 10);
  EXPECT_EQ(b->Count("down"), 2);
  EXPECT_EQ(b->Count("dbl"), 0);
  EXPECT_EQ(b->Count("up"), 2);
}

// The second argument of AttachControl is a tag, and b has none. Indices follow attach order from
// 0 to 2, so index 3 or tag −1 finds nothing.
TEST_F(Controls, ControlListTagsAndParameterValuesFromThePlugin) {
  auto* a = g->AttachControl(new Probe(IRECT(0, 0, 10, 10), IColor(), kParamLevel), 7);
  auto* b = g->AttachControl(new Probe(IRECT(0, 0, 10, 10), IColor(), kParamLevel));
  auto* c = g->AttachControl(new Probe(IRECT(0, 0, 10, 10)), 3);
  EXPECT_EQ(g->NControls(), 3);
  EXPECT_EQ(g->GetControl(1), b);
  EXPECT_EQ(g->GetControl(3), nullptr);
  EXPECT_EQ(g->GetControlWithTag(7), a);
  EXPECT_EQ(g->GetControlWithTag(3), c);
  EXPECT_EQ(g->GetControlWithTag(-1), nullptr);
  EXPECT_EQ(g->GetControlIdx(c), 2);
  // Plain value -30 dB of -60 .. 0: normalised 0.5 on both bound controls, nothing sent back.
  g->SendParameterValueFromDelegate(kParamLevel, -30.0, false);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.5);
  // c is bound to no parameter, so it keeps its value of 0.
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.0);
  EXPECT_TRUE(dlg.sent.empty());
  // A control already on the value's step keeps its own finer position (one being dragged).
  auto* choice = g->AttachControl(new Probe(IRECT(0, 0, 10, 10), IColor(), kParamChoice));
  // The choice parameter has three values, at normalised 0, 0.5 and 1. 0.55 times its two steps
  // gives 1.1, which falls on step 1. So sending plain value 1 leaves the control at 0.55, while
  // plain value 2 moves it to 1.
  choice->SetValue(0.55);
  g->SendParameterValueFromDelegate(kParamChoice, 1.0, false);
  EXPECT_DOUBLE_EQ(choice->GetValue(), 0.55);
  g->SendParameterValueFromDelegate(kParamChoice, 2.0, false);
  EXPECT_DOUBLE_EQ(choice->GetValue(), 1.0);
}

// Values are clamped to 0..1, and NaN becomes 0. The default of −20 dB normalises to (−20 + 60) /
// 60 = 2/3, and setting the default also sends that value to the delegate.
TEST_F(Controls, ValuesStayInRangeAndDefaultsAreSent) {
  auto* k = g->AttachControl(new Probe(IRECT(0, 0, 10, 10), IColor(), kParamLevel));
  k->SetValue(1.7);
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  k->SetValue(std::nan(""));
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
  k->SetValueToDefault();
  EXPECT_NEAR(k->GetValue(), 40.0 / 60.0, 1e-12);  // -20 dB of -60 .. 0
  EXPECT_NEAR(dlg.sent.back().value, 40.0 / 60.0, 1e-12);
}

}  // namespace
}  // namespace gfxtest
