/*
 * Stands in for a window by recording each request the graphics makes in public fields instead of
 * acting on it, and reads pixels back from the graphics' back buffer.
 */
#include "platform/graphics/OffscreenWindow.h"

#include <cairo.h>

#include "platform/graphics/IGraphics.h"

namespace iplug {

void OffscreenWindow::PresentRects(cairo_surface_t*, const IRECT* pixelRects, int count) {
  ++mPresentCalls;
  mLastPresented.assign(pixelRects, pixelRects + count);
}

bool OffscreenWindow::RequestResize(int pixelWidth, int pixelHeight) {
  ++mResizeRequests;
  mRequestedWidth = pixelWidth;
  mRequestedHeight = pixelHeight;
  // Every resize request is accepted.
  return true;
}

void OffscreenWindow::SetCursorHidden(bool hidden, bool lock) {
  mCursorHidden = hidden;
  mCursorLocked = lock;
}

unsigned ReadBackBufferPixel(const IGraphics& g, int px, int py) {
  cairo_surface_t* s = g.GetBackBuffer();
  if (!s || px < 0 || py < 0 || px >= cairo_image_surface_get_width(s) || py >= cairo_image_surface_get_height(s))
    return 0;
  // Flushes so drawing still pending on the surface is in memory before reading; rows lie stride
  // bytes apart and each pixel is one 32-bit word.
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const unsigned*>(row)[px];
}

}  // namespace iplug
