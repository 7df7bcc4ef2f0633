// Meters, priority LEDs and channel overlays from the engine's state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/LayoutTable.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

// The factor is ln(10)/20, so the result equals 10^(db/20): -60 dB gives 0.001, -30 dB about
// 0.0316 and -6 dB about 0.501.
double DbToLin(double db) { return std::exp(db * 0.11512925464970228); }

// Each test gets a fresh LaidOutEditor. The helpers find a channel's control through the index
// kept in that channel's mChannelCtrls slot, then read it from the editor.
class Meters : public ::testing::Test {
 protected:
  double Value(int channel, EChannelCtrl which) const {
    return ed.At(ed.plug->Channel(channel).mChannelCtrls[which])->GetValue();
  }
  bool Hidden(int channel, EChannelCtrl which) const {
    return ed.At(ed.plug->Channel(channel).mChannelCtrls[which])->IsHidden();
  }
  // Clears every dirty flag, so that a later DirtyCount counts only what the next UpdateMeters
  // touched.
  void CleanAll() {
    for (int i = 0; i < ed.g->NControls(); ++i) ed.At(i)->SetClean();
  }
  int DirtyCount() const {
    int n = 0;
    for (int i = 0; i < ed.g->NControls(); ++i) n += ed.At(i)->IsDirty();
    return n;
  }
  LaidOutEditor ed;
};

// Expected positions are linear in dB between -60 and 0, clamped to [0, 1]. -30 dB gives 0.5 and
// -6 dB gives 54/60 = 0.9. Silence and -90 dB clamp to 0. A level of 4.0 (about +12 dB) clamps to
// 1.
TEST_F(Meters, LevelsBecomePositionsBetweenMinus60And0dB) {
  struct Case {
    double level;
    double position;
  };
  const Case cases[] = {{0.0, 0.0}, {DbToLin(-90), 0.0}, {DbToLin(-60), 0.0}, {DbToLin(-30), 0.5},
                        {DbToLin(-6), 54.0 / 60.0}, {1.0, 1.0}, {4.0, 1.0}};
  Varnolt& p = *ed.plug;
  for (const Case& c : cases) {
    // All six detector values get the same level, so every channel-0 meter and both main meters
    // must land on the same position.
    SetEnvelopeValue(p.mInputDetectors[0].mEnvelope, c.level);
    SetEnvelopeValue(p.mInputDetectors[0].mPeakHold, c.level);
    SetEnvelopeValue(p.mOutputDetectors[0].mEnvelope, c.level);
    SetEnvelopeValue(p.mOutputDetectors[0].mPeakHold, c.level);
    SetEnvelopeValue(p.mMainDetectorL.mEnvelope, c.level);
    SetEnvelopeValue(p.mMainDetectorR.mPeakHold, c.level);
    p.UpdateMeters();
    for (EChannelCtrl w : {kChCtrlInMeter, kChCtrlInPeak, kChCtrlOutMeter, kChCtrlOutPeak})
      EXPECT_NEAR(Value(0, w), c.position, 1e-9) << c.level << " slot " << w;
    EXPECT_NEAR(ed.At(p.mMainMeterIdxL)->GetValue(), c.position, 1e-9);
    EXPECT_NEAR(ed.At(p.mMainPeakIdxR)->GetValue(), c.position, 1e-9);
  }
}

// The gate threshold uses the same -60..0 dB scale as the meters. The output marker is expected to
// stay at 0 whatever the gate does.
TEST_F(Meters, GateMarkerFollowsTheNoiseGateAndTheOutputMarkerStaysDown) {
  struct Case {
    double gateDb;
    double position;
  };
  for (const Case& c : {Case{-90, 0.0}, Case{-60, 0.0}, Case{-30, 0.5}, Case{0, 1.0}}) {
    ed.HostSets(kNoiseGate_db, c.gateDb);
    ed.plug->UpdateMeters();
    EXPECT_NEAR(Value(3, kChCtrlGateMark), c.position, 1e-12) << c.gateDb;
    EXPECT_EQ(Value(3, kChCtrlOutMark), 0.0);
  }
}

TEST_F(Meters, PriorityLedShowsTheLinearGain) {
  SetEnvelopeValue(ed.plug->mGainSmoothers[2], 0.5);
  SetEnvelopeValue(ed.plug->mGainSmoothers[5], 0.01);
  ed.plug->UpdateMeters();
  EXPECT_EQ(Value(2, kChCtrlPrioLed), 0.5);
  EXPECT_EQ(Value(5, kChCtrlPrioLed), 0.01);
}

TEST_F(Meters, InactiveChannelsStayAtZero) {
  // The parameter holds the active channel count minus one.
  ed.HostSets(kChannelCount, 7);  // 8 active channels
  ed.HostSets(kNoiseGate_db, -30);
  Varnolt& p = *ed.plug;
  // All 32 channels are driven to full scale. Only the first 8 may show it, and every other
  // control of an inactive channel must read 0.
  for (int k = 0; k < 32; ++k) {
    SetEnvelopeValue(p.mInputDetectors[k].mEnvelope, 1.0);
    SetEnvelopeValue(p.mOutputDetectors[k].mPeakHold, 1.0);
    SetEnvelopeValue(p.mGainSmoothers[k], 1.0);
  }
  p.UpdateMeters();
  for (int k = 0; k < 32; ++k) {
    const bool active = k < 8;
    EXPECT_EQ(Value(k, kChCtrlInMeter), active ? 1.0 : 0.0) << k;
    EXPECT_EQ(Value(k, kChCtrlOutPeak), active ? 1.0 : 0.0) << k;
    // The gate at -30 dB puts the marker at 0.5 on active channels only.
    EXPECT_EQ(Value(k, kChCtrlGateMark), active ? 0.5 : 0.0) << k;
    EXPECT_EQ(Value(k, kChCtrlPrioLed), active ? 1.0 : 0.0) << k;
  }
}

// A second update with unchanged levels must dirty nothing. Changing one envelope must dirty
// exactly that channel's input meter.
TEST_F(Meters, OnlyChangedValuesAreRedrawn) {
  SetEnvelopeValue(ed.plug->mInputDetectors[1].mEnvelope, 0.25);
  ed.plug->UpdateMeters();
  CleanAll();
  ed.plug->UpdateMeters();
  EXPECT_EQ(DirtyCount(), 0);
  SetEnvelopeValue(ed.plug->mInputDetectors[1].mEnvelope, 0.5);
  ed.plug->UpdateMeters();
  EXPECT_EQ(DirtyCount(), 1);
  EXPECT_TRUE(ed.At(ed.plug->Channel(1).mChannelCtrls[kChCtrlInMeter])->IsDirty());
}

// Channels of the groups not shown keep their values up to date without costing a repaint.
TEST_F(Meters, HiddenStripsRepaintNothing) {
  // With 32 active channels, the view shows only channels 1 to 8.
  ed.HostSets(kChannelCount, 31);
  ed.plug->UpdateMeters();
  // Flushes the repaints from the first update, so later calls report only new ones.
  ed.g->PaintDirty();
  SetEnvelopeValue(ed.plug->mInputDetectors[9].mEnvelope, 0.5);  // channel 10: group 9-16, hidden
  ed.plug->UpdateMeters();
  EXPECT_NE(Value(9, kChCtrlInMeter), 0.0);
  EXPECT_TRUE(ed.g->PaintDirty().empty());
  SetEnvelopeValue(ed.plug->mInputDetectors[1].mEnvelope, 0.5);  // channel 2, shown
  ed.plug->UpdateMeters();
  // Exactly one rectangle is expected: a narrow one inside channel 2's strip, not the whole strip
  // or panel.
  const std::vector<iplug::IRECT> painted = ed.g->PaintDirty();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_TRUE(painted[0].Contains(97 + 23 + 8, 355 + 90));
  EXPECT_LT(painted[0].W(), 40.f);
}

// Writing the same value again leaves the control clean. NaN compares unequal to every value,
// including the stored one, so it must always mark the control dirty.
TEST_F(Meters, SetControlValueByIndexNeverTakesNaNAsEqual) {
  const int idx = ed.plug->mMainMeterIdxL;
  ed.plug->SetControlValueByIndex(idx, 0.0);
  CleanAll();
  ed.plug->SetControlValueByIndex(idx, 0.0);
  EXPECT_FALSE(ed.At(idx)->IsDirty());
  ed.plug->SetControlValueByIndex(idx, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(ed.At(idx)->IsDirty());
  ed.plug->SetControlValueByIndex(99999, 1.0);  // no such control: nothing happens
}

// In a send mode, UpdateMeters must leave every control clean. The input meter must stay at 0 even
// with the envelope at full scale.
TEST_F(Meters, SendModesLeaveEverythingAsItWas) {
  ed.plug->UpdateMeters();
  ed.HostSets(kPluginMode, kPluginModeSendCh1 + 4);
  ed.plug->ServePendingVisibility();
  SetEnvelopeValue(ed.plug->mInputDetectors[0].mEnvelope, 1.0);
  SetEnvelopeValue(ed.plug->mGainSmoothers[0], 1.0);
  CleanAll();
  ed.plug->UpdateMeters();
  EXPECT_EQ(DirtyCount(), 0);
  EXPECT_EQ(Value(0, kChCtrlInMeter), 0.0);
}

TEST_F(Meters, NormalizeRange) {
  EXPECT_EQ(Varnolt::NormalizeRange(-144, -60, 0), 0.0);
  EXPECT_EQ(Varnolt::NormalizeRange(-30, -60, 0), 0.5);
  EXPECT_EQ(Varnolt::NormalizeRange(12, -60, 0), 1.0);
  EXPECT_EQ(Varnolt::NormalizeRange(-std::numeric_limits<double>::infinity(), -60, 0), 0.0);
  EXPECT_EQ(Varnolt::NormalizeRange(2, 0, 4), 0.5);
}

// Ext. Mixer: a channel whose sender delivered keeps no overlay; other groups are not touched.
TEST_F(Meters, ExtMixerOverlaysFollowTheSenders) {
  ed.HostSets(kPluginMode, kPluginModeExtMixer);
  ed.HostSets(kChannelCount, 9);  // 10 active channels
  ed.HostSets(kGroupNumber, 1);   // channels 9 to 16
  ed.plug->ServePendingVisibility();
  // Channel 12 has an input but lies beyond the 10 active channels, so it keeps its overlay.
  // Channel 0 has an input but sits in the hidden group.
  for (int k = 0; k < 32; ++k) ed.plug->mChannels[k].mInputPresent = (k == 8 || k == 9 || k == 12 || k == 0);
  ed.plug->UpdateMeters();
  for (int k = 8; k < 16; ++k) EXPECT_EQ(Hidden(k, kChCtrlOverlay), k == 8 || k == 9) << k;  // 12 is inactive
  EXPECT_TRUE(Hidden(0, kChCtrlOverlay));  // group 1-8 is hidden as a whole and stays so
  // Once the sender of channel 9 stops delivering, its overlay must return on the next update.
  ed.plug->mChannels[9].mInputPresent = 0;
  ed.plug->UpdateMeters();
  EXPECT_FALSE(Hidden(9, kChCtrlOverlay));
}

// Int. Mixer: a channel fed by connected host inputs loses its overlay.
TEST_F(Meters, IntMixerOverlaysFollowTheConnectedInputs) {
  struct Case {
    int connectedInputs;
    int channelCount;  // parameter value: active channels - 1
    int uncovered;     // channels 0 .. uncovered - 1 show no overlay
  };
  // The expected count equals ceil(connected / 2), capped by the active channels. 5 inputs give 3.
  // 64 inputs with value 2 (3 channels) give 3. 4 inputs with value 0 (1 channel) give 1.
  const Case cases[] = {{0, 7, 0}, {1, 7, 1}, {2, 7, 1}, {4, 7, 2}, {5, 7, 3}, {16, 7, 8}, {64, 2, 3}, {4, 0, 1}};
  for (const Case& c : cases) {
    ed.plug->SetChannelConnections(c.connectedInputs, 2);
    ed.HostSets(kChannelCount, c.channelCount);
    ed.plug->UpdateMeters();
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(Hidden(k, kChCtrlOverlay), k < c.uncovered) << c.connectedInputs << " inputs, channel " << k;
  }
}

// An Ext. Mixer or sender that another instance keeps out of the exchange says so; the
// notice goes once the engine reports the instance back in, or in the other modes.
TEST_F(Meters, ExchangeNoticeFollowsTheEngineAndTheMode) {
  struct Case {
    int mode;
    int refused;
    bool mixerNotice, senderNotice;
  };
  const Case cases[] = {{kPluginModeExtMixer, 1, true, false},   {kPluginModeExtMixer, 0, false, false},
                        {kPluginModeSendCh1 + 2, 1, false, true}, {kPluginModeSendCh1 + 2, 0, false, false},
                        {kPluginModeIntMixer, 1, false, false}};
  // The notices are checked on controls of an open UI, which OnIdle updates.
  ed.plug->OnUIOpen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ed.HostSets(kPluginMode, c.mode);
    // The refusal is set directly on the engine, in place of a real report from another instance.
    ed.plug->mExchangeRefused = c.refused;
    ed.plug->OnIdle();
    EXPECT_EQ(!ed.At(ed.plug->mMixerNoticeIdx)->IsHidden(), c.mixerNotice);
    EXPECT_EQ(!ed.At(ed.plug->mSenderNoticeIdx)->IsHidden(), c.senderNotice);
  }
  // After the last case the state is unchanged, so a further OnIdle must not dirty either notice
  // or any other control.
  CleanAll();
  ed.plug->OnIdle();  // nothing changed: nothing to redraw
  EXPECT_EQ(DirtyCount(), 0);
}

}  // namespace
}  // namespace varnolt::test
