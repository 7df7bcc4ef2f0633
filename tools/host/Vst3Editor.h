#pragma once
// The host side of a VST3 editor: the frame the view lives in, with the GUI run loop that
// watches the plug-in's descriptors and fires its timers. The tool's one thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Vst3HostObjects.h"

namespace host::vst3 {

class EditorFrame : public sb::IPlugFrame, public sb::Linux::IRunLoop {
 public:
  sb::tresult PLUGIN_API queryInterface(const sb::TUID iid, void** obj) override;
  HOST_FIXED_REFCOUNT
  // The plug-in asks for a size: recorded for the tool's window, and confirmed with onSize.
  sb::tresult PLUGIN_API resizeView(sb::IPlugView* view, sb::ViewRect* newSize) override;

  sb::tresult PLUGIN_API registerEventHandler(sb::Linux::IEventHandler* handler, sb::Linux::FileDescriptor fd) override;
  sb::tresult PLUGIN_API unregisterEventHandler(sb::Linux::IEventHandler* handler) override;
  sb::tresult PLUGIN_API registerTimer(sb::Linux::ITimerHandler* handler, sb::Linux::TimerInterval ms) override;
  sb::tresult PLUGIN_API unregisterTimer(sb::Linux::ITimerHandler* handler) override;

  void RunTimers();
  void Readable(int fd);
  std::vector<int> Descriptors() const;
  bool TakeResize(int& w, int& h);
  int NumHandlers() const { return static_cast<int>(mHandlers.size() + mTimers.size()); }

 private:
  std::vector<std::pair<sb::Linux::IEventHandler*, int>> mHandlers;
  std::vector<sb::Linux::ITimerHandler*> mTimers;
  bool mResizePending = false;
  int mResizeW = 0, mResizeH = 0;
};

// Creates the controller's "editor" view and attaches it to parent; null with error set.
std::unique_ptr<PluginEditor> OpenVst3Editor(sv::IEditController* controller, HostApplication& app,
                                             unsigned long parent, double scale, std::string& error);
// Whether the controller hands out an editor view (one is created and released).
bool Vst3HasEditor(sv::IEditController* controller);

}  // namespace host::vst3
