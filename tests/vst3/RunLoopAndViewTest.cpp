// The bundle loaded directly: whose run loop ticks an instance (the initialise context's, else
// the factory's host context's), and the editor view's answers to a host's calls around it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ParamIds.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "tests/vst3/PluginClassId.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Vst3HostObjects.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;
using host::vst3::HostApplication;

IPluginFactory3* Factory() {
  void* lib = dlopen(VST3_BUNDLE "/Contents/x86_64-linux/Varnolt.so", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(lib, "GetPluginFactory"));
  IPluginFactory* f = get ? get() : nullptr;
  IPluginFactory3* f3 = nullptr;
  if (f) f->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3));
  if (f) f->release();
  return f3;
}

struct RunLoopCase {
  const char* name;
  bool factoryContext, factoryLoop, initLoop;
  int factoryTimers, initTimers;  // timers registered on each after initialize
};

class RunLoopOfInstance : public testing::TestWithParam<RunLoopCase> {};

TEST_P(RunLoopOfInstance, IsTheInitialiseContextsElseTheFactorys) {
  const RunLoopCase& c = GetParam();
  IPluginFactory3* f = Factory();
  ASSERT_TRUE(f);
  HostApplication factoryApp("Factory Host", c.factoryLoop), initApp("REAPER", c.initLoop);
  if (c.factoryContext) {
    ASSERT_EQ(f->setHostContext(static_cast<sv::IHostApplication*>(&factoryApp)), kResultOk);
  }
  sv::IComponent* comp = nullptr;
  ASSERT_EQ(f->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&comp)), kResultOk);
  f->setHostContext(nullptr);  // instances made before keep what they were given
  ASSERT_EQ(comp->initialize(static_cast<sv::IHostApplication*>(&initApp)), kResultOk);
  EXPECT_EQ(factoryApp.NumTimers(), c.factoryTimers);
  EXPECT_EQ(initApp.NumTimers(), c.initTimers);
  comp->terminate();
  EXPECT_EQ(factoryApp.NumTimers() + initApp.NumTimers(), 0);
  comp->release();
  f->release();
}

const RunLoopCase kRunLoopCases[] = {
    {"InitialiseContext", false, false, true, 0, 1},
    {"InitialiseContextFirst", true, true, true, 0, 1},
    {"FactoryContext", true, true, false, 1, 0},
    {"None", true, false, false, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Hosts, RunLoopOfInstance, testing::ValuesIn(kRunLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A host whose component handler answers for its run loop (as Ardour's does once it has one)
// and whose contexts do not: the instance's idle timer runs on the handler's loop.
class HandlerWithRunLoop : public host::vst3::ComponentHandler {
 public:
  explicit HandlerWithRunLoop(HostApplication& loopOwner)
      : ComponentHandler([](int, sv::ParamID, double, int32) {}), mLoop(loopOwner) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      *obj = static_cast<Linux::IRunLoop*>(&mLoop);
      return kResultOk;
    }
    return ComponentHandler::queryInterface(iid, obj);
  }

 private:
  HostApplication& mLoop;
};

TEST(RunLoopOfInstance, IsAlsoAskedOfTheComponentHandler) {
  IPluginFactory3* f = Factory();
  ASSERT_TRUE(f);
  HostApplication app("Ardour", false), loop("Ardour's run loop", true);
  HandlerWithRunLoop handler(loop);
  sv::IComponent* comp = nullptr;
  ASSERT_EQ(f->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&comp)), kResultOk);
  ASSERT_EQ(comp->initialize(static_cast<sv::IHostApplication*>(&app)), kResultOk);
  sv::IEditController* ctl = nullptr;
  ASSERT_EQ(comp->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&ctl)), kResultOk);
  EXPECT_EQ(loop.NumTimers(), 0);
  ctl->setComponentHandler(&handler);
  EXPECT_EQ(loop.NumTimers(), 1);
  ctl->setComponentHandler(nullptr);
  ctl->release();
  comp->terminate();
  EXPECT_EQ(loop.NumTimers(), 0);
  comp->release();
  f->release();
}

// The view before and without a window: what hosts ask in their own order.
TEST(EditorView, AnswersBeforeAnyWindowAndRefusesWhatItCannotShow) {
  IPluginFactory3* f = Factory();
  ASSERT_TRUE(f);
  HostApplication app("REAPER");
  sv::IComponent* comp = nullptr;
  ASSERT_EQ(f->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&comp)), kResultOk);
  ASSERT_EQ(comp->initialize(static_cast<sv::IHostApplication*>(&app)), kResultOk);
  sv::IEditController* ctl = nullptr;
  ASSERT_EQ(comp->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&ctl)), kResultOk);

  EXPECT_EQ(ctl->createView("not an editor"), nullptr);
  EXPECT_EQ(ctl->createView(nullptr), nullptr);
  IPlugView* view = ctl->createView(sv::ViewType::kEditor);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  ViewRect r;
  ASSERT_EQ(view->getSize(&r), kResultOk);
  EXPECT_EQ(r.getWidth(), 875);
  EXPECT_EQ(r.getHeight(), 580);
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
  // The host's display scale applies before the window exists; nonsense factors are refused.
  IPlugViewContentScaleSupport* scale = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)), kResultOk);
  EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
  EXPECT_EQ(scale->setContentScaleFactor(0.f), kResultFalse);
  scale->release();
  ASSERT_EQ(view->getSize(&r), kResultOk);
  EXPECT_EQ(r.getWidth(), 1750);
  // The size is the editor's: a host's other size is answered with it.
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect wanted(0, 0, 300, 200);
  EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
  EXPECT_EQ(wanted.getWidth(), 1750);
  EXPECT_EQ(wanted.getHeight(), 1160);
  // No window: nothing to attach to.
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(view->setFrame(nullptr), kResultOk);
  // Keys the host sends are the host's.
  EXPECT_EQ(view->onKeyDown(' ', 0, 0), kResultFalse);
  view->release();

  ctl->release();
  comp->terminate();
  comp->release();
  f->release();
}

// --- The component handler's calls come on the host's UI thread only: its run loop's timer,
// or (no run loop) the display calls the host's UI makes on that thread. A host that calls the
// controller from a third thread (an automation or a worker thread) gets none there.

struct HandlerThreadCase {
  const char* name;
  bool runLoop;
};

class HandlerThread : public testing::TestWithParam<HandlerThreadCase> {};

TEST_P(HandlerThread, CallsReachTheHandlerOnTheUiThreadOnly) {
  IPluginFactory3* f = Factory();
  ASSERT_TRUE(f);
  HostApplication app("REAPER", GetParam().runLoop);
  std::mutex m;
  std::vector<std::thread::id> callers;
  host::vst3::ComponentHandler handler([&](int kind, sv::ParamID, double, int32) {
    if (kind == host::HostEvent::kBeginEdit || kind == host::HostEvent::kEndEdit ||
        kind == host::HostEvent::kRestart) {
      std::lock_guard<std::mutex> lock(m);
      callers.push_back(std::this_thread::get_id());
    }
  });
  sv::IComponent* comp = nullptr;
  ASSERT_EQ(f->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&comp)), kResultOk);
  ASSERT_EQ(comp->initialize(static_cast<sv::IHostApplication*>(&app)), kResultOk);
  sv::IEditController* ctl = nullptr;
  sv::IAudioProcessor* proc = nullptr;
  ASSERT_EQ(comp->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&ctl)), kResultOk);
  ASSERT_EQ(comp->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&proc)), kResultOk);
  ctl->setComponentHandler(&handler);
  sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, 64, 48000.0};
  ASSERT_EQ(proc->setupProcessing(setup), kResultOk);
  ASSERT_EQ(comp->setActive(true), kResultOk);

  // Write Automation switched on by the host's automation: the audio thread hands the write
  // gestures over to the UI thread.
  std::thread audio([&] {
    float l[64] = {}, r[64] = {};
    float* ch[2] = {l, r};
    sv::AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = ch;
    out.channelBuffers32 = ch;
    host::vst3::ParameterChanges changes;
    int32 index = 0;
    changes.addParameterData(varnolt::kWriteAutomation, index)->addPoint(0, 1.0, index);
    sv::ProcessData data;
    data.processMode = sv::kRealtime;
    data.symbolicSampleSize = sv::kSample32;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &changes;
    proc->process(data);
  });
  audio.join();

  // The host's automation thread: its calls get no handler call on that thread.
  std::thread::id third;
  std::thread worker([&] {
    third = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i) {
      ctl->setParamNormalized(varnolt::kMainVolume_db, 0.5);
      ctl->getParamNormalized(varnolt::kMainVolume_db);
      host::vst3::MemoryStream state;
      comp->getState(&state);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  worker.join();
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(std::count(callers.begin(), callers.end(), third), 0);
  }

  // The UI thread's turn: its run loop's timer, else its next display call (never a state or
  // parameter-value call, which a host may make under its own locks).
  if (GetParam().runLoop)
    app.RunTimers();
  else
    ctl->normalizedParamToPlain(varnolt::kMainVolume_db, 0.5);
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(std::count(callers.begin(), callers.end(), std::this_thread::get_id()), 32);
  }

  comp->setActive(false);
  ctl->setComponentHandler(nullptr);
  proc->release();
  ctl->release();
  comp->terminate();
  comp->release();
  f->release();
}

const HandlerThreadCase kHandlerThreadCases[] = {{"RunLoop", true}, {"NoRunLoop", false}};
INSTANTIATE_TEST_SUITE_P(Hosts, HandlerThread, testing::ValuesIn(kHandlerThreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vst3test
