/*
 * Hosts a VST3 plug-in's editor view inside an X11 parent window. OpenVst3Editor asks the
 * controller for an editor view, wraps it in a Vst3Editor and attaches it. The editor owns the
 * view's reference and an EditorFrame, which serves the view as its IPlugFrame and, through
 * queryInterface, as its Linux run loop. The tool's loop polls Descriptors, calls OnReadable for a
 * ready descriptor, calls Tick to fire timers, and picks up the view's size requests with
 * TakeResizeRequest.
 */
#include "tools/host/Vst3Editor.h"

#include <algorithm>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace host::vst3 {

using namespace Steinberg;

// One object answers for both IPlugFrame and IRunLoop, so a view that queries its frame for a run
// loop registers with this frame.
tresult PLUGIN_API EditorFrame::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)) {
    *obj = static_cast<IPlugFrame*>(this);
    return kResultOk;
  }
  if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// The size is stored for TakeResize before onSize confirms it to the view. A later request
// overwrites an earlier one that has not been taken, so only the latest size reaches the window.
tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* r) {
  if (!view || !r || r->getWidth() <= 0 || r->getHeight() <= 0) return kInvalidArgument;
  mResizePending = true;
  mResizeW = r->getWidth();
  mResizeH = r->getHeight();
  view->onSize(r);
  return kResultOk;
}

tresult PLUGIN_API EditorFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  mHandlers.emplace_back(handler, fd);
  return kResultOk;
}

// Removes every entry of the handler, whatever its descriptor; kInvalidArgument means none was
// registered.
tresult PLUGIN_API EditorFrame::unregisterEventHandler(Linux::IEventHandler* handler) {
  const auto before = mHandlers.size();
  std::erase_if(mHandlers, [&](const auto& h) { return h.first == handler; });
  return mHandlers.size() != before ? kResultOk : kInvalidArgument;
}

// The interval is checked but not stored: every registered timer fires on each RunTimers call, so
// the tool's tick rate sets the pace.
tresult PLUGIN_API EditorFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) {
  if (!handler || ms == 0) return kInvalidArgument;
  mTimers.push_back(handler);
  return kResultOk;
}

tresult PLUGIN_API EditorFrame::unregisterTimer(Linux::ITimerHandler* handler) {
  auto it = std::find(mTimers.begin(), mTimers.end(), handler);
  if (it == mTimers.end()) return kInvalidArgument;
  mTimers.erase(it);
  return kResultOk;
}

// Iterates a copy because a callback may change mTimers. A handler fires only if it is still
// registered when its turn comes, and handlers added during the pass wait for the next pass.
void EditorFrame::RunTimers() {
  const std::vector<Linux::ITimerHandler*> timers = mTimers;
  for (auto* t : timers)  // a timer may unregister another
    if (std::find(mTimers.begin(), mTimers.end(), t) != mTimers.end()) t->onTimer();
}

// Uses the same copy-and-recheck as RunTimers: a handler fires for fd only while its (handler, fd)
// pair is still registered.
void EditorFrame::Readable(int fd) {
  const auto handlers = mHandlers;
  for (const auto& [h, hfd] : handlers)
    if (hfd == fd && std::find(mHandlers.begin(), mHandlers.end(), std::make_pair(h, hfd)) != mHandlers.end())
      h->onFDIsSet(fd);
}

std::vector<int> EditorFrame::Descriptors() const {
  std::vector<int> fds;
  for (const auto& h : mHandlers) fds.push_back(h.second);
  return fds;
}

// Hands each request out once; the next call returns false until resizeView runs again.
bool EditorFrame::TakeResize(int& w, int& h) {
  if (!mResizePending) return false;
  mResizePending = false;
  w = mResizeW;
  h = mResizeH;
  return true;
}

namespace {

// The destructor calls removed and setFrame(nullptr) before releasing the view, so the view drops
// its pointer to mFrame before the frame dies with this object.
class Vst3Editor : public PluginEditor {
 public:
  Vst3Editor(IPlugView* view, HostApplication& app) : mView(view), mApp(app) {}
  ~Vst3Editor() override {
    mView->removed();
    mView->setFrame(nullptr);
    mView->release();
  }
  bool Attach(unsigned long parent, double scale, std::string& error) {
    if (mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
      error = "the view does not embed in X11 windows";
      return false;
    }
    // The order hosts use: frame, scale and size before attached.
    mView->setFrame(&mFrame);
    // Content scaling is optional: a view without the interface is attached unscaled. The queried
    // reference is released at once.
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (mView->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) == kResultOk &&
        scaling) {
      scaling->setContentScaleFactor(static_cast<float>(scale));
      scaling->release();
    }
    ViewRect r;
    if (mView->getSize(&r) != kResultOk) {
      error = "getSize failed";
      return false;
    }
    if (mView->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) != kResultOk) {
      error = "attached failed";
      return false;
    }
    mAttached = true;
    return true;
  }
  bool Size(int& w, int& h) override {
    ViewRect r;
    if (mView->getSize(&r) != kResultOk) return false;
    w = r.getWidth();
    h = r.getHeight();
    return true;
  }
  std::vector<int> Descriptors() override { return mFrame.Descriptors(); }
  void OnReadable(int fd) override { mFrame.Readable(fd); }
  // Fires the frame's timers and then the host application's timers, since a plug-in may register
  // with either run loop.
  void Tick() override {
    mFrame.RunTimers();
    mApp.RunTimers();
  }
  bool TakeResizeRequest(int& w, int& h) override { return mFrame.TakeResize(w, h); }

 private:
  IPlugView* mView;
  HostApplication& mApp;
  EditorFrame mFrame;
  bool mAttached = false;
};

}  // namespace

// Returns null with error set when there is no controller, no view, or Attach fails. In the last
// case the editor is destroyed here, which releases the view.
std::unique_ptr<PluginEditor> OpenVst3Editor(sv::IEditController* controller, HostApplication& app,
                                             unsigned long parent, double scale, std::string& error) {
  IPlugView* view = controller ? controller->createView(sv::ViewType::kEditor) : nullptr;
  if (!view) {
    error = "the plug-in offers no editor view";
    return nullptr;
  }
  auto editor = std::make_unique<Vst3Editor>(view, app);
  if (!editor->Attach(parent, scale, error)) return nullptr;
  return editor;
}

bool Vst3HasEditor(sv::IEditController* controller) {
  IPlugView* view = controller ? controller->createView(sv::ViewType::kEditor) : nullptr;
  if (!view) return false;
  view->release();
  return true;
}

}  // namespace host::vst3
