/*
 * Embeds the instance's one editor in the host's X11 window and drives it from the host's run
 * loop. attached opens the editor, takes editor ownership (mEditorOwner on the component) from any
 * earlier view, and registers a handler for the editor's file descriptor plus a 20 ms timer.
 * removed, EditorClosed and the destructor undo this through Unregister. Each tick repaints the
 * editor only while this view owns it, and also runs the instance's idle work when the instance
 * has no idle timer of its own. The size always comes from the editor: host proposals are answered
 * with it, and the editor's own requests go to the frame through RequestSize.
 */
#include "platform/vst3/IPlugVST3View.h"

#include <cstring>

#include "platform/EditorWindow.h"
#include "platform/HostCallRule.h"
#include "platform/vst3/IPlugVST3Component.h"

namespace iplug::vst3 {

using namespace Steinberg;

namespace {
constexpr Linux::TimerInterval kTickMs = 20;
}

// The component is kept alive by this reference; the destructor releases it last, after every step
// that still uses mOwner.
IPlugVST3View::IPlugVST3View(IPlugVST3Component& owner) : mOwner(owner) { mOwner.addRef(); }

IPlugVST3View::~IPlugVST3View() {
  // Detaching first means a view deleted while attached still closes the editor, rather than
  // leaving mEditorOwner naming this deleted view.
  if (mAttached) removed();
  Unregister();
  if (mFrame) mFrame->release();
  mOwner.release();
}

tresult PLUGIN_API IPlugVST3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugView::iid))
    *obj = static_cast<IPlugView*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid))
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  else
    return kNoInterface;
  // Each successful query hands the caller a reference that it must release.
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API IPlugVST3View::release() {
  const uint32 n = --mRefCount;
  // The count starts at 1 (see the header), so the creator's reference is the first one released.
  if (n == 0) delete this;
  return n;
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type) {
  return type && !std::strcmp(type, kPlatformTypeX11EmbedWindowID) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type) {
  HostCallScope call;
  if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // A second attach without removed in between closes the editor before reopening it here.
  if (mAttached) removed();
  // A view attached before keeps its window but no longer shows the editor nor ticks.
  if (IPlugVST3View* previous = mOwner.mEditorOwner; previous && previous != this) previous->Unregister();
  EditorWindow& editor = mOwner.Editor();
  // Editor size requests go through this view's frame; removed and EditorClosed reset this, so the
  // editor never calls a view that has lost it.
  editor.mRequestSize = [this](int w, int h) { return RequestSize(w, h); };
  try {
    // On failure or exception mAttached stays false and nothing is registered, so the host only
    // sees kResultFalse.
    if (!editor.Open(reinterpret_cast<unsigned long>(parent))) return kResultFalse;
  } catch (...) {
    editor.Close();
    return kResultFalse;
  }
  mAttached = true;
  mOwner.mEditorOwner = this;
  // The frame's run loop first (the host's editor thread), else the one the host gave the instance.
  Linux::IRunLoop* loop = nullptr;
  // A failed query may leave loop unset, so it is reset to null; a successful one already carries
  // a reference.
  if (!mFrame || mFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk)
    loop = nullptr;
  // A reference is added here, so both sources hold one to match the single release in Unregister.
  if (!loop && (loop = mOwner.RunLoop())) loop->addRef();
  if (loop) {
    mRunLoop = loop;
    const int fd = editor.FileDescriptor();
    // A negative descriptor means the editor has none; only the timer is registered then.
    if (fd >= 0) mRunLoop->registerEventHandler(&mFdHandler, fd);
    mRunLoop->registerTimer(&mTickHandler, kTickMs);
    // Without a timer of its own, the instance's idle work rides on this one while the editor is open.
    mRunsIdle = !mOwner.HasIdleTimer();
    if (mRunsIdle) mOwner.SetIdleDrivenByView(true);
  }
  editor.Tick();  // the first picture, before the host's first timer
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed() {
  HostCallScope call;
  Unregister();
  if (mAttached && mOwner.mEditorOwner == this) {  // a later view may have taken the editor over
    mOwner.Editor().Close();
    mOwner.Editor().mRequestSize = nullptr;
    mOwner.mEditorOwner = nullptr;
  }
  mAttached = false;
  return kResultOk;
}

void IPlugVST3View::EditorClosed() {
  Unregister();
  if (mOwner.mEditorOwner == this) {
    mOwner.Editor().mRequestSize = nullptr;
    mOwner.mEditorOwner = nullptr;
  }
}

// Returns early once mRunLoop is null, so the destructor, removed and EditorClosed can each call
// it in any order.
void IPlugVST3View::Unregister() {
  if (!mRunLoop) return;
  mRunLoop->unregisterEventHandler(&mFdHandler);
  mRunLoop->unregisterTimer(&mTickHandler);
  mRunLoop->release();
  mRunLoop = nullptr;
  // Idle work goes back to the instance only when this view had taken it over.
  if (mRunsIdle) mOwner.SetIdleDrivenByView(false);
  mRunsIdle = false;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size) {
  HostCallScope call;
  if (!size) return kInvalidArgument;
  int w = 0, h = 0;
  mOwner.Editor().GetSize(w, h);
  *size = ViewRect(0, 0, w, h);
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize) {
  HostCallScope call;
  if (!newSize) return kInvalidArgument;
  // The view's size follows the editor's scale only: a host's size is answered with ours.
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(ViewRect* rect) {
  HostCallScope call;
  if (!rect) return kInvalidArgument;
  int w = 0, h = 0;
  mOwner.Editor().GetSize(w, h);
  // The host's origin stays and only right and bottom change, so any proposal becomes the editor's
  // exact size: with an editor of 400 by 300, a rect at 10,10 becomes 10,10 to 410,310.
  rect->right = rect->left + w;
  rect->bottom = rect->top + h;
  return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::setFrame(IPlugFrame* frame) {
  HostCallScope call;
  // Adding the new reference before releasing the old keeps a repeated setFrame with the same
  // frame from freeing it.
  if (frame) frame->addRef();
  if (mFrame) mFrame->release();
  mFrame = frame;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
  HostCallScope call;
  // The negated test also rejects NaN, which fails both comparisons.
  if (!(factor >= 0.5f && factor <= 4.f)) return kResultFalse;
  mOwner.Editor().SetHostScale(factor);
  return kResultOk;
}

bool IPlugVST3View::RequestSize(int width, int height) {
  // mInResize stops nesting: if resizeView leads back to another size request, that request
  // returns false.
  if (!mFrame || mInResize) return false;
  mInResize = true;
  ViewRect r(0, 0, width, height);
  const bool ok = mFrame->resizeView(this, &r) == kResultOk;
  mInResize = false;
  return ok;
}

void IPlugVST3View::Tick() {
  if (mRunsIdle) mOwner.Idle();
  // Idle still runs after another view has taken the editor over; only the repaint stops.
  if (mOwner.mEditorOwner == this) mOwner.Editor().Tick();
}

void PLUGIN_API IPlugVST3View::FdHandler::onFDIsSet(Linux::FileDescriptor) {
  // Only the owning view reads the editor's connection.
  if (view.mOwner.mEditorOwner == &view) view.mOwner.Editor().OnReadable();
}

tresult PLUGIN_API IPlugVST3View::FdHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid)) {
    *obj = this;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

void PLUGIN_API IPlugVST3View::TickHandler::onTimer() { view.Tick(); }

tresult PLUGIN_API IPlugVST3View::TickHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
    *obj = this;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace iplug::vst3
