// Painting only what changed, sizes and scales, and the corner-resize gesture.
#include "GraphicsFixture.h"
#include "Probe.h"

namespace gfxtest {
namespace {

using Painting = GraphicsFixture;

// Three probes: a full-size background and two small ones far apart, at (10, 10) and (150, 100).
TEST_F(Painting, OnlyDirtyControlsAndWhatOverlapsThemRedraw) {
  auto* bg = static_cast<Probe*>(g->AttachControl(new Probe(g->GetBounds(), IColor(255, 32, 48, 64))));
  auto* left = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10, 10, 30, 30), IColor(255, 200, 0, 0))));
  auto* right = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(150, 100, 170, 120), IColor(255, 0, 200, 0))));
  Ticks(1);  // the first paint covers everything
  EXPECT_EQ(window.mPresentCalls, 1);
  EXPECT_EQ(Pixel(20, 20), 0xC80000u);
  const int presents = window.mPresentCalls;
  // Counters are reset so later checks count only the draws after the first full paint.
  for (Probe* p : {bg, left, right}) p->draws = 0;

  Ticks(3);  // nothing changed: nothing drawn, nothing presented
  EXPECT_EQ(window.mPresentCalls, presents);
  EXPECT_EQ(bg->draws + left->draws + right->draws, 0);

  // A dirty control repaints itself and all that it overlaps, here the background. It does so
  // within one presented rectangle of at most 22 x 22: its 20 x 20 bounds plus a pixel on each
  // side.
  left->SetDirty(false);
  Ticks(1);
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(bg->draws, 1);     // under it
  EXPECT_EQ(right->draws, 0);  // elsewhere
  ASSERT_EQ(window.mLastPresented.size(), 1u);
  const IRECT p = window.mLastPresented[0];
  EXPECT_TRUE(p.Contains(IRECT(10, 10, 30, 30)));
  EXPECT_LE(p.W(), 22.f);
  EXPECT_LE(p.H(), 22.f);

  // Two far-apart controls: two areas, each painted once.
  left->SetDirty(false);
  right->SetDirty(false);
  Ticks(1);
  EXPECT_EQ(window.mLastPresented.size(), 2u);
}

TEST_F(Painting, HidingRepaintsWhatLayUnder) {
  g->AttachControl(new Probe(g->GetBounds(), IColor(255, 32, 48, 64)));
  auto* over = g->AttachControl(new Probe(IRECT(10, 10, 30, 30), IColor(255, 200, 0, 0)));
  Ticks(1);
  EXPECT_EQ(Pixel(20, 20), 0xC80000u);
  // Hiding marks the area for repaint, so the next tick shows the background's 32, 48, 64, which
  // is 0x203040.
  over->Hide(true);
  Ticks(1);
  EXPECT_EQ(Pixel(20, 20), 0x203040u);
  over->Hide(false);
  Ticks(1);
  EXPECT_EQ(Pixel(20, 20), 0xC80000u);
}

TEST_F(Painting, NewValuesOfHiddenControlsPaintNothing) {
  auto* bg = static_cast<Probe*>(g->AttachControl(new Probe(g->GetBounds(), IColor(255, 32, 48, 64))));
  auto* meter = g->AttachControl(new Probe(IRECT(10, 10, 30, 30), IColor(255, 200, 0, 0)));
  meter->Hide(true);
  Ticks(1);
  const int presents = window.mPresentCalls;
  bg->draws = 0;
  for (int i = 0; i < 5; ++i) {
    // Each change is marked dirty, but the hidden meter draws nothing. No present happens, and the
    // background underneath is not repainted.
    meter->SetValue(i * 0.2);
    meter->SetDirty(false);
    Ticks(1);
  }
  EXPECT_EQ(window.mPresentCalls, presents);
  EXPECT_EQ(bg->draws, 0);
  meter->Hide(false);  // shown again with its latest value
  Ticks(1);
  EXPECT_EQ(Pixel(20, 20), 0xC80000u);
}

TEST_F(Painting, DrawScaleMultipliesTheWindowAndBitmapsKeepTheirPlace) {
  const IBitmap bmp = g->LoadBitmap("SW3.png", 3);
  // A value of 0.5 on a three-frame switch picks the middle frame, which is frame 2 in
  // FrameColor's numbering.
  auto* sw = g->AttachControl(new IBSwitchControl(100.f, 100.f, bmp));
  sw->SetValue(0.5);
  struct Case {
    float scale;
    int w, h;
  } cases[] = {{2.f, 400, 300}, {0.5f, 100, 75}, {1.5f, 300, 225}, {1.f, 200, 150}};
  for (const Case& c : cases) {
    g->Resize(200, 150, c.scale);
    Ticks(1);
    EXPECT_EQ(g->WindowWidth(), c.w);
    EXPECT_EQ(g->WindowHeight(), c.h);
    EXPECT_EQ(window.mRequestedWidth, c.w);
    EXPECT_EQ(window.mRequestedHeight, c.h);
    // Both points lie inside the switch's 20 x 10 frame at (100, 100) in unscaled coordinates, so
    // the same frame colour must show at every scale.
    EXPECT_EQ(Pixel(110, 105), FrameColor(2)) << c.scale;
    EXPECT_EQ(Pixel(115, 102), FrameColor(2)) << c.scale;
  }
  // The host's content scale multiplies too.
  g->SetScreenScale(2.f);
  EXPECT_EQ(g->WindowWidth(), 400);
  EXPECT_FLOAT_EQ(g->GetTotalScale(), 2.f);
}

TEST_F(Painting, ResizeOrderAndSameSizeDoesNothing) {
  auto* p = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(0, 0, 10, 10))));
  int layouts = 0;
  g->SetLayoutFunc([&](IGraphics*) { ++layouts; });
  g->AttachCornerResizer(new ICornerResizerControl(g->GetBounds(), 16.f), EUIResizerMode::Scale, true);
  p->log.clear();
  const int requests = window.mResizeRequests;
  // Same size and scale as now: no rescale, no resize and no window request.
  g->Resize(200, 150, 1.f);
  EXPECT_TRUE(p->log.empty());
  EXPECT_EQ(window.mResizeRequests, requests);
  g->Resize(200, 150, 1.25f);
  // Rescale comes before resize in the log, and the window gets exactly one request.
  EXPECT_EQ(p->log, (std::vector<std::string>{"rescale", "resize"}));
  EXPECT_EQ(layouts, 1);  // layout on resize
  EXPECT_EQ(window.mResizeRequests, requests + 1);
}

TEST_F(Painting, ScaleStaysWithinTheConstraints) {
  g->SetScaleConstraints(3.f, 0.5f);  // either order
  EXPECT_FLOAT_EQ(g->GetMinScale(), 0.5f);
  EXPECT_FLOAT_EQ(g->GetMaxScale(), 3.f);
  const struct {
    float asked, got;
  } cases[] = {{0.2f, 0.5f}, {5.f, 3.f}, {2.25f, 2.25f}};
  for (const auto& c : cases) {
    g->Resize(200, 150, c.asked);
    EXPECT_FLOAT_EQ(g->GetDrawScale(), c.got);
  }
}

// The corner resizer as the editor's own control uses it: counts rescales.
class CountingResizer : public ICornerResizerControl {
 public:
  using ICornerResizerControl::ICornerResizerControl;
  // Only counts; the base class's rescale handling is not called.
  void OnRescale() override { ++rescales; }
  int rescales = 0;
};

TEST_F(Painting, CornerDragScalesWithinLimitsAndDoubleClickResets) {
  g->SetScaleConstraints(0.5f, 3.f);
  auto* r = new CountingResizer(g->GetBounds(), 16.f);
  g->AttachCornerResizer(r, EUIResizerMode::Scale, true);
  EXPECT_EQ(r->GetRECT(), IRECT(185, 135, 199, 149));  // one pixel in from the corner until resized
  // Drags run in unscaled coordinates of the moment, as the window sends them.
  auto dragTo = [&](float px, float py) {
    const float s = g->GetDrawScale();
    // Converts the wanted window pixel position into unscaled coordinates at the current scale. At
    // scale 1.5, 400 becomes about 266.7.
    g->OnMouseDrag(px / s, py / s, 0.f, 0.f, IMouseMod(true));
  };
  // (192, 142) lies inside the resizer's 185 .. 199 by 135 .. 149 bounds, so the press starts the
  // gesture.
  g->OnMouseDown(192, 142, IMouseMod(true));
  EXPECT_TRUE(g->GetResizingInProcess());
  dragTo(300, 225);  // window pixels: 1.5 times the editor
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.5f);
  dragTo(400, 300);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 2.f);
  // Far beyond the editor, the scale stops at the maximum of 3. At (10, 10) it stops at the
  // minimum of 0.5.
  dragTo(2000, 2000);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 3.f);
  dragTo(10, 10);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 0.5f);
  dragTo(10, 12);  // still at the limit: no resize, no rescale
  // Four rescales, one for each distinct scale: 1.5, 2, 3 and 0.5. The repeat at the limit adds
  // none.
  EXPECT_EQ(r->rescales, 4);
  g->OnMouseUp(5, 5, IMouseMod(true));
  EXPECT_FALSE(g->GetResizingInProcess());
  EXPECT_EQ(r->GetRECT(), IRECT(184, 134, 200, 150));  // flush in the corner after a resize
  // The 200-pixel editor width times the final scale of 0.5.
  EXPECT_EQ(window.mRequestedWidth, 100);

  // s holds 0.5 here, so the reset to 1 checked below is a real change.
  const float s = g->GetDrawScale();
  g->OnMouseDown(192, 142, IMouseMod(true));
  g->OnMouseUp(192, 142, IMouseMod(true));
  // The double-click arrives as the second press in place of a mouse-down. It starts no drag, yet
  // resets the scale to 1.
  g->OnMouseDblClick(192, 142, IMouseMod(true));
  EXPECT_FALSE(g->GetResizingInProcess());  // the second press starts no gesture
  g->OnMouseUp(192, 142, IMouseMod(true));
  EXPECT_NE(s, 1.f);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f);
}

TEST(DrawContext, AWindowTooLargeForABackBufferFails) {
  RegisterTestResources();
  RecordingDelegate d;
  // 9000 wide at scale 2 needs an 18000-pixel back buffer. The draw context fails during
  // AttachWindow, and the layout function run there already sees the failure.
  IGraphics g(d, 9000, 100, 60, 2.f);
  OffscreenWindow w;
  bool layoutSawFailure = false;
  g.SetLayoutFunc([&](IGraphics* gr) { layoutSawFailure = gr->GetDrawContextFailed(); });
  g.AttachWindow(&w);
  EXPECT_TRUE(g.GetDrawContextFailed());
  EXPECT_TRUE(layoutSawFailure);
  // Ticking with no draw context presents nothing.
  g.OnTick();  // nothing to paint into, nothing breaks
  EXPECT_EQ(w.mPresentCalls, 0);
}

}  // namespace
}  // namespace gfxtest
