// Which controls the editor shows per plug-in mode, channel group and Reverse Mixing, and a
// change made by a host thread while the editor is open.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "editor/LayoutTable.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

// Hidden and disabled flags of every control, in index order.
struct Snapshot {
  std::vector<bool> hidden, disabled;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const iplug::IGraphics& g) {
  Snapshot s;
  for (int i = 0; i < g.NControls(); ++i) {
    s.hidden.push_back(g.GetControl(i)->IsHidden());
    s.disabled.push_back(g.GetControl(i)->IsDisabled());
  }
  return s;
}

// What must show: mixer modes the mixer background, global controls, main meters and the
// group's strips; send modes their background only. Menus, update icon and hidden controls
// always keep their state (never hidden).
bool ExpectedVisible(int idx, int mode, int group) {
  const bool send = mode >= kPluginModeSendCh1;
  if (idx >= layout::kMixerNoticeIdx) return false;  // the exchange notices: shown by the idle tick alone
  if (idx < 38 || idx >= 573) return true;  // hidden parameter controls, resync area, menus, icon
  if (idx == 572) return !send;             // preset menu
  if (idx == 38) return !send;
  if (idx == 39) return send;
  if (idx == 40) return true;                // Plugin Mode selector
  if (idx <= 55) return !send;               // global controls and group label
  if (idx <= 59) return !send;               // main meters
  const int channel = (idx - 60) / 16;
  return !send && channel / 8 == group;
}

class Visibility : public ::testing::Test {
 protected:
  void Check(int mode, int group) {
    for (int i = 0; i < ed.g->NControls(); ++i) {
      const int channel = (i - 60) / 16, k = (i - 60) % 16;
      // An overlay of a shown strip is left to the meters; it starts shown.
      if (i >= 60 && i < 572 && k == 15 && channel / 8 == group && mode < kPluginModeSendCh1) {
        EXPECT_FALSE(ed.At(i)->IsHidden()) << "overlay " << channel;
        continue;
      }
      EXPECT_EQ(!ed.At(i)->IsHidden(), ExpectedVisible(i, mode, group)) << "index " << i << " mode " << mode
                                                                        << " group " << group;
    }
  }
  LaidOutEditor ed;
};

TEST_F(Visibility, EveryModeAndGroup) {
  for (int mode : {kPluginModeIntMixer, kPluginModeExtMixer, kPluginModeSendCh1, kPluginModeSendCh32}) {
    for (int group = 0; group < 4; ++group) {
      ed.HostSets(kGroupNumber, group);
      ed.HostSets(kPluginMode, mode);
      Check(mode, group);
      // The group label shows frame group + 1 in every mode.
      EXPECT_DOUBLE_EQ(ed.At(ed.plug->mGroupOverlayIdx)->GetValue(), group / 3.0);
    }
  }
}

TEST(VisibilityBeforeLayout, OpeningTheEditorLaterAppliesTheCurrentState) {
  auto plugFirst = std::make_unique<EditorTestPlug>();
  plugFirst->GetParam(kPluginMode)->Set(kPluginModeExtMixer);
  plugFirst->OnParamChange(kPluginMode, iplug::kHost, 0);  // no editor: nothing to do
  plugFirst->GetParam(kGroupNumber)->Set(2);
  plugFirst->OnParamChange(kGroupNumber, iplug::kHost, 0);
  EXPECT_FALSE(plugFirst->mLayoutDone);
  iplug::OffscreenWindow window;
  iplug::IGraphics g(*plugFirst, 875, 580, 60, 1.f);
  g.SetLayoutFunc([p = plugFirst.get()](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
  plugFirst->SetUI(&g);
  g.AttachWindow(&window);
  for (int i = 60; i < 572; ++i) {
    const int channel = (i - 60) / 16;
    if (channel / 8 != 2) {
      EXPECT_TRUE(g.GetControl(i)->IsHidden()) << i;
    }
  }
  EXPECT_FALSE(g.GetControl(60 + 16 * 17)->IsHidden());  // channel 18's MOD switch
  EXPECT_DOUBLE_EQ(g.GetControl(55)->GetValue(), 2.0 / 3.0);
  plugFirst->SetUI(nullptr);
  g.DetachWindow();
}

TEST_F(Visibility, ReverseMixingDisablesPreDelayInBothMixerModes) {
  for (int mode : {kPluginModeIntMixer, kPluginModeExtMixer}) {
    ed.HostSets(kPluginMode, mode);
    ed.HostSets(kReverseMixing, 1);
    EXPECT_TRUE(ed.At(44)->IsDisabled()) << mode;
    EXPECT_FALSE(ed.At(44)->IsHidden());
    ed.HostSets(kReverseMixing, 0);
    EXPECT_FALSE(ed.At(44)->IsDisabled()) << mode;
  }
}

// The window pixels a repaint covers.
double PaintedPixels(iplug::IGraphics& g) {
  double area = 0;
  for (const iplug::IRECT& r : g.PaintDirty()) area += r.Area();
  return area;
}

// A change the editor shows in one control repaints that control's area, not the strips on
// screen: the visibility pass leaves a control that stays shown untouched. The strips have
// input, so the meters have hidden their overlays.
TEST(VisibilityRepaint, AChangeRepaintsOnlyTheControlsItChanges) {
  struct Case {
    const char* name;
    int param;
    double value;
    int changedIdx;  // the one control whose picture changes, -1 for none
  };
  const Case cases[] = {
      {"Reverse Mixing on", kReverseMixing, 1, 44},   // the PreDelay selector is disabled
      {"Reverse Mixing off", kReverseMixing, 0, 44},  // and enabled again
      {"Plugin Mode Ext. Mixer again", kPluginMode, kPluginModeExtMixer, -1},
      {"Group Number 1 again", kGroupNumber, 1, -1},
      {"Tooltips off", kToggleTooltips, 0, -1},
  };
  for (float scale : {1.f, 2.f}) {
    LaidOutEditor ed(scale);
    ed.HostSets(kPluginMode, kPluginModeExtMixer);
    ed.HostSets(kChannelCount, 31);
    ed.HostSets(kGroupNumber, 1);
    for (auto& ch : ed.plug->mChannels) ch.mInputPresent = 1;
    ed.plug->UpdateMeters();
    PaintedPixels(*ed.g);
    for (const Case& c : cases) {
      ed.HostSets(c.param, c.value, c.param == kToggleTooltips ? iplug::kUI : iplug::kHost);
      ed.plug->UpdateMeters();
      double allowed = 0;
      if (c.changedIdx >= 0) {
        // The control's pixels and the one-pixel margin a repaint adds on each side.
        const iplug::IRECT r = ed.At(c.changedIdx)->GetRECT().GetScaled(scale).GetPixelAligned().GetPadded(1.f);
        allowed = r.Area();
      }
      EXPECT_LE(PaintedPixels(*ed.g), allowed) << c.name << " at scale " << scale;
    }
  }
}

// A state the host loads (a project reload, an undo) repaints what it changes and nothing else,
// however many parameters it sets: the preset field for a new name, a knob for a new value.
TEST(StateLoadRepaint, ALoadedStateRepaintsOnlyWhatItChanges) {
  struct Case {
    const char* name;
    const char* presetName;  // the name the loaded state carries
    int param;               // a parameter the state holds at another value, -1 for none
    double value;
    int changedIdx;          // the control whose picture changes, -1 for none
  };
  const Case cases[] = {
      {"the same state again", "Interview", -1, 0, -1},
      {"another name", "Interview, take 2", -1, 0, layout::kPresetMenuIdx},
      {"another noise gate", "Interview, take 2", kNoiseGate_db, -40, layout::kFirstGlobalIdx + 7},  // its knob
  };
  for (float scale : {1.f, 2.f}) {
    LaidOutEditor ed(scale);
    ed.plug->OnUIOpen();
    ed.HostSets(kPluginMode, kPluginModeExtMixer);
    ed.HostSets(kChannelCount, 31);
    for (auto& ch : ed.plug->mChannels) ch.mInputPresent = 1;
    ed.plug->SetPresetName(0, "Interview");
    ed.plug->OnRestoreState();  // the controls show the settings above
    auto tick = [&] {
      ed.plug->OnIdle();
      ed.window.mLastPresented.clear();
      ed.g->OnTick();
      double area = 0;
      for (const iplug::IRECT& r : ed.window.mLastPresented) area += r.Area();
      return area;
    };
    tick();
    for (const Case& c : cases) {
      // The state to load: the instance's own, renamed and with the one parameter changed.
      iplug::IByteChunk state;
      {
        LaidOutEditor other(scale);
        other.HostSets(kPluginMode, kPluginModeExtMixer);
        other.HostSets(kChannelCount, 31);
        other.HostSets(kNoiseGate_db, ed.plug->GetParam(kNoiseGate_db)->Value());
        if (c.param >= 0) other.HostSets(c.param, c.value);
        other.plug->SetPresetName(0, c.presetName);
        other.plug->SerializeState(state);
      }
      std::thread host([&] {  // as a format wrapper loads it
        ed.plug->UnserializeState(state, 0);
        ed.plug->OnRestoreState();
      });
      host.join();
      double allowed = 0;
      if (c.changedIdx >= 0) {
        const iplug::IRECT r =
            ed.At(c.changedIdx)->GetPaintRECT().GetScaled(scale).GetPixelAligned().GetPadded(1.f);
        allowed = r.Area();
      }
      const double painted = tick();
      EXPECT_LE(painted, allowed) << c.name << " at scale " << scale;
      if (c.changedIdx >= 0) {
        EXPECT_GT(painted, 0) << c.name << " at scale " << scale << ": the change is not shown";
      }
    }
  }
}

TEST_F(Visibility, TooltipsFollowTheirSwitch) {
  ASSERT_TRUE(ed.g->TooltipsEnabled());
  ed.HostSets(kToggleTooltips, 0, iplug::kUI);  // the plug-in menu's switch; hosts cannot automate it
  EXPECT_FALSE(ed.g->TooltipsEnabled());
  ed.HostSets(kGroupNumber, 1);
  EXPECT_FALSE(ed.g->TooltipsEnabled());
  ed.HostSets(kToggleTooltips, 1, iplug::kUI);
  EXPECT_TRUE(ed.g->TooltipsEnabled());
}

// A host thread changes Plugin Mode while the editor is open: it touches no control, and the
// next idle tick gives the same picture as the change made on the GUI thread.
TEST_F(Visibility, HostThreadChangeIsCarriedOutByTheNextTick) {
  LaidOutEditor reference;
  reference.HostSets(kPluginMode, kPluginModeSendCh1 + 2);
  const Snapshot want = Take(*reference.g);

  const Snapshot before = Take(*ed.g);
  std::thread host([&] { ed.HostSets(kPluginMode, kPluginModeSendCh1 + 2); });
  host.join();
  EXPECT_EQ(Take(*ed.g), before);
  EXPECT_TRUE(ed.plug->mVisibilityPending);
  ed.plug->ServePendingVisibility();
  EXPECT_FALSE(ed.plug->mVisibilityPending);
  EXPECT_EQ(Take(*ed.g), want);
}

}  // namespace
}  // namespace varnolt::test
