// The editor opens and closes on the GUI thread while a host's audio thread automates the
// exclusive Solo and Mod. switches (the plug-in switches other channels off itself). Built with
// ThreadSanitizer: the audio thread must touch neither the editor nor its controls.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/EditorWindow.h"
#include "platform/graphics/IGraphics.h"
#include "tests/editor/EditorTestPlug.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Xvfb.h"
// Last: Xlib's macros would rename names of the headers above.
#include "tests/support/MappedWindow.h"

namespace varnolt::test {
namespace {

TEST(EditorThreads, OpeningAndClosingWhileSoloAndModAreAutomated) {
  XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window parent = MappedWindow(display, 875, 580);

  EditorTestPlug plug;
  iplug::EditorWindow editor(plug);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int i = 0; i < 3000; ++i) {
      HostSets(plug, ChannelParam(i % 5, kChSolo), i % 7 == 6 ? 0 : 1);
      HostSets(plug, ChannelParam((i + 2) % 5, kChModMode), 1);
    }
    done = true;
  });
  int opened = 0;
  while (!done) {  // the GUI thread
    ASSERT_TRUE(editor.Open(parent));
    ++opened;
    editor.Tick();
    editor.Tick();
    editor.Close();
  }
  audio.join();

  // A last editor shows the final switches.
  ASSERT_TRUE(editor.Open(parent));
  editor.Tick();
  for (int n = 0; n < 5; ++n) {
    for (EChannelParam which : {kChSolo, kChModMode}) {
      const int idx = ChannelParam(n, which);
      plug.GetUI()->ForControlWithParam(idx, [&](iplug::IControl& c) {
        EXPECT_EQ(c.GetValue(), plug.GetParam(idx)->GetNormalized()) << "channel " << n + 1;
      });
    }
  }
  editor.Close();
  EXPECT_GT(opened, 0);
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace varnolt::test
