#pragma once
// The tool's top-level X11 window that a plug-in's editor embeds into: its own display
// connection, the XEmbed notification to the editor's child window, resizing on the plug-in's
// request and a screenshot of what is shown. The tool's one thread.
#include <string>

typedef struct _XDisplay Display;

namespace host {

// The visual of the window a plug-in's editor embeds into. kToolkit: a TrueColor visual other
// than the screen's default, with a colormap of its own, as GTK hosts hand over (Audacity's
// effect dialog under Xvfb: depth 24, another visual id, its own colormap).
enum class ParentVisual { kDefault, kToolkit };

class HostWindow {
 public:
  HostWindow() = default;
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Opens the display ($DISPLAY) and maps a w x h window. False with error set.
  bool Create(int w, int h, const std::string& title, std::string& error,
              ParentVisual visual = ParentVisual::kDefault);
  unsigned long Id() const { return mWindow; }
  Display* GetDisplay() const { return mDisplay; }
  int FileDescriptor() const;
  void Resize(int w, int h);
  // Tells each child that announces XEmbed support that it is embedded (once per child).
  // Returns the number of embedded children.
  int EmbedChildren();
  // Handles the window's events; false once the user closed it.
  bool Pump();
  // All of the window's pixels now, also where it reaches past the screen; false (with error
  // set when given) when they cannot be read whole or the file cannot be written.
  bool Screenshot(const std::string& pngPath, std::string* error = nullptr) const;
  // Whether the window shows more than one colour (the editor has painted).
  bool ShowsPicture() const;
  // Destroys the window now, as a host does that closes its window before the plug-in's editor.
  void Destroy();

 private:
  Display* mDisplay = nullptr;
  unsigned long mWindow = 0;
  unsigned long mDeleteAtom = 0;
  unsigned long mColormap = 0;  // the window's own colormap (kToolkit), freed with the display
  unsigned long mEmbedded[16] = {};
  int mNumEmbedded = 0;
  bool mClosed = false;
  bool mRedirected = false;  // drawn into its own pixmap (Composite)
};

}  // namespace host
