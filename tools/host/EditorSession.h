#pragma once
// A plug-in's editor open in a window of the tool: the host side of the GUI thread. Each turn
// waits for the plug-in's descriptors or the next 20 ms tick, hands over what is readable,
// ticks the editor, embeds its window and follows its size requests.
#include <memory>
#include <string>
#include <vector>

#include "tools/host/HostWindow.h"
#include "tools/host/PluginBackend.h"

namespace host {

class EditorSession {
 public:
  // Opens a window of the editor's size and the editor in it. False with error set.
  bool Open(PluginInstance& inst, double scale, std::string& error, ParentVisual visual = ParentVisual::kDefault);
  // Closes the editor, then the window.
  void Close();
  // One turn of the GUI thread: waits at most until the next 20 ms tick is due, then serves
  // the descriptors and, when due, ticks. Returns false once the user closed the window.
  bool Turn();
  // Runs turns until the next tick has run.
  void RunTick();
  int Ticks() const { return mTicks; }
  HostWindow& Window() { return mWindow; }
  PluginEditor* Editor() { return mEditor.get(); }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

 private:
  HostWindow mWindow;
  std::unique_ptr<PluginEditor> mEditor;
  long long mNextTickMs = 0;
  int mTicks = 0;
  int mWidth = 0, mHeight = 0;
};

// `varnolt-host editor`: runs the editor until its window is closed (or the screenshot is taken).
extern const char* const kEditorUsage;
extern const char* const kEditorHelp;
int EditorCommand(const std::vector<std::string>& args);

}  // namespace host
