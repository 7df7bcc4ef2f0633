#pragma once
// The VST3 editor view: the instance's editor embedded in the host's X11 window. The host's
// run loop (from the frame, else from the host context) hands it the X connection's events
// and a 20 ms timer. Every call comes on the host's GUI thread.
#include <atomic>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace iplug::vst3 {

class IPlugVST3Component;

class IPlugVST3View : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport {
 public:
  // Holds a reference to the component for its whole life.
  explicit IPlugVST3View(IPlugVST3Component& owner);
  virtual ~IPlugVST3View();
  IPlugVST3View(const IPlugVST3View&) = delete;
  IPlugVST3View& operator=(const IPlugVST3View&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefCount; }
  Steinberg::uint32 PLUGIN_API release() override;

  // --- IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  // Keys reach the editor through its window while a text field has the focus; the host
  // keeps every key it sends here.
  Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  // The editor sets its own size (its scale); the host does not drag it.
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // --- IPlugViewContentScaleSupport: the host's display scale, at any time.
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  // The instance closes the editor under the view (terminate before removed): the view's
  // handlers leave the run loop and it no longer owns the editor.
  void EditorClosed();

 private:
  struct FdHandler : Steinberg::Linux::IEventHandler {
    explicit FdHandler(IPlugVST3View& v) : view(v) {}
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the view, which unregisters it before it goes, whatever the host counts.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    IPlugVST3View& view;
  };
  struct TickHandler : Steinberg::Linux::ITimerHandler {
    explicit TickHandler(IPlugVST3View& v) : view(v) {}
    void PLUGIN_API onTimer() override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    IPlugVST3View& view;
  };

  void Tick();
  void Unregister();
  // Asks the frame for the size; true when the host took it.
  bool RequestSize(int width, int height);

  IPlugVST3Component& mOwner;
  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;  // where our handlers are registered
  FdHandler mFdHandler{*this};
  TickHandler mTickHandler{*this};
  bool mAttached = false;
  bool mRunsIdle = false;  // this view's timer also runs the instance's idle work
  bool mInResize = false;
};

}  // namespace iplug::vst3
