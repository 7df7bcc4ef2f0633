#pragma once
// The plug-in's editor in a window a host hands over: the editor delegate's graphics (made
// by the plug-in's make-graphics function, laid out by its layout function) drawn into an
// X11 child window. Each format wrapper holds one per instance and drives it from the host's
// GUI thread: open and close, the window's events when its descriptor is readable, and the
// 20 ms tick that paints what changed. Every call comes on the host's GUI thread.
#include <functional>
#include <memory>

namespace iplug {

class IPlugAPIBase;

class EditorWindow {
 public:
  explicit EditorWindow(IPlugAPIBase& plug);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // The instance offers an editor: its has-editor flag is set and the editor functions exist.
  static bool Offered(const IPlugAPIBase& plug);

  // Opens the editor inside parent (an X11 Window id). Closes an open one first. False when
  // the instance has no editor or no window could be made.
  bool Open(unsigned long parent);
  // Closes the editor: the plug-in hears OnUIClose, the graphics and controls go. Safe after
  // the host destroyed the parent, and when nothing is open.
  void Close();
  bool IsOpen() const;

  // The editor's size in window pixels: the open window's, else the size it opens at.
  void GetSize(int& width, int& height) const;
  // The host's display scale (VST3 content scale). The editor's own scale is multiplied by it.
  void SetHostScale(double scale);
  double HostScale() const { return mHostScale; }

  // The connection's descriptor for the host's run loop; -1 while closed.
  int FileDescriptor() const;
  // The descriptor is readable: handle the events.
  void OnReadable();
  // The 20 ms tick: events, then one paint of what changed.
  void Tick();

  // Called when the editor wants another size (window pixels): the wrapper asks its host and
  // returns whether the host agreed; the window takes the size either way.
  std::function<bool(int width, int height)> mRequestSize;

 private:
  struct Impl;
  IPlugAPIBase& mPlug;
  std::unique_ptr<Impl> mImpl;
  double mHostScale = 1.0;
  int mClosedWidth = 0, mClosedHeight = 0;  // the size the editor last had
};

}  // namespace iplug
