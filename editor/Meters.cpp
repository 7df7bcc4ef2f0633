// Meters and channel indicators: what the engine measured, shown by the display controls.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Varnolt.h"
#include "editor/LayoutTable.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

namespace {

constexpr double kMeterFloorDb = -60.0;
constexpr double kMeterTopDb = 0.0;

// The meter position of a follower: its level in dB between -60 and 0 as 0 ... 1.
double MeterPosition(const EnvelopeFollower& f) {
  const double db = LoadRelaxed(f.mDbFactor) * std::log(EnvelopeValue(f));  // 0 gives -inf, the bottom
  return Varnolt::NormalizeRange(db, kMeterFloorDb, kMeterTopDb);
}

bool IsSendMode(int mode) { return mode >= kPluginModeSendCh1 && mode <= kPluginModeSendCh32; }

}  // namespace

double Varnolt::NormalizeRange(double value, double lo, double hi) {
  const double v = value < lo ? lo : value > hi ? hi : value;
  return (v - lo) / (hi - lo);
}

void Varnolt::SetControlValueByIndex(int controlIndex, double value) {
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  iplug::IControl* c = ui->GetControl(controlIndex);
  if (!c || c->GetValue() == value) return;  // NaN never compares equal, so it is always set
  c->SetValue(value);
  c->SetDirty(true);
}

// Which channels of the displayed group have no input: their overlays stay shown.
bool Varnolt::ChannelHasInput(int k, int active) const {
  if (mPluginMode == kPluginModeExtMixer) return mChannels[k].mInputPresent != 0;
  // Int. Mixer: channel k is fed from host inputs 2k and 2k + 1, which are connected from
  // the first one on; a channel whose left input is connected receives audio.
  const int connected = std::min(NInChansConnected(), 2 * active);
  return 2 * k < connected;
}

void Varnolt::UpdateExchangeNotice() {
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  const int mode = mPluginMode;
  const bool refused = mExchangeRefused != 0;
  const std::pair<int, bool> notices[] = {{mMixerNoticeIdx, refused && mode == kPluginModeExtMixer},
                                          {mSenderNoticeIdx, refused && IsSendMode(mode)}};
  for (const auto& [idx, show] : notices) {
    iplug::IControl* c = ui->GetControl(idx);
    if (!c || c->IsHidden() == !show) continue;
    c->Hide(!show);
    c->SetDirty(false);
  }
}

// GUI thread, from OnIdle while the editor is open.
void Varnolt::UpdateMeters() {
  const int mode = mPluginMode;
  if (IsSendMode(mode)) return;
  const int n = std::min(int(mChannelCount) + 1, kNumChannels);
  const double gateMark = NormalizeRange(mNoiseGateDb, kMeterFloorDb, kMeterTopDb);
  const double outMark = NormalizeRange(-144.0, kMeterFloorDb, kMeterTopDb);

  for (int k = 0; k < kNumChannels; ++k) {
    const int* ctrl = mChannels[k].mChannelCtrls;
    const bool active = k < n;
    SetControlValueByIndex(ctrl[kChCtrlInMeter], active ? MeterPosition(mInputDetectors[k].mEnvelope) : 0.0);
    SetControlValueByIndex(ctrl[kChCtrlInPeak], active ? MeterPosition(mInputDetectors[k].mPeakHold) : 0.0);
    SetControlValueByIndex(ctrl[kChCtrlGateMark], active ? gateMark : 0.0);
    SetControlValueByIndex(ctrl[kChCtrlOutMeter], active ? MeterPosition(mOutputDetectors[k].mEnvelope) : 0.0);
    SetControlValueByIndex(ctrl[kChCtrlOutPeak], active ? MeterPosition(mOutputDetectors[k].mPeakHold) : 0.0);
    SetControlValueByIndex(ctrl[kChCtrlOutMark], active ? outMark : 0.0);
  }

  SetControlValueByIndex(mMainMeterIdxL, MeterPosition(mMainDetectorL.mEnvelope));
  SetControlValueByIndex(mMainPeakIdxL, MeterPosition(mMainDetectorL.mPeakHold));
  SetControlValueByIndex(mMainMeterIdxR, MeterPosition(mMainDetectorR.mEnvelope));
  SetControlValueByIndex(mMainPeakIdxR, MeterPosition(mMainDetectorR.mPeakHold));

  for (int k = 0; k < kNumChannels; ++k)
    SetControlValueByIndex(mChannels[k].mChannelCtrls[kChCtrlPrioLed], k < n ? EnvelopeValue(mGainSmoothers[k]) : 0.0);

  const int group = mGroupNumber;
  if (group < 0 || group > 3) return;
  iplug::IGraphics* ui = GetUI();
  for (int k = 8 * group; k < 8 * group + 8; ++k) {
    iplug::IControl* overlay = ui->GetControl(mChannels[k].mChannelCtrls[kChCtrlOverlay]);
    if (!overlay) continue;
    const bool hide = (mode == kPluginModeIntMixer || mode == kPluginModeExtMixer) && k < n && ChannelHasInput(k, n);
    overlay->Hide(hide);
  }
}

}  // namespace varnolt
