#pragma once
#include "platform/Relaxed.h"

namespace varnolt {

// Positions in ChannelRecord::mChannelCtrls: the editor's display controls of one channel.
enum EChannelCtrl : int {
  kChCtrlOverlay = 0,
  kChCtrlInMeter,
  kChCtrlInPeak,
  kChCtrlGateMark,
  kChCtrlOutMeter,
  kChCtrlOutPeak,
  kChCtrlOutMark,
  kChCtrlPrioLed,
  kNumChannelCtrls
};

// One mixer channel: mirrors of its eight parameters, whether a sender feeds it, and the
// indices of its editor controls. Written by the change dispatch (the engine's input flag:
// by the audio thread), read by the audio thread, so every shared field is tear-free.
struct ChannelRecord {
  iplug::Relaxed<int> mInputPresent{0};
  iplug::Relaxed<int> mMono{0};
  iplug::Relaxed<double> mPreGainDb{0.0};
  iplug::Relaxed<int> mBypass{0};
  iplug::Relaxed<int> mModMode{0};
  iplug::Relaxed<double> mWeightDb{0.0};
  iplug::Relaxed<int> mMute{0};
  iplug::Relaxed<int> mSolo{0};
  iplug::Relaxed<double> mPanPct{0.0};
  int mChannelCtrls[kNumChannelCtrls] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace varnolt
