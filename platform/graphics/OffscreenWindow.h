#pragma once
// The editor in an image in memory: tests attach it to a graphics, inject events through the
// graphics, call OnTick and save or read the pixels. It records what the graphics asked of a
// window.
#include <vector>

#include "platform/graphics/IGraphicsWindow.h"

namespace iplug {

class IGraphics;

class OffscreenWindow : public IGraphicsWindow {
 public:
  void PresentRects(cairo_surface_t* backBuffer, const IRECT* pixelRects, int count) override;
  bool RequestResize(int pixelWidth, int pixelHeight) override;
  void SetCursorHidden(bool hidden, bool lock) override;
  void SetCursorShape(ECursor cursor) override { mCursor = cursor; }
  void SetMouseCapture(bool capture) override { mCaptured = capture; }
  void SetKeyboardFocus(bool wanted) override { mKeyboardFocus = wanted; }

  int mPresentCalls = 0;
  std::vector<IRECT> mLastPresented;  // window pixels of the last present
  int mResizeRequests = 0;
  int mRequestedWidth = 0, mRequestedHeight = 0;
  bool mCursorHidden = false, mCursorLocked = false;
  ECursor mCursor = ECursor::Arrow;
  bool mCaptured = false;
  bool mKeyboardFocus = false;
};

// ARGB of the back buffer at a window pixel (0 outside).
unsigned ReadBackBufferPixel(const IGraphics& g, int px, int py);

}  // namespace iplug
