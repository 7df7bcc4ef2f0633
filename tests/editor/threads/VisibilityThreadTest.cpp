// A host thread changes Plugin Mode and Group Number while the GUI thread ticks the open
// editor. Built with ThreadSanitizer: the host thread must touch no control.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

TEST(EditorThreads, HostChangesReachTheControlsThroughTheGuiThread) {
  LaidOutEditor ed;
  ed.g->SetIdleFunc([p = ed.plug.get()] { p->OnIdle(); });
  ed.plug->OnUIOpen();

  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 200; ++i) {
      ed.HostSets(kPluginMode, i % 3 == 2 ? kPluginModeSendCh1 + i % 32 : i % 2);
      ed.HostSets(kGroupNumber, i % 4);
      ed.HostSets(kReverseMixing, i % 2);
    }
    ed.HostSets(kPluginMode, kPluginModeExtMixer);
    ed.HostSets(kGroupNumber, 3);
    ed.HostSets(kReverseMixing, 1);
    done = true;
  });
  while (!done) ed.g->OnTick();  // the GUI thread: idle work, then painting
  host.join();
  ed.g->OnTick();

  // The last change shows, as if it had been made on the GUI thread.
  EXPECT_FALSE(ed.At(ed.plug->mBackgroundIdx)->IsHidden());
  EXPECT_TRUE(ed.At(ed.plug->mSendBackgroundIdx)->IsHidden());
  EXPECT_TRUE(ed.At(60)->IsHidden());               // channel 1's strip
  EXPECT_FALSE(ed.At(60 + 16 * 24)->IsHidden());    // channel 25's strip
  EXPECT_TRUE(ed.At(44)->IsDisabled());             // PreDelay under Reverse Mixing
  EXPECT_DOUBLE_EQ(ed.At(ed.plug->mGroupOverlayIdx)->GetValue(), 1.0);
  ed.plug->OnUIClose();
}

}  // namespace
}  // namespace varnolt::test
