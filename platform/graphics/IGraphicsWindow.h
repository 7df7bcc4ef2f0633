#pragma once
// What an editor window does for its graphics: show painted pixels, ask the host for a new
// size, and the pointer and keyboard services. An X11 child window implements it inside a
// host; OffscreenWindow implements it for tests. The graphics calls it on the GUI thread only.
//
// The other direction (window -> graphics), all on the GUI thread:
//   - IGraphics::AttachWindow(window) once the window exists (creates the back buffer, runs the
//     layout), IGraphics::DetachWindow() before the window goes;
//   - events: IGraphics::OnMouseDown/Up/Drag/DblClick/Wheel/Over/Out and OnKeyDown, in unscaled
//     coordinates (window pixels / IGraphics::GetTotalScale()). The window detects double
//     clicks (a second press within 250 ms and 5 px) and sends OnMouseDblClick instead of the
//     second OnMouseDown; a move with a button held is OnMouseDrag, else OnMouseOver;
//   - IGraphics::OnTick() every 20 ms: runs the idle function, advances the editor's own
//     dialogs and tooltips, paints what changed into the back buffer and calls PresentRects
//     once with the changed rectangles (nothing when nothing changed);
//   - an expose of the window: copy the back buffer's pixels (IGraphics::GetBackBuffer or
//     IGraphics::PaintTo); nothing needs redrawing;
//   - the host's content scale: IGraphics::SetScreenScale (window pixels = unscaled size x draw
//     scale x screen scale; IGraphics::WindowWidth/WindowHeight give them).
typedef struct _cairo_surface cairo_surface_t;

#include "platform/graphics/IGraphicsStructs.h"

namespace iplug {

class IGraphicsWindow {
 public:
  virtual ~IGraphicsWindow() = default;

  // These rectangles (window pixels, whole numbers) of the back buffer changed: copy them to the
  // screen. Called once per tick that painted anything.
  virtual void PresentRects(cairo_surface_t* backBuffer, const IRECT* pixelRects, int count) = 0;
  // A back buffer (RGB24, pixelWidth x pixelHeight) that PresentRects shows without copying
  // it, or null: the graphics makes its own. The surface is the graphics'.
  virtual cairo_surface_t* CreateBackBuffer(int /*pixelWidth*/, int /*pixelHeight*/) { return nullptr; }
  // The graphics is about to paint into the back buffer: returns once the screen has taken what
  // the last PresentRects showed.
  virtual void BeforePaint() {}

  // The graphics changed its window size (scale or size change): ask the host to resize the
  // window to pixelWidth x pixelHeight. False when the host refused; the graphics keeps its new
  // size either way (it is the editor's wish).
  virtual bool RequestResize(int pixelWidth, int pixelHeight) = 0;

  // Hide or show the pointer. With lock, the pointer returns to where it was hidden when it
  // is shown again (knob drags).
  virtual void SetCursorHidden(bool hidden, bool lock) = 0;
  virtual void SetCursorShape(ECursor cursor) = 0;
  // Keep all pointer events while a control is pressed (grab), release afterwards.
  virtual void SetMouseCapture(bool capture) = 0;
  // The editor wants the keyboard (a text field edits) or gives it back to the host.
  virtual void SetKeyboardFocus(bool wanted) = 0;
};

}  // namespace iplug
