// The idle work of an instance: its order, its flags, with the editor closed and open.
#include <gtest/gtest.h>

#include "editor/AboutBox.h"
#include "editor/EditorLifecycle.h"
#include "editor/controls/EditorControls.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/URLLauncher.h"
#include "tests/editor/EditorRig.h"

namespace varnolt {
namespace {

using iplug::IMouseMod;
using test::BareEditor;
using test::EditorRig;

// Every address the editor opens, instead of starting a browser.
struct RecordedLaunches {
  RecordedLaunches() {
    iplug::SetURLLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  ~RecordedLaunches() { iplug::SetURLLauncher(nullptr); }
  std::vector<std::vector<std::string>> launched;
};

TEST(IdleWork, LatencyReachesTheHostWithTheEditorClosed) {
  struct Case {
    const char* host;  // nullptr: not identified
    bool atOnce;       // reported within the change
    bool onTick;       // reported by the next idle tick
  } cases[] = {
      {"REAPER", false, true},  {"Cubase", false, true}, {"Bitwig Studio", false, true},
      {"Ardour", true, false},  // it gives no idle tick while the editor is closed
      {"SomeNewHost", false, true}, {"Logic Pro X", true, false},
      {"ProTools", false, false},  // as the AAX deliverable always runs
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host ? c.host : "unidentified");
    EditorRig rig(c.host);
    rig.HostSets(kPreDelay_mode, kPreDelayShort);
    EXPECT_EQ(rig.link.Of("latency").size(), c.atOnce ? 1u : 0u);
    rig.Tick();
    const bool reported = c.atOnce || c.onTick;
    EXPECT_EQ(rig.plug->GetLatency(), reported ? 512 : 0);
    EXPECT_EQ(rig.link.Of("latency").size(), reported ? 1u : 0u);
    rig.Tick();  // nothing more to hand over
    EXPECT_EQ(rig.link.Of("latency").size(), reported ? 1u : 0u);
  }
}

TEST(IdleWork, AutomationWaitsForWriteAutomation) {
  EditorRig rig("REAPER");
  auto outStrengthWrites = [&] {
    int n = 0;
    for (const auto& c : rig.link.Of("param")) n += c.idx >= kOutStrength_db0 && c.idx <= kOutStrength_db31;
    return n;
  };
  rig.plug->mAutomationWritePending = true;
  rig.Tick();
  EXPECT_EQ(outStrengthWrites(), 0);
  EXPECT_TRUE(rig.plug->mAutomationWritePending);  // the tick waits

  rig.HostSets(kWriteAutomation, 1);
  rig.Tick();
  EXPECT_FALSE(rig.plug->mAutomationWritePending);
  EXPECT_EQ(outStrengthWrites(), rig.plug->mChannelCount + 1);  // the active channels, at once
  rig.Tick();
  EXPECT_EQ(outStrengthWrites(), rig.plug->mChannelCount + 1);  // no new tick, nothing written
}

TEST(IdleWork, EditorWorkWaitsWhileTheEditorIsClosed) {
  EditorRig rig("REAPER");
  rig.plug->mShowAboutRequest = true;
  rig.plug->mMeterUpdatePending = true;
  rig.plug->mGUIScaleChanged = true;
  rig.Tick(3);
  EXPECT_TRUE(rig.plug->mShowAboutRequest);
  EXPECT_TRUE(rig.plug->mMeterUpdatePending);
  EXPECT_TRUE(rig.plug->mGUIScaleChanged);
  // Commands that need the open editor change nothing while it is closed.
  rig.plug->mShowAboutRequest = false;
  rig.Command(kCmdAbout);
  rig.Command(kCmdCheckUpdate);
  EXPECT_FALSE(rig.plug->mShowAboutRequest);
  EXPECT_FALSE(rig.plug->mUpdateCheckRequest);
}

// An editor with only the update icon, opened the way a window opens it.
class OpenEditor : public testing::Test {
 protected:
  void SetUp() override {
    test::RegisterFrameStrip("idleicon.png", 2, 12, 24);
    ed.g->AttachControl(new IBUpdateControlKd(331, 13, ed.g->LoadBitmap("idleicon.png", 2), kCmdCheckUpdate));
    ed.plug->mUpdateIconIdx = ed.g->NControls() - 1;
    ed.plug->OnUIOpen();
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ed.plug->OnIdle();
      ed.g->OnTick();
    }
  }
  BareEditor ed;
};

TEST_F(OpenEditor, TwoAboutRequestsShowOneBox) {
  ed.plug->mMaxQueueDepth = 7;
  ed.plug->OnParamChange(kCmdAbout, iplug::kUI, -1);
  ed.plug->OnParamChange(kCmdAbout, iplug::kUI, -1);
  Tick();
  iplug::IMessageBoxOverlay* box = ed.g->GetMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetCaption(), "About");
  EXPECT_EQ(box->GetText(), AboutText(*ed.plug));
  EXPECT_EQ(box->NButtons(), 1);
  EXPECT_EQ(ed.plug->mMaxQueueDepth, 0);
  Tick(3);  // ticks go on while the box is shown, and open no second one
  box->Close(iplug::kOK);
  Tick();
  EXPECT_EQ(ed.g->GetMessageBox(), nullptr);
}

TEST_F(OpenEditor, VersionCheckOpensThePageAndLeavesTheIcon) {
  RecordedLaunches urls;
  // A control pressed when the page opens is let go.
  ed.g->OnMouseDown(335, 20, IMouseMod(true));
  ASSERT_TRUE(ed.plug->mUpdateCheckRequest);
  ASSERT_NE(ed.g->GetCapturedControl(), nullptr);
  Tick();
  EXPECT_EQ(ed.g->GetCapturedControl(), nullptr);
  ASSERT_EQ(urls.launched.size(), 1u);
  EXPECT_EQ(urls.launched[0],
            (std::vector<std::string>{"xdg-open",
                                      "https://keldrith.example/productversioncheck?product=Varnolt&version=2.1.0"}));
  EXPECT_FALSE(gUpdateAvailable);
  EXPECT_EQ(ed.g->GetControl(ed.plug->mUpdateIconIdx)->GetValue(), 0.0);
  Tick();
  EXPECT_EQ(urls.launched.size(), 1u);
}

TEST_F(OpenEditor, AutomaticUpdateCheckRunsOncePerProcess) {
  Tick();
  EXPECT_TRUE(gAutoUpdateCheckStarted);
  // Had it run again, it would have cleared the flag; nothing else ever sets it.
  gUpdateAvailable = true;
  BareEditor second;
  second.plug->OnUIOpen();
  second.plug->OnIdle();
  ed.plug->OnUIClose();
  ed.plug->OnUIOpen();
  Tick();
  EXPECT_TRUE(gUpdateAvailable);
  // The icon's picture never follows it.
  EXPECT_EQ(ed.g->GetControl(ed.plug->mUpdateIconIdx)->GetValue(), 0.0);
  gUpdateAvailable = false;
}

TEST_F(OpenEditor, ScaleChangeWaitsForAnOpenMenu) {
  ed.g->SetScaleConstraints(0.5f, 3.0f);
  auto* sel = new IBPopupMenuKd(18, 80, kMixMode, ed.g->LoadBitmap("idleicon.png", 2), false, nullptr, false, false);
  ed.g->AttachControl(sel);
  ed.g->OnMouseDown(20, 85, IMouseMod(true));
  ed.g->OnMouseUp(20, 85, IMouseMod(true));
  iplug::IPopupMenuControl* menu = ed.g->GetPopupMenuControl();
  ASSERT_NE(menu, nullptr);

  ed.plug->OnParamChange(kCmdMinGUIScale, iplug::kUI, -1);
  ed.plug->mMeterUpdatePending = true;
  Tick(3);
  EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), 1.f);
  EXPECT_TRUE(ed.plug->mGUIScaleChanged);
  EXPECT_FALSE(ed.plug->mMeterUpdatePending);  // the other steps ran

  menu->Dismiss();
  int ticks = 0;
  while (ed.g->GetDrawScale() != 0.5f && ticks < 20) {
    const bool collapsed = menu->GetState() == iplug::IPopupMenuControl::kCollapsed;
    Tick();
    ++ticks;
    EXPECT_EQ(ed.g->GetDrawScale() == 0.5f, collapsed);  // resized at the first tick after it collapsed
  }
  EXPECT_GT(ticks, 1);
  EXPECT_FLOAT_EQ(ed.g->GetDrawScale(), 0.5f);
  EXPECT_FALSE(ed.plug->mGUIScaleChanged);
  EXPECT_NEAR(ed.window.mRequestedWidth, 437.5, 0.5);  // 875 x 0.5
}

TEST(EditorOpening, MakesTheGraphicsAtTheStoredScaleAndShowsTheValues) {
  EditorRig rig("REAPER");
  // A recalled state changes the scale while the editor is closed.
  rig.HostSets(kGUIScale, 1.5, iplug::kPresetRecall);
  rig.HostSets(kMainVolume_db, 12.0);
  ASSERT_TRUE(rig.plug->mGUIScaleChanged);
  rig.Open();
  ASSERT_NE(rig.ui, nullptr);
  EXPECT_FLOAT_EQ(rig.ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(rig.ui->Width(), 875);
  EXPECT_EQ(rig.ui->Height(), 580);
  EXPECT_TRUE(rig.plug->mEditorOpen);
  rig.Tick();
  EXPECT_FALSE(rig.plug->mGUIScaleChanged);
  EXPECT_FLOAT_EQ(rig.ui->GetDrawScale(), 1.5f);
  // Every control bound to a parameter shows its value.
  int bound = 0;
  rig.ui->ForControlWithParam(kMainVolume_db, [&](iplug::IControl& c) {
    EXPECT_DOUBLE_EQ(c.GetValue(), rig.plug->GetParam(kMainVolume_db)->GetNormalized());
    ++bound;
  });
  EXPECT_EQ(bound, 1);
  // The tooltips switch reaches the open editor.
  EXPECT_TRUE(rig.ui->TooltipsEnabled());
  rig.HostSets(kToggleTooltips, 0, iplug::kPresetRecall);
  rig.Tick();
  EXPECT_FALSE(rig.ui->TooltipsEnabled());
  rig.Close();
  EXPECT_FALSE(rig.plug->mEditorOpen);
  EXPECT_EQ(rig.plug->GetUI(), nullptr);
}

}  // namespace
}  // namespace varnolt
