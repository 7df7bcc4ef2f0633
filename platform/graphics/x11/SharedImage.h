#pragma once
// Pixels in memory the X server shares with us (MIT-SHM): the graphics paints straight into
// them and a present only tells the server which areas to draw, instead of every pixel
// travelling through the connection. Local servers only: a remote one (or one without the
// extension) refuses it and the window falls back to XPutImage.
#include <X11/Xlib.h>

#include <memory>

#include "platform/graphics/x11/X11Window.h"

namespace iplug::x11 {

class SharedImage {
 public:
  SharedImage() = default;
  ~SharedImage();  // Destroy must have run while the display was open
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // A w x h image of 32-bit pixels for this visual, and a cairo surface (RGB24) over them.
  // Null when the server does not share memory with us. The memory stays mapped while the
  // surface lives, also after Destroy; the surface is the caller's.
  cairo_surface_t* Create(Display* display, Visual* visual, int depth, int w, int h);
  // The server lets go of the memory. Safe to repeat.
  void Destroy();
  // Whether surface paints into this image.
  bool Holds(cairo_surface_t* surface) const;

  // Asks the server to draw this area of the image on drawable with gc; the server tells us
  // with a completion event when it has read the pixels.
  void Put(unsigned long drawable, void* gc, const PixelRect& area);
  // An event of our connection: true (and counted) when it is a Put's completion.
  bool TakeCompletion(const XEvent& e);
  // Returns once the server has read what every Put sent. Usually long done, a tick earlier:
  // then the completions are already on the connection and nothing waits for the server.
  void WaitUntilRead();

 private:
  struct Mapping;
  Display* mDisplay = nullptr;
  XImage* mImage = nullptr;
  void* mSegment = nullptr;  // XShmSegmentInfo
  std::shared_ptr<Mapping> mMapping;
  int mCompletionType = -1;  // the extension's completion event type
  int mPutsInFlight = 0;      // puts whose completion has not arrived
};

}  // namespace iplug::x11
