#pragma once
// A host's top-level window at the screen's origin, mapped, for an editor to embed in.
// Include after gtest: Xlib's macros (None, Bool, ...) clash with its names.
#include <X11/Xlib.h>

namespace varnolt::test {

inline Window MappedWindow(Display* display, int w, int h) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                                            static_cast<unsigned>(h), 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace varnolt::test
