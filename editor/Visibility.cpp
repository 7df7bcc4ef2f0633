// Which controls the editor shows for the plug-in mode, the channel group and Reverse Mixing.
#include <thread>

#include "core/Varnolt.h"
#include "editor/LayoutTable.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

using iplug::IGraphics;

namespace {

constexpr int kFirstGlobalParam = kChannelCount;       // 3
constexpr int kLastGlobalParam = kMultiChannelOutput;  // 16
constexpr int kFirstChannelParam = kChannelParamBase;  // 17
constexpr int kLastChannelParam = kWeight31;           // 272

void HideIdx(IGraphics& g, int idx, bool hide) {
  if (iplug::IControl* c = g.GetControl(idx)) c->Hide(hide);
}

}  // namespace

// Any thread. The controls belong to the GUI thread, which draws them: a call from a host or
// audio thread only leaves a request that the next idle tick carries out.
void Varnolt::UpdateGUIVisibility() {
  if (std::this_thread::get_id() != mEditorThread.load(std::memory_order_acquire)) {
    mVisibilityPending = true;
    return;
  }
  ApplyGUIVisibility();
}

// GUI thread, from OnIdle.
void Varnolt::ServePendingVisibility() {
  if (mVisibilityPending.TestAndClear()) ApplyGUIVisibility();
}

// Each control is set once, to its final state: hiding a strip on screen and showing it again
// would repaint it (and half the window with it) although its picture stays the same.
void Varnolt::ApplyGUIVisibility() {
  IGraphics* g = GetUI();
  if (!g || !mLayoutDone || g->NControls() < 1) return;
  g->EnableTooltips(mTooltips > 0);

  const int mode = mPluginMode;
  const bool mixer = mode == kPluginModeIntMixer || mode == kPluginModeExtMixer;
  const bool send = mode >= kPluginModeSendCh1 && mode <= kPluginModeSendCh32;
  if (mixer || send) {
    HideIdx(*g, mBackgroundIdx, send);
    HideIdx(*g, mSendBackgroundIdx, mixer);
    HideIdx(*g, mPresetMenuIdx, send);
    HideIdx(*g, mGroupOverlayIdx, send);
    // The strips of the selected group show in the mixer modes; with no valid group none does.
    const int group = mGroupNumber;
    const int shownGroup = mixer && group >= 0 && group <= 3 ? group : -1;
    const bool reverse = mReverseMixing > 0;
    g->ForAllControls([&](iplug::IControl& c) {
      const int p = c.GetParamIdx();
      if (p >= kFirstGlobalParam && p <= kLastGlobalParam) {
        c.Hide(send);
        // Reverse Mixing makes the PreDelay selector ineffective.
        if (mixer && p == kPreDelay_mode && c.IsDisabled() != reverse) c.SetDisabled(reverse);
      } else if (p >= kFirstChannelParam && p <= kLastChannelParam) {
        c.Hide((p - kChannelParamBase) / (kChannelParamStride * 8) != shownGroup);
      }
    });
    for (int k = 0; k < kNumChannels; ++k) {
      const int* ctrls = mChannels[k].mChannelCtrls;
      const bool show = k / 8 == shownGroup;
      iplug::IControl* meter = g->GetControl(ctrls[kChCtrlInMeter]);
      // A strip that appears starts with its overlay shown; on a strip that stays, the overlay
      // is the meters' to show or hide.
      const bool stays = show && meter && !meter->IsHidden();
      for (int c = 0; c < kNumChannelCtrls; ++c)
        if (!(stays && c == kChCtrlOverlay)) HideIdx(*g, ctrls[c], !show);
    }
    for (int idx : {mMainMeterIdxL, mMainPeakIdxL, mMainMeterIdxR, mMainPeakIdxR}) HideIdx(*g, idx, shownGroup < 0);
  }

  static constexpr double kGroupFrames[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
  const int group = mGroupNumber;
  if (group >= 0 && group <= 3) SetControlValueByIndex(mGroupOverlayIdx, kGroupFrames[group]);
}

}  // namespace varnolt
