// The AAX build's editor object, driven by the recording fake host: it opens and closes the
// instance's editor through the framework's delegate, in an X11 window of a private server.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <dlfcn.h>

#include <vector>

#include "core/ParamIds.h"
#include "platform/IPlugConfig.h"
#include "tests/aax/FakeAAXHost.h"
#include "tests/support/MappedWindow.h"
#include "tests/support/Xvfb.h"

namespace varnolt::test {
namespace {

using RegisterFn = AAX_Result (*)(AAX_IHostServices*, AAX_ICollection**);

class AAXEditor : public testing::Test {
 protected:
  void SetUp() override {
    mLib = dlopen(AAX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mLib, nullptr) << dlerror();
    auto reg = reinterpret_cast<RegisterFn>(dlsym(mLib, "ACFRegisterPlugin"));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(&mHost, nullptr), AAX_SUCCESS);
    const auto& procs = mHost.collection.descriptors[0]->procs;
    auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(procs.at(AAX_eProcPtrID_Create_EffectParameters));
    auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(procs.at(AAX_eProcPtrID_Create_EffectGUI));
    mEffect = create();
    ASSERT_TRUE(mEffect);
    ASSERT_EQ(mEffect->Initialize(&mController), AAX_SUCCESS);
    mGUI = static_cast<AAX_IEffectGUI*>(createGUI());
    ASSERT_TRUE(mGUI);
  }
  void TearDown() override {
    if (mGUI) mGUI->Release();
    if (mEffect) {
      mEffect->Uninitialize();
      mEffect->Release();
    }
    if (mLib) dlclose(mLib);
  }

  FakeHostServices mHost;
  FakeController mController;
  void* mLib = nullptr;
  AAX_IEffectParameters* mEffect = nullptr;
  AAX_IEffectGUI* mGUI = nullptr;
};

TEST_F(AAXEditor, NeedsTheInstanceBeforeAnyView) {
  int32_t w = 0, h = 0;
  EXPECT_EQ(mGUI->GetViewSize(&w, &h), AAX_ERROR_NO_VIEW);
  EXPECT_EQ(mGUI->SetViewContainer(reinterpret_cast<void*>(1)), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mGUI->TimerWakeup(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mGUI->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
  ASSERT_EQ(mGUI->Initialize(mEffect), AAX_SUCCESS);
  EXPECT_EQ(mGUI->GetViewSize(&w, &h), AAX_SUCCESS);
  EXPECT_EQ(w, 875);
  EXPECT_EQ(h, 580);
  EXPECT_EQ(mGUI->TimerWakeup(), AAX_SUCCESS);  // the idle work runs with no view
  // The editor object holds the instance: the host's release leaves it alive until Uninitialize.
  mEffect->Uninitialize();
  mEffect->Release();
  mEffect = nullptr;
  EXPECT_EQ(mGUI->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(mGUI->Uninitialize(), AAX_SUCCESS);
}

TEST_F(AAXEditor, OpensAndClosesTheEditorInTheHostsWindow) {
  XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: the editor window test needs it";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window parent = MappedWindow(d, 875, 580);
  ASSERT_EQ(mGUI->Initialize(mEffect), AAX_SUCCESS);
  auto children = [&] {
    Window root, p, *list = nullptr;
    unsigned n = 0;
    XQueryTree(d, parent, &root, &p, &list, &n);
    if (list) XFree(list);
    return n;
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(mGUI->SetViewContainer(reinterpret_cast<void*>(parent)), AAX_SUCCESS);
    EXPECT_EQ(mGUI->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(children(), 1u);
    EXPECT_EQ(mGUI->SetViewContainer(nullptr), AAX_SUCCESS);
    XSync(d, False);
    EXPECT_EQ(children(), 0u);
  }
  // Opened again and left open: Uninitialize closes it.
  ASSERT_EQ(mGUI->SetViewContainer(reinterpret_cast<void*>(parent)), AAX_SUCCESS);
  EXPECT_EQ(mGUI->Uninitialize(), AAX_SUCCESS);
  XSync(d, False);
  EXPECT_EQ(children(), 0u);
  XCloseDisplay(d);
}

// The host sets parameters and loads a chunk while the editor is open: after a few timer
// wake-ups the editor draws what an editor opened fresh on the same state draws.
TEST_F(AAXEditor, TheOpenEditorFollowsTheHostsSetsAndChunks) {
  XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: the editor window test needs it";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window parent = MappedWindow(d, 875, 580);
  ASSERT_EQ(mGUI->Initialize(mEffect), AAX_SUCCESS);
  // The window's pixels after the editor's next ticks.
  auto pixels = [&] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mGUI->TimerWakeup(), AAX_SUCCESS);
    XSync(d, False);
    std::vector<unsigned long> px;
    if (XImage* img = XGetImage(d, parent, 0, 0, 875, 580, AllPlanes, ZPixmap)) {
      for (int y = 0; y < 580; ++y)
        for (int x = 0; x < 875; ++x) px.push_back(XGetPixel(img, x, y));
      XDestroyImage(img);
    }
    return px;
  };
  auto reopened = [&] {
    EXPECT_EQ(mGUI->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(mGUI->SetViewContainer(reinterpret_cast<void*>(parent)), AAX_SUCCESS);
    return pixels();
  };
  const AAX_CTypeID id = iplug::FourCC("Kd54");
  uint32_t size = 0;
  ASSERT_EQ(mEffect->GetChunkSize(id, &size), AAX_SUCCESS);
  std::vector<uint8_t> defaults(size);
  AAX_SPlugInChunk chunk;
  chunk.fSize = static_cast<int32_t>(size);
  chunk.fData = defaults.data();
  ASSERT_EQ(mEffect->GetChunk(id, &chunk), AAX_SUCCESS);

  ASSERT_EQ(mGUI->SetViewContainer(reinterpret_cast<void*>(parent)), AAX_SUCCESS);
  const std::vector<unsigned long> before = pixels();
  ASSERT_FALSE(before.empty());
  // The host's automation of a knob, a selector and the mode.
  ASSERT_EQ(mEffect->SetParameterNormalizedValue(kNoiseGate_db, 0.3), AAX_SUCCESS);
  ASSERT_EQ(mEffect->SetParameterNormalizedValue(kPreDelay_mode, 1.0), AAX_SUCCESS);
  ASSERT_EQ(mEffect->SetParameterNormalizedValue(kPluginMode, 1.0 / 33), AAX_SUCCESS);
  const std::vector<unsigned long> set = pixels();
  EXPECT_NE(set, before);
  EXPECT_EQ(set, reopened()) << "the editor that lived through the sets";
  // The host loads the first state back.
  chunk.fChunkID = id;
  ASSERT_EQ(mEffect->SetChunk(id, &chunk), AAX_SUCCESS);
  const std::vector<unsigned long> loaded = pixels();
  EXPECT_EQ(loaded, before);
  EXPECT_EQ(loaded, reopened()) << "the editor that lived through the chunk";
  EXPECT_EQ(mGUI->Uninitialize(), AAX_SUCCESS);
  XCloseDisplay(d);
}

}  // namespace
}  // namespace varnolt::test
