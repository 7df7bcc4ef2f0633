#pragma once
// The editor's X11 child window inside a window a host hands over: its own display
// connection, the changed areas of the graphics' back buffer copied in (through shared memory
// where the server offers it, else XPutImage), XEmbed
// towards the host, and the window's events turned into mouse and key calls of a listener.
// Everything here runs on the host's GUI thread, the one that opened the window.
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace iplug::x11 {

// An area in window pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  PixelRect Union(const PixelRect& o) const;
  PixelRect Intersect(const PixelRect& o) const;
};

// Modifier keys held during an event.
enum EMod : int { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// What the window reports and asks for; coordinates in window pixels.
class IX11WindowListener {
 public:
  virtual ~IX11WindowListener() = default;
  // button: 1 left, 2 middle, 3 right. double click: second left press within 250 ms and 5 px.
  virtual void OnX11MouseDown(float x, float y, int button, int mods, bool doubleClick) = 0;
  virtual void OnX11MouseUp(float x, float y, int button, int mods) = 0;
  // buttons: bit 0 left, bit 1 middle, bit 2 right held.
  virtual void OnX11MouseMove(float x, float y, int buttons, int mods) = 0;
  // Positive: away from the user (wheel up).
  virtual void OnX11Wheel(float x, float y, float delta, int mods) = 0;
  virtual void OnX11MouseOut() = 0;
  // True when the key was used; utf8 is the text the key types (may be empty).
  virtual bool OnX11Key(unsigned long keysym, const std::string& utf8, bool down, int mods) = 0;
  // The pixels the window shows (an RGB24 or ARGB32 cairo image of the window's size), copied
  // in again where the server exposed the window; may be null.
  virtual cairo_surface_t* OnX11BackBuffer() = 0;
};

class SharedImage;

class X11Window {
 public:
  explicit X11Window(IX11WindowListener& listener);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // Creates the window, w x h pixels, as a child of parent (an X11 Window id) and maps it.
  // False when there is no display or the parent does not exist.
  bool Open(unsigned long parent, int w, int h, std::string* error = nullptr);
  // Destroys the window (unless the host already did) and closes the connection. Safe after
  // the host destroyed the parent, and safe to repeat.
  void Close();
  bool IsOpen() const { return mDisplay != nullptr; }
  // The host destroyed our window (or its parent): nothing is drawn any more.
  bool Gone() const { return mGone; }

  // The connection's file descriptor, for the host's run loop; -1 while closed.
  int FileDescriptor() const;
  // Handles every event that has arrived (also those Xlib already read).
  void Pump();
  // Repaints what the server exposed since the last call (once per tick).
  void RepairExposed();
  // Copies these areas of a back buffer of the window's size to the window.
  void Present(cairo_surface_t* backBuffer, const PixelRect* areas, int count);
  // A back buffer (RGB24, w x h) in memory the server shares with us: Present then only names
  // the areas. Null when the server cannot share memory with us; the caller makes its own.
  cairo_surface_t* CreateBackBuffer(int w, int h);
  // Before painting into such a back buffer: returns once the server has read the last present.
  void WaitForPresent();

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // New size in pixels.
  void Resize(int w, int h);

  // Keyboard focus, held only while a text field edits (else the host keeps its keys).
  void SetKeyboardFocus(bool focus);
  // All pointer events come here while captured (a control is pressed).
  void SetCapture(bool capture);
  // Hides the pointer; with lock it returns to where it was hidden when shown again.
  void SetCursorHidden(bool hidden, bool lock);
  // The pointer's shape over the window, a cursor-font glyph (X11/cursorfont.h); 0: the parent's.
  void SetCursorShape(unsigned shape);

  unsigned long WindowId() const { return mWindow; }
  // XEmbed: the host told us that we are embedded.
  bool Embedded() const { return mEmbedded; }

 private:
  void Handle(XEvent& e);
  void OpenInputMethod();
  void CloseInputMethod();
  // The text a key press types, as UTF-8, and its keysym.
  std::string KeyText(XEvent& e, unsigned long& keysym);
  void SetXEmbedInfo(unsigned long flags);
  void Grab();
  int Mods(unsigned int state) const;

  IX11WindowListener& mListener;
  Display* mDisplay = nullptr;
  unsigned long mWindow = 0, mParent = 0;
  unsigned long mXEmbedInfoAtom = 0, mXEmbedAtom = 0;
  unsigned long mBlankCursor = 0;
  unsigned long mShapeCursor = 0;
  unsigned mShape = 0;
  unsigned long mGC = 0;  // the window's graphics context (an Xlib GC)
  // The input method and its context: typed text arrives as UTF-8 whatever the keyboard
  // layout or compose sequence. Null when the display offers none (then keysyms are converted).
  void* mIM = nullptr;  // XIM
  void* mIC = nullptr;  // XIC
  std::unique_ptr<SharedImage> mShared;
  bool mSharedRefused = false;  // this connection cannot share memory with us
  int mWidth = 0, mHeight = 0;
  PixelRect mExposed;
  bool mGone = false, mEmbedded = false, mFocused = false;
  bool mCaptured = false, mCursorHidden = false, mCursorLocked = false, mGrabbed = false;
  unsigned long mFocusBefore = 0;
  int mFocusRevertBefore = 0;
  int mDragX = 0, mDragY = 0;
  // Double click: the last left press.
  unsigned long mLastPressTime = 0;
  int mLastPressX = -100, mLastPressY = -100;
  bool mLastWasDouble = false;
};

// While alive, X errors on displays of our editors are recorded instead of ending the
// process; errors of other connections go to the handler that was set before. Process-wide.
class ScopedXErrorTrap {
 public:
  // Without syncAtEnd, errors of requests sent meanwhile are recorded by the next trap on this
  // display: every call that reads our connection runs under one.
  explicit ScopedXErrorTrap(Display* display, bool syncAtEnd = true);
  ~ScopedXErrorTrap();
  ScopedXErrorTrap(const ScopedXErrorTrap&) = delete;
  ScopedXErrorTrap& operator=(const ScopedXErrorTrap&) = delete;
  // Errors seen on this trap's display since it was set.
  int Errors() const;

 private:
  Display* mDisplay;
  bool mSyncAtEnd;
  int mErrorsAtStart;
};

}  // namespace iplug::x11
