#pragma once
#include <array>

#include "platform/graphics/IControlBases.h"

namespace varnolt {

// The corner handle that resizes the editor, drawn from a two-frame bitmap. It tells the plug-in
// about each new scale or size through commands. GUI thread.
class IBCornerResizerControlKd : public iplug::ICornerResizerControl, public iplug::IBitmapBase {
 public:
  // What a drag changes: the unscaled size unless Ctrl is held, always the size, always the scale.
  enum EResizePolicy : int { kSizeUnlessCtrl = 0, kAlwaysSize = 1, kAlwaysScale = 2 };

  // Each command pair: {sent after every rescale, sent on double-click}; -1 for none. A negative
  // policy sends no commands.
  IBCornerResizerControlKd(const iplug::IRECT& graphicsBounds, float size, const iplug::IBitmap& bitmap,
                           std::array<int, 2> sizeModeCmds, std::array<int, 2> scaleModeCmds, int resizePolicy,
                           std::array<float, 2> drawOffset);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::IMouseMod& mod) override;
  void OnRescale() override;
  void OnResize() override;
  void Draw(iplug::IGraphics& g) override;

 private:
  // Sets the graphics' resizer mode from the policy.
  void ApplyPolicy(const iplug::IMouseMod& mod);
  // Sends entry `which` of the current mode's command pair, whatever it holds.
  void SendModeCommand(int which);

  std::array<int, 2> mSizeModeCmds, mScaleModeCmds;
  int mResizePolicy;
  std::array<float, 2> mDrawOffset;
};

}  // namespace varnolt
