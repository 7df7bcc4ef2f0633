// The editor delegate's window: the plug-in's graphics in an X11 child window.
#include "platform/EditorWindow.h"

#include <X11/cursorfont.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/IGraphicsWindow.h"
#include "platform/graphics/x11/X11Window.h"

namespace iplug {

using x11::PixelRect;

namespace {
// Bit 1 of buttons fills the first flag and bit 4 the second; shift, control and alt come from the
// X11 modifier mask.
IMouseMod ModsFor(int mods, int buttons) {
  return IMouseMod((buttons & 1) != 0, (buttons & 4) != 0, (mods & x11::kModShift) != 0,
                   (mods & x11::kModCtrl) != 0, (mods & x11::kModAlt) != 0);
}

// Each case maps one or two keysyms to a key. Any other keysym is a character key when it produced
// text and no key otherwise, which OnX11Key then leaves unhandled.
EVKey KeyFor(unsigned long keysym, const std::string& utf8) {
  switch (keysym) {
    case 0xff08: return EVKey::Backspace;
    case 0xff09: return EVKey::Tab;
    case 0xff0d: case 0xff8d: return EVKey::Enter;
    case 0xff1b: return EVKey::Escape;
    case 0x0020: return EVKey::Space;
    case 0xffff: case 0xff9f: return EVKey::Delete;
    case 0xff51: case 0xff96: return EVKey::Left;
    case 0xff53: case 0xff98: return EVKey::Right;
    case 0xff52: case 0xff97: return EVKey::Up;
    case 0xff54: case 0xff99: return EVKey::Down;
    case 0xff50: case 0xff95: return EVKey::Home;
    case 0xff57: case 0xff9c: return EVKey::End;
    case 0xff55: case 0xff9a: return EVKey::PageUp;
    case 0xff56: case 0xff9b: return EVKey::PageDown;
    default: return utf8.empty() ? EVKey::None : EVKey::Char;
  }
}
}  // namespace

// Both directions between the graphics and the X11 window: window events become the graphics'
// events in unscaled coordinates, and the graphics' painting and requests reach the window.
struct EditorWindow::Impl final : IGraphicsWindow, x11::IX11WindowListener {
  Impl(EditorWindow& owner, IGraphics* graphics) : mOwner(owner), mGraphics(graphics), mWindow(*this) {}

  EditorWindow& mOwner;
  IGraphics* mGraphics;
  x11::X11Window mWindow;
  float mLastX = 0.f, mLastY = 0.f;
  int mButtons = 0;

  // Falls back to 1 when the graphics report no positive scale, so the divisions below never
  // divide by zero; at scale 2 a window point of 200 becomes 100.
  float Scale() const { return mGraphics->GetTotalScale() > 0.f ? mGraphics->GetTotalScale() : 1.f; }

  // --- IGraphicsWindow
  void PresentRects(cairo_surface_t* backBuffer, const IRECT* rects, int count) override {
    std::vector<PixelRect> areas;
    areas.reserve(count);
    for (int i = 0; i < count; ++i) {
      const IRECT r = rects[i].GetPixelAligned();
      areas.push_back({static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.W()), static_cast<int>(r.H())});
    }
    mWindow.Present(backBuffer, areas.data(), count);
  }
  cairo_surface_t* CreateBackBuffer(int w, int h) override { return mWindow.CreateBackBuffer(w, h); }
  void BeforePaint() override { mWindow.WaitForPresent(); }
  bool RequestResize(int w, int h) override {
    // The window takes the new size before the host is asked, so it has that size whatever the
    // answer; with no request callback the answer is false.
    mWindow.Resize(w, h);
    return mOwner.mRequestSize ? mOwner.mRequestSize(w, h) : false;
  }
  void SetCursorHidden(bool hidden, bool lock) override { mWindow.SetCursorHidden(hidden, lock); }
  void SetCursorShape(ECursor cursor) override {
    switch (cursor) {
      case ECursor::SizeNWSE: mWindow.SetCursorShape(XC_bottom_right_corner); break;
      case ECursor::IBeam: mWindow.SetCursorShape(XC_xterm); break;
      case ECursor::Hand: mWindow.SetCursorShape(XC_hand2); break;
      default: mWindow.SetCursorShape(0); break;
    }
  }
  void SetMouseCapture(bool capture) override { mWindow.SetCapture(capture); }
  void SetKeyboardFocus(bool wanted) override { mWindow.SetKeyboardFocus(wanted); }

  // --- IX11WindowListener
  void OnX11MouseDown(float x, float y, int button, int mods, bool doubleClick) override {
    const float s = Scale();
    // The press point is kept in unscaled units, as the start of the next drag delta and as the
    // point key presses report.
    mLastX = x / s;
    mLastY = y / s;
    // mButtons records button 1 as bit 1, button 3 as bit 4 and any other button as bit 2; only
    // bits 1 and 4 ever reach the modifiers.
    mButtons |= button == 1 ? 1 : button == 3 ? 4 : 2;
    const IMouseMod mod = ModsFor(mods, button == 1 ? 1 : button == 3 ? 4 : 0);
    if (doubleClick)
      mGraphics->OnMouseDblClick(mLastX, mLastY, mod);
    else
      mGraphics->OnMouseDown(mLastX, mLastY, mod);
  }
  void OnX11MouseUp(float x, float y, int button, int mods) override {
    const float s = Scale();
    mButtons &= ~(button == 1 ? 1 : button == 3 ? 4 : 2);
    mGraphics->OnMouseUp(x / s, y / s, ModsFor(mods, button == 1 ? 1 : button == 3 ? 4 : 0));
  }
  void OnX11MouseMove(float x, float y, int buttons, int mods) override {
    const float s = Scale();
    const float ux = x / s, uy = y / s;
    // The event's own button mask decides between drag and hover. Bit 1 or 4 makes a drag whose
    // delta runs from the last stored point, so x moving from 10 to 14 gives 4.
    if (buttons & 5) {
      mGraphics->OnMouseDrag(ux, uy, ux - mLastX, uy - mLastY, ModsFor(mods, buttons));
    } else {
      mGraphics->OnMouseOver(ux, uy, ModsFor(mods, 0));
    }
    mLastX = ux;
    mLastY = uy;
  }
  void OnX11Wheel(float x, float y, float delta, int mods) override {
    const float s = Scale();
    mGraphics->OnMouseWheel(x / s, y / s, ModsFor(mods, 0), delta);
  }
  void OnX11MouseOut() override { mGraphics->OnMouseOut(); }
  bool OnX11Key(unsigned long keysym, const std::string& utf8, bool down, int mods) override {
    // Releases, and keys that map to no key, return false as unhandled; a press reports the last
    // stored mouse position.
    if (!down) return false;
    const EVKey key = KeyFor(keysym, utf8);
    if (key == EVKey::None) return false;
    IKeyPress press(key, utf8.c_str(), (mods & x11::kModShift) != 0, (mods & x11::kModCtrl) != 0,
                    (mods & x11::kModAlt) != 0);
    return mGraphics->OnKeyDown(mLastX, mLastY, press);
  }
  cairo_surface_t* OnX11BackBuffer() override { return mGraphics->GetBackBuffer(); }
};

EditorWindow::EditorWindow(IPlugAPIBase& plug) : mPlug(plug) {
  const Config& c = plug.GetConfig();
  mClosedWidth = c.plugWidth;
  mClosedHeight = c.plugHeight;
}

EditorWindow::~EditorWindow() { Close(); }

bool EditorWindow::Offered(const IPlugAPIBase& plug) { return plug.HasUI() && plug.mMakeGraphicsFunc != nullptr; }

bool EditorWindow::Open(unsigned long parent) {
  // An editor that is already open is closed first, so each Open starts with no graphics and no
  // window.
  Close();
  if (!Offered(mPlug) || !parent) return false;
  IGraphics* graphics = mPlug.mMakeGraphicsFunc();
  if (!graphics) return false;
  auto impl = std::make_unique<Impl>(*this, graphics);
  // The host scale reaches the graphics before the window is opened at the graphics' size.
  graphics->SetScreenScale(static_cast<float>(mHostScale));
  if (!impl->mWindow.Open(parent, graphics->WindowWidth(), graphics->WindowHeight())) {
    // The impl is destroyed on this return as well, so nothing made so far outlives a failed open.
    delete graphics;
    return false;
  }
  // mImpl is set before the graphics are attached, so the Close below, on a failed draw context,
  // finds and tears down everything.
  mImpl = std::move(impl);
  mPlug.SetUI(graphics);
  graphics->SetLayoutFunc(mPlug.mLayoutFunc);
  graphics->AttachWindow(mImpl.get());
  if (graphics->GetDrawContextFailed()) {  // nothing can be drawn: no editor from now on
    // Clearing the has-UI flag makes Offered false, so every later Open returns false at once.
    mPlug.SetHasUI(false);
    Close();
    return false;
  }
  mPlug.OnUIOpen();
  // The layout may have changed the size (a stored scale).
  mImpl->mWindow.Resize(graphics->WindowWidth(), graphics->WindowHeight());
  return true;
}

void EditorWindow::Close() {
  if (!mImpl) return;
  IGraphics* graphics = mImpl->mGraphics;
  // The size is saved first, so GetSize still reports what the editor last had once it is closed.
  mClosedWidth = graphics->WindowWidth();
  mClosedHeight = graphics->WindowHeight();
  // The plug-in hears OnUIClose while the graphics are still attached. SetUI(nullptr) also clears
  // the editor thread, so later value changes are only marked for hand-over.
  mPlug.OnUIClose();
  graphics->DetachWindow();
  mPlug.SetUI(nullptr);
  mImpl->mWindow.Close();
  // The window and impl go before the graphics they point at are deleted.
  mImpl.reset();
  delete graphics;
}

bool EditorWindow::IsOpen() const { return mImpl != nullptr; }

void EditorWindow::GetSize(int& width, int& height) const {
  if (mImpl) {
    width = mImpl->mGraphics->WindowWidth();
    height = mImpl->mGraphics->WindowHeight();
  } else {
    width = mClosedWidth;
    height = mClosedHeight;
  }
}

void EditorWindow::SetHostScale(double scale) {
  // Non-positive and NaN scales fail the test and are ignored, as is a repeat of the current
  // scale.
  if (!(scale > 0.0) || scale == mHostScale) return;
  // The size kept for a closed editor follows the new factor.
  mClosedWidth = static_cast<int>(std::lround(mClosedWidth / mHostScale * scale));
  mClosedHeight = static_cast<int>(std::lround(mClosedHeight / mHostScale * scale));
  mHostScale = scale;
  if (mImpl) mImpl->mGraphics->SetScreenScale(static_cast<float>(scale));
}

int EditorWindow::FileDescriptor() const { return mImpl ? mImpl->mWindow.FileDescriptor() : -1; }

void EditorWindow::OnReadable() {
  if (mImpl) mImpl->mWindow.Pump();
}

void EditorWindow::Tick() {
  if (!mImpl) return;
  // Events are pumped before the tick, so a destroyed window is noticed before the graphics tick
  // or paint.
  mImpl->mWindow.Pump();
  if (mImpl->mWindow.Gone()) return;  // the host destroyed the window: wait for its close
  mImpl->mGraphics->OnTick();
  mImpl->mWindow.RepairExposed();
}

}  // namespace iplug
