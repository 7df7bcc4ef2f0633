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
    for (int p = kFirstGlobalParam; p <= kLastGlobalParam; ++p) g->HideControl(p, send);
    for (int idx : {mMainMeterIdxL, mMainPeakIdxL, mMainMeterIdxR, mMainPeakIdxR}) HideIdx(*g, idx, true);
    for (int p = kFirstChannelParam; p <= kLastChannelParam; ++p) g->HideControl(p, true);
    for (const ChannelRecord& ch : mChannels)
      for (int idx : ch.mChannelCtrls) HideIdx(*g, idx, true);
    if (mixer) {
      g->DisableControl(kPreDelay_mode, mReverseMixing > 0);
      ShowChannelGroup(false);
    }
  }

  static constexpr double kGroupFrames[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
  const int group = mGroupNumber;
  if (group >= 0 && group <= 3) SetControlValueByIndex(mGroupOverlayIdx, kGroupFrames[group]);
}

// GUI thread: shows (hide false) or hides the strips of the selected group and the main meters.
void Varnolt::ShowChannelGroup(bool hide) {
  IGraphics* g = GetUI();
  const int group = mGroupNumber;
  if (!g || group < 0 || group > 3) return;
  const int firstParam = kChannelParamBase + kChannelParamStride * 8 * group;
  for (int p = firstParam; p < firstParam + kChannelParamStride * 8; ++p) g->HideControl(p, hide);
  for (int k = 8 * group; k < 8 * group + 8; ++k)
    for (int idx : mChannels[k].mChannelCtrls) HideIdx(*g, idx, hide);
  for (int idx : {mMainMeterIdxL, mMainPeakIdxL, mMainMeterIdxR, mMainPeakIdxR}) HideIdx(*g, idx, hide);
}

}  // namespace varnolt
