/*
 * Owns one X display connection and one top-level window that a plug-in editor's child window is
 * embedded into, and reports what that window shows. Create opens the connection once and keeps it
 * across later calls, then makes a window with either the default visual or a second depth-24
 * TrueColor visual that has its own colormap. EmbedChildren finds children that publish
 * _XEMBED_INFO and sends each the XEmbed notification. Pump drains events and records a close
 * request. Screenshot and ShowsPicture both read pixels through Grab, which uses the Composite
 * pixmap when the window is redirected. Destroy removes only the window; the destructor also frees
 * the colormap and closes the connection.
 */
#include "tools/host/HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace host {

// The window goes first, then its colormap, then the connection that both belong to.
HostWindow::~HostWindow() {
  Destroy();
  if (mColormap) XFreeColormap(mDisplay, mColormap);
  if (mDisplay) XCloseDisplay(mDisplay);
}

namespace {
// A depth-24 TrueColor visual of the screen other than its default one, or null.
Visual* OtherTrueColorVisual(Display* dpy, int screen) {
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.depth = 24;
  wanted.c_class = TrueColor;
  int n = 0;
  XVisualInfo* infos = XGetVisualInfo(dpy, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &n);
  Visual* found = nullptr;
  // Takes the first match in server order; the masks require the byte layout that Grab copies into
  // cairo's RGB24 pixels.
  for (int i = 0; i < n && !found; ++i)
    if (infos[i].visualid != XVisualIDFromVisual(DefaultVisual(dpy, screen)) && infos[i].red_mask == 0xff0000 &&
        infos[i].green_mask == 0xff00 && infos[i].blue_mask == 0xff)
      found = infos[i].visual;
  if (infos) XFree(infos);
  return found;
}
}  // namespace

bool HostWindow::Create(int w, int h, const std::string& title, std::string& error, ParentVisual visual) {
  // A window made again replaces the old one on the same connection.
  Destroy();
  // Children of an earlier window are forgotten, and that window's close request no longer counts.
  mNumEmbedded = 0;
  mClosed = false;
  if (!mDisplay) mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) {
    error = "cannot open the X display (is DISPLAY set?)";
    return false;
  }
  const int screen = DefaultScreen(mDisplay);
  // The old window is gone by now, so its colormap can be freed before a new one is made.
  if (mColormap) XFreeColormap(mDisplay, mColormap);
  mColormap = 0;
  if (visual == ParentVisual::kToolkit) {
    Visual* other = OtherTrueColorVisual(mDisplay, screen);
    if (!other) {
      error = "the screen has no second TrueColor visual";
      return false;
    }
    mColormap = XCreateColormap(mDisplay, RootWindow(mDisplay, screen), other, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = mColormap;
    attrs.background_pixel = 0;
    attrs.border_pixel = 0;
    // Depth and visual must agree with the colormap's visual; sizes are held at least 1 because X
    // refuses a zero width or height.
    mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, std::max(1, w), std::max(1, h), 0, 24,
                            InputOutput, other, CWColormap | CWBackPixel | CWBorderPixel, &attrs);
  } else {
    mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, std::max(1, w), std::max(1, h), 0,
                                  BlackPixel(mDisplay, screen), BlackPixel(mDisplay, screen));
  }
  // Drawn into a pixmap of its own (the server still shows it): a screenshot then holds the
  // whole window, also where it reaches past the screen.
  int event = 0, err = 0, major = 0, minor = 2;
  // major and minor go in as the version asked for and come back as the server's; naming a
  // window's pixmap, which Grab needs, takes version 0.2 or later.
  mRedirected = XCompositeQueryExtension(mDisplay, &event, &err) && XCompositeQueryVersion(mDisplay, &major, &minor) &&
                (major > 0 || minor >= 2);
  // Automatic redirection keeps the server painting the window on screen while its content also
  // lives in an off-screen pixmap.
  if (mRedirected) XCompositeRedirectWindow(mDisplay, mWindow, CompositeRedirectAutomatic);
  XSelectInput(mDisplay, mWindow, StructureNotifyMask | SubstructureNotifyMask);
  XStoreName(mDisplay, mWindow, title.c_str());
  // Registering WM_DELETE_WINDOW makes closing the window arrive as a ClientMessage, which Pump
  // checks for.
  mDeleteAtom = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  Atom protocols[] = {static_cast<Atom>(mDeleteAtom)};
  XSetWMProtocols(mDisplay, mWindow, protocols, 1);
  XMapWindow(mDisplay, mWindow);
  // The sync makes the window exist on the server before Create returns, so its id can be used by
  // another connection.
  XSync(mDisplay, False);
  return true;
}

// Gives -1 before the first Create.
int HostWindow::FileDescriptor() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

void HostWindow::Resize(int w, int h) {
  if (!mWindow) return;
  XResizeWindow(mDisplay, mWindow, std::max(1, w), std::max(1, h));
  XSync(mDisplay, False);
}

int HostWindow::EmbedChildren() {
  if (!mWindow) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  // A failed tree query leaves the count as it was.
  if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n)) return mNumEmbedded;
  const Atom infoAtom = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  const Atom embedAtom = XInternAtom(mDisplay, "_XEMBED", False);
  for (unsigned i = 0; i < n; ++i) {
    const Window child = children[i];
    // A child already notified is skipped, so repeated calls reach only new children.
    if (std::find(mEmbedded, mEmbedded + mNumEmbedded, child) != mEmbedded + mNumEmbedded) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // _XEMBED_INFO holds two 32-bit items, version and flags; a child without both is not treated
    // as an XEmbed client.
    if (XGetWindowProperty(mDisplay, child, infoAtom, 0, 2, False, infoAtom, &type, &format, &items, &after, &data) !=
            Success ||
        type != infoAtom || items < 2) {
      if (data) XFree(data);
      continue;
    }
    XFree(data);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = child;
    e.xclient.message_type = embedAtom;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
    e.xclient.data.l[3] = static_cast<long>(mWindow);
    e.xclient.data.l[4] = 0;  // protocol version
    // Sent straight to the child with an empty event mask, so only the client that selected on the
    // child receives it.
    XSendEvent(mDisplay, child, False, NoEventMask, &e);
    // Only the first 16 notified children are recorded and counted.
    if (mNumEmbedded < 16) mEmbedded[mNumEmbedded++] = child;
  }
  if (children) XFree(children);
  XSync(mDisplay, False);
  return mNumEmbedded;
}

bool HostWindow::Pump() {
  // Reads only what is already queued, so it never blocks; every event is consumed, and only a
  // WM_DELETE_WINDOW request changes state.
  while (mDisplay && XPending(mDisplay) > 0) {
    XEvent e;
    XNextEvent(mDisplay, &e);
    if (e.type == ClientMessage && static_cast<unsigned long>(e.xclient.data.l[0]) == mDeleteAtom) mClosed = true;
  }
  // Once closed, it stays false until the next Create.
  return !mClosed;
}

namespace {
// The window's pixels as a cairo image, or null with why set. A redirected window is read
// whole from its pixmap; otherwise only the part on the screen can be read, and with
// whole set a window that reaches past the screen is refused.
cairo_surface_t* Grab(Display* d, unsigned long w, bool redirected, bool whole, std::string& why) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) {
    why = "the window is gone";
    return nullptr;
  }
  XImage* img = nullptr;
  // Only a viewable window has a pixmap to name; an unmapped or unredirected one is read from the
  // screen instead.
  if (redirected && a.map_state == IsViewable) {
    const Pixmap pixmap = XCompositeNameWindowPixmap(d, w);
    img = XGetImage(d, pixmap, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    XFreePixmap(d, pixmap);
  } else {
    int x = 0, y = 0;
    Window child = 0;
    // The window's origin in root coordinates places it against the screen.
    XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child);
    const int sw = WidthOfScreen(a.screen), sh = HeightOfScreen(a.screen);
    // A 1200-wide window at x 100 on a 1024-wide screen gives 100 + 1200 > 1024, so it is refused
    // when whole is set.
    if (whole && (x < 0 || y < 0 || x + a.width > sw || y + a.height > sh)) {
      why = "the window (" + std::to_string(a.width) + " x " + std::to_string(a.height) +
            ") reaches past the screen (" + std::to_string(sw) + " x " + std::to_string(sh) +
            ") and the X server cannot draw it off-screen (no Composite extension): use a larger screen";
      return nullptr;
    }
    // Without whole, the same window is clipped to 1024 - 100 = 924 columns.
    a.width = std::min(a.width, sw - x);
    a.height = std::min(a.height, sh - y);
    // A window left of or above the origin, or lying wholly past the right or bottom edge, leaves
    // nothing to read.
    if (x < 0 || y < 0 || a.width <= 0 || a.height <= 0) {
      why = "the window is not on the screen";
      return nullptr;
    }
    img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  }
  if (!img) {
    why = "the window's pixels cannot be read";
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img->width, img->height);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x)
      reinterpret_cast<uint32_t*>(dst + y * stride)[x] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
  // Tells cairo that its buffer was written directly.
  cairo_surface_mark_dirty(s);
  XDestroyImage(img);
  return s;
}
}  // namespace

bool HostWindow::Screenshot(const std::string& pngPath, std::string* error) const {
  std::string why = "no window";
  bool ok = false;
  if (mWindow) {
    XSync(mDisplay, False);
    // With whole set, a partly off-screen window without Composite fails instead of giving a
    // cropped image.
    if (cairo_surface_t* s = Grab(mDisplay, mWindow, mRedirected, true, why)) {
      ok = cairo_surface_write_to_png(s, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
      if (!ok) why = "cannot write " + pngPath;
      cairo_surface_destroy(s);
    }
  }
  // why stays "no window" when no window exists.
  if (!ok && error) *error = why;
  return ok;
}

bool HostWindow::ShowsPicture() const {
  if (!mWindow) return false;
  XSync(mDisplay, False);
  std::string why;
  // Without whole, a partly visible window still gives its visible part.
  cairo_surface_t* s = Grab(mDisplay, mWindow, mRedirected, false, why);
  if (!s) return false;
  const unsigned char* p = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const uint32_t first = reinterpret_cast<const uint32_t*>(p)[0];
  bool varied = false;
  // Stops at the first pixel that differs from the top-left one; a window in one colour gives
  // false.
  for (int y = 0; y < h && !varied; ++y)
    for (int x = 0; x < w && !varied; ++x) varied = reinterpret_cast<const uint32_t*>(p + y * stride)[x] != first;
  cairo_surface_destroy(s);
  return varied;
}

// Does nothing without a window, so the destructor may follow an explicit call.
void HostWindow::Destroy() {
  if (!mWindow) return;
  XDestroyWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  // Afterwards Resize and EmbedChildren return early and Screenshot fails with "no window".
  mWindow = 0;
}

}  // namespace host
