#include "platform/graphics/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include "platform/graphics/Utf8.h"
#include "platform/graphics/x11/SharedImage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace iplug::x11 {

namespace {

// XEmbed protocol words.
constexpr long kXEmbedVersion = 0;
constexpr unsigned long kXEmbedMapped = 1 << 0;
constexpr long kXEmbedEmbeddedNotify = 0;

constexpr unsigned long kDoubleClickMs = 250;
constexpr int kDoubleClickPx = 5;

// --- The error trap: one process-wide handler while any trap lives.
std::mutex gTrapLock;
int gTrapDepth = 0;
XErrorHandler gPreviousHandler = nullptr;
std::map<Display*, int> gTrapErrors;  // displays under a trap -> errors seen

// The default visual holds cairo's RGB24 words (0x00RRGGBB) unchanged.
bool IsRGB24(Display* display) {
  const int screen = DefaultScreen(display);
  const Visual* visual = DefaultVisual(display, screen);
  return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
         visual->blue_mask == 0xff;
}

int TrapHandler(Display* display, XErrorEvent* event) {
  {
    std::lock_guard<std::mutex> lock(gTrapLock);
    auto it = gTrapErrors.find(display);
    if (it != gTrapErrors.end()) {
      ++it->second;
      return 0;
    }
  }
  return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

}  // namespace

ScopedXErrorTrap::ScopedXErrorTrap(Display* display, bool syncAtEnd)
    : mDisplay(display), mSyncAtEnd(syncAtEnd), mErrorsAtStart(0) {
  std::lock_guard<std::mutex> lock(gTrapLock);
  if (gTrapDepth++ == 0) gPreviousHandler = XSetErrorHandler(TrapHandler);
  mErrorsAtStart = gTrapErrors[display];  // nested traps on one display share the count
}

ScopedXErrorTrap::~ScopedXErrorTrap() {
  if (mDisplay && mSyncAtEnd) XSync(mDisplay, False);  // errors of our requests arrive while we still listen
  std::lock_guard<std::mutex> lock(gTrapLock);
  if (--gTrapDepth == 0) {
    XSetErrorHandler(gPreviousHandler);
    gPreviousHandler = nullptr;
    gTrapErrors.clear();
  }
}

int ScopedXErrorTrap::Errors() const {
  if (mDisplay) XSync(mDisplay, False);
  std::lock_guard<std::mutex> lock(gTrapLock);
  auto it = gTrapErrors.find(mDisplay);
  return it == gTrapErrors.end() ? 0 : it->second - mErrorsAtStart;
}

PixelRect PixelRect::Union(const PixelRect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  const int l = std::min(x, o.x), t = std::min(y, o.y);
  const int r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
  return {l, t, r - l, b - t};
}

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  const int l = std::max(x, o.x), t = std::max(y, o.y);
  const int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

X11Window::X11Window(IX11WindowListener& listener) : mListener(listener) {}

X11Window::~X11Window() { Close(); }

bool X11Window::Open(unsigned long parent, int w, int h, std::string* error) {
  Close();
  auto fail = [&](const char* why) {
    if (error) *error = why;
    Close();
    return false;
  };
  if (!parent) return fail("no parent window");
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return fail("cannot open the X display");
  mWidth = std::max(1, w);
  mHeight = std::max(1, h);
  mParent = parent;
  mGone = mEmbedded = mFocused = mCaptured = mCursorHidden = mCursorLocked = mGrabbed = false;
  mSharedRefused = false;
  mExposed = {};
  // The trap must be gone before a failure closes the display.
  const char* why = nullptr;
  {
    ScopedXErrorTrap trap(mDisplay);
    XWindowAttributes parentAttrs;
    if (!XGetWindowAttributes(mDisplay, parent, &parentAttrs) || trap.Errors()) {
      mParent = 0;
      why = "the parent window does not exist";
    } else {
      XSetWindowAttributes attrs{};
      attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                         LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                         PropertyChangeMask;
      attrs.background_pixmap = None;
      attrs.backing_store = WhenMapped;
      const int screen = DefaultScreen(mDisplay);
      // Our visual is the screen's default, the host's window may have another (GTK hosts: another
      // visual id and a colormap of its own). Nothing may come from the parent then: a colormap
      // or border copied from a window of another visual or depth is refused (BadMatch).
      attrs.colormap = DefaultColormap(mDisplay, screen);
      attrs.border_pixel = 0;
      mWindow = XCreateWindow(mDisplay, parent, 0, 0, mWidth, mHeight, 0, DefaultDepth(mDisplay, screen), InputOutput,
                              DefaultVisual(mDisplay, screen),
                              CWEventMask | CWBackPixmap | CWBackingStore | CWColormap | CWBorderPixel, &attrs);
      mXEmbedInfoAtom = XInternAtom(mDisplay, "_XEMBED_INFO", False);
      mXEmbedAtom = XInternAtom(mDisplay, "_XEMBED", False);
      // Not mapped yet: hosts that map by the flag would otherwise race with us.
      SetXEmbedInfo(0);
      XMapWindow(mDisplay, mWindow);
      mGC = reinterpret_cast<unsigned long>(XCreateGC(mDisplay, mWindow, 0, nullptr));
      OpenInputMethod();
      if (trap.Errors()) why = "the editor window was refused";  // the parent went meanwhile
    }
  }
  if (why) return fail(why);
  return true;
}

void X11Window::Close() {
  if (!mDisplay) return;
  mShared.reset();  // detaches while the connection is open
  {
    ScopedXErrorTrap trap(mDisplay);
    if (mGrabbed && !mGone) XUngrabPointer(mDisplay, CurrentTime);
    mCaptured = mCursorHidden = mGrabbed = false;
    if (mFocused) SetKeyboardFocus(false);
    if (mGC) XFreeGC(mDisplay, reinterpret_cast<GC>(mGC));
    mGC = 0;
    CloseInputMethod();
    // Our window goes with the parent when the host destroyed that first: then only the id is left.
    if (mWindow && !mGone) XDestroyWindow(mDisplay, mWindow);
    if (mBlankCursor) XFreeCursor(mDisplay, mBlankCursor);
    if (mShapeCursor) XFreeCursor(mDisplay, mShapeCursor);
    XSync(mDisplay, False);
  }
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
  mWindow = mParent = mBlankCursor = mShapeCursor = 0;
  mShape = 0;
}

int X11Window::FileDescriptor() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

void X11Window::SetXEmbedInfo(unsigned long flags) {
  const long info[2] = {kXEmbedVersion, static_cast<long>(flags)};
  XChangeProperty(mDisplay, mWindow, mXEmbedInfoAtom, mXEmbedInfoAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
}

void X11Window::Resize(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (!mDisplay || (w == mWidth && h == mHeight)) return;
  mWidth = w;
  mHeight = h;
  ScopedXErrorTrap trap(mDisplay);
  if (!mGone) XResizeWindow(mDisplay, mWindow, w, h);
}

void X11Window::Pump() {
  if (!mDisplay) return;
  // No round trip at the end: errors of what the handlers sent are counted by the next trap
  // (every call that reads our connection runs under one), so a quiet tick never waits.
  ScopedXErrorTrap trap(mDisplay, false);
  // Xlib may already hold events read with an earlier reply while the descriptor stays quiet.
  while (XEventsQueued(mDisplay, QueuedAfterReading) > 0) {
    XEvent e;
    XNextEvent(mDisplay, &e);
    // The input method takes the events it needs (compose sequences, its own windows).
    if (XFilterEvent(&e, None)) continue;
    Handle(e);
  }
  XFlush(mDisplay);
}

void X11Window::RepairExposed() {
  if (!mDisplay || mGone) return;
  const PixelRect area = mExposed.Intersect({0, 0, mWidth, mHeight});
  mExposed = {};
  if (!area.Empty()) Present(mListener.OnX11BackBuffer(), &area, 1);
}

void X11Window::Present(cairo_surface_t* backBuffer, const PixelRect* areas, int count) {
  if (!mDisplay || mGone || !backBuffer || count <= 0 || !mGC) return;
  if (cairo_image_surface_get_format(backBuffer) != CAIRO_FORMAT_RGB24 &&
      cairo_image_surface_get_format(backBuffer) != CAIRO_FORMAT_ARGB32)
    return;
  cairo_surface_flush(backBuffer);
  const int bw = cairo_image_surface_get_width(backBuffer), bh = cairo_image_surface_get_height(backBuffer);
  const int stride = cairo_image_surface_get_stride(backBuffer);
  unsigned char* data = cairo_image_surface_get_data(backBuffer);
  if (!data) return;
  const int screen = DefaultScreen(mDisplay);
  Visual* visual = DefaultVisual(mDisplay, screen);
  const int depth = DefaultDepth(mDisplay, screen);
  const bool direct = IsRGB24(mDisplay);
  const PixelRect all{0, 0, std::min(bw, mWidth), std::min(bh, mHeight)};
  if (mShared && mShared->Holds(backBuffer)) {
    // No sync at the end: the server draws while the tick goes on. Errors of these puts (a
    // window the host destroyed meanwhile) arrive under the next trap.
    ScopedXErrorTrap trap(mDisplay, false);
    for (int i = 0; i < count; ++i) mShared->Put(mWindow, reinterpret_cast<void*>(mGC), areas[i].Intersect(all));
    XFlush(mDisplay);
    return;
  }
  ScopedXErrorTrap trap(mDisplay);
  // The buffer's pixels as they are (0x00RRGGBB words in this machine's byte order); Xlib
  // converts where the server's order or format differs.
  XImage* image = XCreateImage(mDisplay, visual, depth, ZPixmap, 0, reinterpret_cast<char*>(data), bw, bh, 32, stride);
  if (!image) return;
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image->bits_per_pixel = 32;
  for (int i = 0; i < count; ++i) {
    const PixelRect r = areas[i].Intersect(all);
    if (r.Empty()) continue;
    if (direct) {
      XPutImage(mDisplay, mWindow, reinterpret_cast<GC>(mGC), image, r.x, r.y, r.x, r.y, r.w, r.h);
    } else {  // another visual: convert through the server's own format
      XImage* converted = XGetImage(mDisplay, mWindow, r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
      if (!converted) continue;
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
          const uint32_t p = reinterpret_cast<const uint32_t*>(data + (r.y + y) * stride)[r.x + x];
          const unsigned long px = (((p >> 16) & 0xff) * visual->red_mask / 0xff & visual->red_mask) |
                                   (((p >> 8) & 0xff) * visual->green_mask / 0xff & visual->green_mask) |
                                   ((p & 0xff) * visual->blue_mask / 0xff & visual->blue_mask);
          XPutPixel(converted, x, y, px);
        }
      XPutImage(mDisplay, mWindow, reinterpret_cast<GC>(mGC), converted, 0, 0, r.x, r.y, r.w, r.h);
      XDestroyImage(converted);
    }
  }
  image->data = nullptr;  // the pixels stay the back buffer's
  XDestroyImage(image);
  XFlush(mDisplay);
}

cairo_surface_t* X11Window::CreateBackBuffer(int w, int h) {
  // The server reads shared pixels as they are: cairo's words must be its own.
  const bool sameOrder =
      mDisplay && ImageByteOrder(mDisplay) == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  if (!mDisplay || mGone || mSharedRefused || !IsRGB24(mDisplay) || !sameOrder) return nullptr;
  if (!mShared) mShared = std::make_unique<SharedImage>();
  const int screen = DefaultScreen(mDisplay);
  cairo_surface_t* surface = mShared->Create(mDisplay, DefaultVisual(mDisplay, screen), 24, w, h);
  if (!surface) {
    mShared.reset();
    mSharedRefused = true;  // this connection cannot: no need to ask again
  }
  return surface;
}

void X11Window::WaitForPresent() {
  if (!mDisplay || !mShared) return;
  ScopedXErrorTrap trap(mDisplay, false);
  mShared->WaitUntilRead();
}

int X11Window::Mods(unsigned int state) const {
  int m = 0;
  if (state & ShiftMask) m |= kModShift;
  if (state & ControlMask) m |= kModCtrl;
  if (state & Mod1Mask) m |= kModAlt;
  return m;
}

void X11Window::OpenInputMethod() {
  // The process's locale is the host's to set; the input method works in whatever it is and
  // hands over UTF-8 through Xutf8LookupString.
  XIM im = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  if (!im) return;
  XIMStyles* styles = nullptr;
  bool plain = false;  // the input method shows nothing of its own inside our window
  if (!XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) && styles) {
    for (unsigned short i = 0; i < styles->count_styles; ++i)
      plain |= styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
    XFree(styles);
  }
  XIC ic = plain ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, mWindow,
                             XNFocusWindow, mWindow, nullptr)
                 : nullptr;
  if (!ic) {
    XCloseIM(im);
    return;
  }
  // Events the input method needs besides ours.
  long filter = 0;
  XWindowAttributes attrs;
  if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr) && filter && XGetWindowAttributes(mDisplay, mWindow, &attrs))
    XSelectInput(mDisplay, mWindow, attrs.your_event_mask | filter);
  mIM = im;
  mIC = ic;
}

void X11Window::CloseInputMethod() {
  if (mIC) XDestroyIC(static_cast<XIC>(mIC));
  if (mIM) XCloseIM(static_cast<XIM>(mIM));
  mIC = mIM = nullptr;
}

namespace {

void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Control characters are keys, not text.
std::string WithoutControls(const char* text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

std::string X11Window::KeyText(XEvent& e, unsigned long& keysym) {
  KeySym sym = NoSymbol;
  if (mIC && e.type == KeyPress) {
    char buffer[64];
    Status status = 0;
    int n = Xutf8LookupString(static_cast<XIC>(mIC), &e.xkey, buffer, sizeof buffer, &sym, &status);
    std::string text;
    if (status == XBufferOverflow) {
      std::string big(static_cast<size_t>(n), '\0');
      n = Xutf8LookupString(static_cast<XIC>(mIC), &e.xkey, big.data(), n, &sym, &status);
      text = WithoutControls(big.data(), std::max(n, 0));
    } else if (status == XLookupChars || status == XLookupBoth) {
      text = WithoutControls(buffer, n);
    }
    keysym = (status == XLookupKeySym || status == XLookupBoth) ? sym : NoSymbol;
    if (!iplug::utf8::IsValid(text)) {  // some Xlib versions hand Latin-1 for a few keysyms
      std::string converted;
      for (const char c : text) AppendUtf8(converted, static_cast<unsigned char>(c));
      text = converted;
    }
    return text;
  }
  // No input method (or a release): the keysym's own character.
  char latin1[32] = {};
  const int n = XLookupString(&e.xkey, latin1, sizeof latin1 - 1, &sym, nullptr);
  keysym = sym;
  std::string text;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(latin1[i]);
    if (c >= 0x20 && c != 0x7f) AppendUtf8(text, c);
  }
  if (text.empty() && sym >= 0x1000100 && sym <= 0x110ffff) AppendUtf8(text, sym - 0x1000000);  // Unicode keysyms
  if (text.empty() && sym == XK_EuroSign) AppendUtf8(text, 0x20ac);
  return text;
}

void X11Window::Handle(XEvent& e) {
  if (mShared && mShared->TakeCompletion(e)) return;
  if (e.type == MappingNotify) {  // the keyboard's layout changed: look keys up afresh
    XRefreshKeyboardMapping(&e.xmapping);
    return;
  }
  if (e.xany.window != mWindow) return;
  switch (e.type) {
    case Expose:
      mExposed = mExposed.Union({e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height});
      break;
    case DestroyNotify:
      if (e.xdestroywindow.window == mWindow) mGone = true;
      break;
    case ClientMessage:
      if (e.xclient.message_type == mXEmbedAtom && e.xclient.format == 32 &&
          e.xclient.data.l[1] == kXEmbedEmbeddedNotify) {
        mEmbedded = true;
        SetXEmbedInfo(kXEmbedMapped);
      }
      break;
    case ButtonPress: {
      const int b = static_cast<int>(e.xbutton.button);
      const int mods = Mods(e.xbutton.state);
      const float x = static_cast<float>(e.xbutton.x), y = static_cast<float>(e.xbutton.y);
      if (b >= 4 && b <= 7) {  // wheel steps; 6 and 7 are horizontal and not used
        if (b <= 5) mListener.OnX11Wheel(x, y, b == 4 ? 1.f : -1.f, mods);
        break;
      }
      if (b < 1 || b > 3) break;
      bool dbl = false;
      if (b == 1) {
        dbl = !mLastWasDouble && e.xbutton.time - mLastPressTime <= kDoubleClickMs &&
              std::abs(e.xbutton.x - mLastPressX) <= kDoubleClickPx &&
              std::abs(e.xbutton.y - mLastPressY) <= kDoubleClickPx;
        mLastWasDouble = dbl;
        mLastPressTime = e.xbutton.time;
        mLastPressX = e.xbutton.x;
        mLastPressY = e.xbutton.y;
      }
      mListener.OnX11MouseDown(x, y, b, mods, dbl);
      break;
    }
    case ButtonRelease: {
      const int b = static_cast<int>(e.xbutton.button);
      if (b < 1 || b > 3) break;
      mListener.OnX11MouseUp(static_cast<float>(e.xbutton.x), static_cast<float>(e.xbutton.y), b,
                             Mods(e.xbutton.state));
      break;
    }
    case MotionNotify: {
      // Only the latest position of a burst of motion matters; a press or release between
      // two moves keeps its place.
      while (XEventsQueued(mDisplay, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(mDisplay, &next);
        if (next.type != MotionNotify || next.xany.window != mWindow) break;
        XNextEvent(mDisplay, &e);
      }
      const unsigned s = e.xmotion.state;
      const int buttons = ((s & Button1Mask) ? 1 : 0) | ((s & Button2Mask) ? 2 : 0) | ((s & Button3Mask) ? 4 : 0);
      mListener.OnX11MouseMove(static_cast<float>(e.xmotion.x), static_cast<float>(e.xmotion.y), buttons,
                               Mods(s));
      break;
    }
    case LeaveNotify:
      if (e.xcrossing.mode == NotifyNormal && !mCaptured) mListener.OnX11MouseOut();
      break;
    case KeyPress:
    case KeyRelease: {
      unsigned long sym = 0;
      const std::string utf8 = KeyText(e, sym);
      mListener.OnX11Key(sym, utf8, e.type == KeyPress, Mods(e.xkey.state));
      break;
    }
    default:
      break;
  }
}

void X11Window::SetKeyboardFocus(bool focus) {
  if (!mDisplay || mGone || focus == mFocused) return;
  ScopedXErrorTrap trap(mDisplay);
  if (focus) {
    Window before = 0;
    XGetInputFocus(mDisplay, &before, &mFocusRevertBefore);
    mFocusBefore = before;
    XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
    if (mIC) XSetICFocus(static_cast<XIC>(mIC));
  } else if (mFocusBefore && mFocusBefore != static_cast<unsigned long>(PointerRoot)) {
    if (mIC) XUnsetICFocus(static_cast<XIC>(mIC));
    XSetInputFocus(mDisplay, mFocusBefore, mFocusRevertBefore, CurrentTime);
  } else {
    if (mIC) XUnsetICFocus(static_cast<XIC>(mIC));
    XSetInputFocus(mDisplay, mParent, RevertToParent, CurrentTime);
  }
  mFocused = focus;
}

void X11Window::SetCapture(bool capture) {
  mCaptured = capture;
  Grab();
}

void X11Window::SetCursorHidden(bool hidden, bool lock) {
  if (!mDisplay || mGone || hidden == mCursorHidden) return;
  ScopedXErrorTrap trap(mDisplay);
  if (hidden) {
    mCursorLocked = lock;
    Window root = 0, child = 0;
    int rx = 0, ry = 0;
    unsigned mask = 0;
    XQueryPointer(mDisplay, mWindow, &root, &child, &rx, &ry, &mDragX, &mDragY, &mask);
  } else if (mCursorLocked) {
    XWarpPointer(mDisplay, None, mWindow, 0, 0, 0, 0, mDragX, mDragY);
  }
  mCursorHidden = hidden;
  Grab();
}

void X11Window::SetCursorShape(unsigned shape) {
  if (!mDisplay || mGone || shape == mShape) return;
  ScopedXErrorTrap trap(mDisplay);
  const unsigned long old = mShapeCursor;
  mShapeCursor = shape ? XCreateFontCursor(mDisplay, shape) : 0;
  XDefineCursor(mDisplay, mWindow, mShapeCursor);  // None: the parent's cursor
  if (old) XFreeCursor(mDisplay, old);
  mShape = shape;
  XFlush(mDisplay);
}

// One pointer grab serves both capture and the hidden cursor (a grab can carry a cursor).
void X11Window::Grab() {
  if (!mDisplay || mGone) return;
  ScopedXErrorTrap trap(mDisplay);
  if (mGrabbed) {
    XUngrabPointer(mDisplay, CurrentTime);
    mGrabbed = false;
  }
  if (mCursorHidden && !mBlankCursor) {
    static const char empty[8] = {};
    Pixmap pixmap = XCreateBitmapFromData(mDisplay, mWindow, empty, 8, 8);
    XColor black{};
    mBlankCursor = XCreatePixmapCursor(mDisplay, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(mDisplay, pixmap);
  }
  if (mCaptured || mCursorHidden) {
    mGrabbed = XGrabPointer(mDisplay, mWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                            GrabModeAsync, GrabModeAsync, None, mCursorHidden ? mBlankCursor : None,
                            CurrentTime) == GrabSuccess;
  }
  XFlush(mDisplay);
}

}  // namespace iplug::x11
