// The editor's X11 child window on a private X server: embedding, events as a host's user
// makes them (XTest), a host that destroys its window first, and many opens and closes.
// gtest first: Xlib's macros (None, Bool, ...) would clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on
#include <cairo.h>
#include <poll.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/x11/X11Window.h"
#include "tests/support/MappedWindow.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/support/Xvfb.h"

namespace varnolt::test {
namespace {

using iplug::x11::PixelRect;
using iplug::x11::X11Window;

struct Recorded {
  std::string what;
  float x = 0, y = 0;
  int button = 0, mods = 0;
};

struct RecordingListener : iplug::x11::IX11WindowListener {
  void OnX11MouseDown(float x, float y, int b, int mods, bool dbl) override {
    events.push_back({dbl ? "dbl" : "down", x, y, b, mods});
  }
  void OnX11MouseUp(float x, float y, int b, int mods) override { events.push_back({"up", x, y, b, mods}); }
  void OnX11MouseMove(float x, float y, int buttons, int mods) override {
    events.push_back({buttons ? "drag" : "move", x, y, buttons, mods});
  }
  void OnX11Wheel(float x, float y, float d, int mods) override {
    events.push_back({d > 0 ? "wheel+" : "wheel-", x, y, 0, mods});
  }
  void OnX11MouseOut() override { events.push_back({"out"}); }
  bool OnX11Key(unsigned long, const std::string&, bool, int) override { return false; }
  cairo_surface_t* OnX11BackBuffer() override {
    ++exposes;
    return back;
  }
  cairo_surface_t* back = nullptr;
  std::vector<Recorded> events;
  int exposes = 0;
};

// The host's side: its own connection and a mapped top-level window.
class X11WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!mServer.Running()) GTEST_SKIP() << "Xvfb is not installed: the X11 window tests need it";
    mHost = XOpenDisplay(nullptr);
    ASSERT_NE(mHost, nullptr);
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(mHost, &ev, &err, &major, &minor));
    mParent = MakeParent();
  }
  void TearDown() override {
    if (mHost) XCloseDisplay(mHost);
  }
  Window MakeParent() { return MappedWindow(mHost, 400, 300); }
  // Serves the window until cond holds; bounded so a fault fails instead of hanging.
  bool PumpUntil(X11Window& w, const std::function<bool()>& cond) {
    for (int i = 0; i < 1000; ++i) {
      w.Pump();
      w.RepairExposed();
      if (cond()) return true;
      pollfd p{w.FileDescriptor(), POLLIN, 0};
      poll(&p, 1, 10);
    }
    return cond();
  }
  long XEmbedFlags(Window child) {
    const Atom info = XInternAtom(mHost, "_XEMBED_INFO", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mHost, child, info, 0, 2, False, info, &type, &format, &n, &after, &data) != Success ||
        n < 2) {
      if (data) XFree(data);
      return -1;
    }
    const long flags = reinterpret_cast<long*>(data)[1];
    XFree(data);
    return flags;
  }
  void SendEmbeddedNotify(Window child) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = child;
    e.xclient.message_type = XInternAtom(mHost, "_XEMBED", False);
    e.xclient.format = 32;
    e.xclient.data.l[1] = 0;
    e.xclient.data.l[3] = static_cast<long>(mParent);
    XSendEvent(mHost, child, False, NoEventMask, &e);
    XSync(mHost, False);
  }
  void MoveTo(int x, int y) {  // coordinates in the parent, which sits at the screen's origin
    XTestFakeMotionEvent(mHost, DefaultScreen(mHost), x, y, 0);
    XSync(mHost, False);
  }
  void Button(unsigned b, bool down) {
    XTestFakeButtonEvent(mHost, b, down, 0);
    XSync(mHost, False);
  }
  size_t Count(const RecordingListener& l, const std::string& what) {
    size_t n = 0;
    for (auto& e : l.events) n += e.what == what;
    return n;
  }

  XvfbServer mServer;
  Display* mHost = nullptr;
  Window mParent = 0;
};

TEST_F(X11WindowTest, EmbedsWithFlagsZeroMapsItselfAndSetsMappedOnNotify) {
  RecordingListener l;
  l.back = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
  cairo_t* cr = cairo_create(l.back);
  cairo_set_source_rgb(cr, 0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  X11Window w(l);
  ASSERT_TRUE(w.Open(mParent, 200, 100));
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(mHost, w.WindowId(), &a));
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 100);
  EXPECT_EQ(a.map_state, IsViewable);
  EXPECT_EQ(XEmbedFlags(w.WindowId()), 0);
  SendEmbeddedNotify(w.WindowId());
  EXPECT_TRUE(PumpUntil(w, [&] { return w.Embedded(); }));
  XSync(mHost, False);
  EXPECT_EQ(XEmbedFlags(w.WindowId()), 1);
  // The first expose was repaired from the listener's pixels.
  EXPECT_TRUE(PumpUntil(w, [&] { return l.exposes > 0; }));
  XImage* img = XGetImage(mHost, w.WindowId(), 0, 0, 200, 100, AllPlanes, ZPixmap);
  ASSERT_TRUE(img);
  EXPECT_EQ(XGetPixel(img, 0, 0), 0x204060u);
  EXPECT_EQ(XGetPixel(img, 199, 99), 0x204060u);
  XDestroyImage(img);
  w.Close();
  cairo_surface_destroy(l.back);
}

TEST_F(X11WindowTest, RefusesAParentThatDoesNotExist) {
  RecordingListener l;
  X11Window w(l);
  std::string error;
  EXPECT_FALSE(w.Open(0x7ffffff0, 200, 100, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(w.IsOpen());
}

TEST_F(X11WindowTest, MouseButtonsWheelAndTheDoubleClickRule) {
  RecordingListener l;
  X11Window w(l);
  ASSERT_TRUE(w.Open(mParent, 300, 200));
  ASSERT_TRUE(PumpUntil(w, [&] { return l.exposes > 0; }));
  MoveTo(50, 60);
  // At once (one batch, whatever the machine's load), same place: a double click.
  for (bool down : {true, false, true, false}) XTestFakeButtonEvent(mHost, 1, down, 0);
  XSync(mHost, False);
  ASSERT_TRUE(PumpUntil(w, [&] { return Count(l, "up") == 2; }));
  EXPECT_EQ(Count(l, "down"), 1u);
  EXPECT_EQ(Count(l, "dbl"), 1u);
  for (auto& e : l.events)
    if (e.what == "down") {
      EXPECT_EQ(e.x, 50.f);
      EXPECT_EQ(e.y, 60.f);
      EXPECT_EQ(e.button, 1);
    }
  // A third click right after a double click starts over; one 6 px away is no double click.
  l.events.clear();
  for (bool down : {true, false}) XTestFakeButtonEvent(mHost, 1, down, 0);
  XTestFakeMotionEvent(mHost, DefaultScreen(mHost), 56, 60, 0);
  for (bool down : {true, false}) XTestFakeButtonEvent(mHost, 1, down, 0);
  XSync(mHost, False);
  ASSERT_TRUE(PumpUntil(w, [&] { return Count(l, "up") == 2; }));
  EXPECT_EQ(Count(l, "down"), 2u);
  EXPECT_EQ(Count(l, "dbl"), 0u);
  // Right button, wheel up and down.
  l.events.clear();
  Button(3, true);
  Button(3, false);
  Button(4, true);
  Button(4, false);
  Button(5, true);
  Button(5, false);
  ASSERT_TRUE(PumpUntil(w, [&] { return Count(l, "wheel-") == 1; }));
  EXPECT_EQ(Count(l, "wheel+"), 1u);
  ASSERT_GE(l.events.size(), 2u);
  EXPECT_EQ(l.events[0].what, "down");
  EXPECT_EQ(l.events[0].button, 3);
}

TEST_F(X11WindowTest, ADragWithTheButtonHeldReportsTheButton) {
  RecordingListener l;
  X11Window w(l);
  ASSERT_TRUE(w.Open(mParent, 300, 200));
  ASSERT_TRUE(PumpUntil(w, [&] { return l.exposes > 0; }));
  MoveTo(100, 100);
  Button(1, true);
  w.SetCapture(true);
  MoveTo(100, 80);
  MoveTo(100, 250);  // outside the window: still ours while captured
  ASSERT_TRUE(PumpUntil(w, [&] {
    return !l.events.empty() && l.events.back().what == "drag" && l.events.back().y == 250.f;
  }));
  // The press keeps its place between the moves.
  size_t down = 0, firstDrag = 0;
  for (size_t i = l.events.size(); i-- > 0;) {
    if (l.events[i].what == "down") down = i;
    if (l.events[i].what == "drag") firstDrag = i;
  }
  EXPECT_EQ(l.events[down].what, "down");
  EXPECT_LT(down, firstDrag);
  Button(1, false);
  w.SetCapture(false);
  ASSERT_TRUE(PumpUntil(w, [&] { return Count(l, "up") == 1; }));
}

TEST_F(X11WindowTest, AHostThatDestroysItsWindowFirstDoesNotEndTheProcess) {
  RecordingListener l;
  X11Window w(l);
  ASSERT_TRUE(w.Open(mParent, 200, 100));
  w.SetCapture(true);
  XDestroyWindow(mHost, mParent);
  XSync(mHost, False);
  // Requests on the dead window before and after the news arrives are trapped.
  w.Resize(250, 120);
  w.SetKeyboardFocus(true);
  EXPECT_TRUE(PumpUntil(w, [&] { return w.Gone(); }));
  w.Close();
  EXPECT_FALSE(w.IsOpen());
  // And before the news arrives at all: the close comes first.
  Window parent2 = MakeParent();
  ASSERT_TRUE(w.Open(parent2, 200, 100));
  XDestroyWindow(mHost, parent2);
  XSync(mHost, False);
  w.Close();
  // Errors of other connections still reach the handler the process had.
  EXPECT_FALSE(w.IsOpen());
}

TEST_F(X11WindowTest, OpeningAndClosingManyTimesKeepsNoConnectionOpen) {
  RecordingListener l;
  const int before = OpenDescriptors();
  for (int i = 0; i < 100; ++i) {
    X11Window w(l);
    ASSERT_TRUE(w.Open(mParent, 100 + i, 100));
    w.Pump();
    if (i % 2) w.Close();  // the other half closes in the destructor
  }
  EXPECT_EQ(OpenDescriptors(), before);
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  ASSERT_TRUE(XQueryTree(mHost, mParent, &root, &parent, &children, &n));
  if (children) XFree(children);
  EXPECT_EQ(n, 0u);
}

// Our process's mappings of shared memory segments.
int SharedMappings() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) n += line.find("SYSV") != std::string::npos;
  return n;
}

// A present shows the named areas of the back buffer, and only those, whether the server shares
// memory with us or not (a remote display's case). A back buffer in shared memory stays ours to
// read after the window closed, and goes with its last user.
TEST(X11WindowPresent, ShowsTheNamedAreasWithAndWithoutSharedMemory) {
  struct Case {
    const char* name;
    std::vector<std::string> xvfbArgs;
    bool shared;
  };
  const Case cases[] = {{"shared memory", {}, true}, {"a server without MIT-SHM", {"-extension", "MIT-SHM"}, false}};
  constexpr int kW = 320, kH = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XvfbServer server(c.xvfbArgs);
    if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: the X11 window tests need it";
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    const Window parent = MappedWindow(host, kW, kH);
    const int mappingsBefore = SharedMappings();
    RecordingListener l;
    X11Window w(l);
    ASSERT_TRUE(w.Open(parent, kW, kH));
    cairo_surface_t* back = w.CreateBackBuffer(kW, kH);
    EXPECT_EQ(back != nullptr, c.shared);
    if (!back) back = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    l.back = back;
    auto paint = [&](double r, double g, double b) {
      w.WaitForPresent();
      cairo_t* cr = cairo_create(back);
      cairo_set_source_rgb(cr, r, g, b);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(back);
    };
    paint(1, 0, 0);
    const PixelRect whole{0, 0, kW, kH}, named{10, 20, 100, 50};
    w.Present(back, &whole, 1);
    paint(0, 0, 1);
    w.Present(back, &named, 1);
    w.WaitForPresent();
    XImage* shown = XGetImage(host, w.WindowId(), 0, 0, kW, kH, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inNamed = x >= named.x && x < named.x + named.w && y >= named.y && y < named.y + named.h;
        wrong += (XGetPixel(shown, x, y) & 0xFFFFFF) != (inNamed ? 0x0000FFu : 0xFF0000u);
      }
    XDestroyImage(shown);
    EXPECT_EQ(wrong, 0);
    w.Close();
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(back));
    EXPECT_EQ(px[kW * kH - 1] & 0xFFFFFF, 0x0000FFu);
    cairo_surface_destroy(back);
    EXPECT_EQ(SharedMappings(), mappingsBefore);
    XCloseDisplay(host);
  }
}

}  // namespace
}  // namespace varnolt::test
