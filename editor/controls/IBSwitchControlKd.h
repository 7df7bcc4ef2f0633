#pragma once
#include "platform/graphics/IControlBases.h"

namespace varnolt {

// A bitmap switch bound to a parameter: each click steps to the next frame's value and wraps
// (two frames toggle 0 <-> 1, three step 0, 0.5, 1, 0). GUI thread.
class IBSwitchControlKd : public iplug::IBSwitchControl {
 public:
  // draw: show the frame of the value (false: the switch works but draws nothing).
  IBSwitchControlKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap, bool draw);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::IMouseMod& mod) override;
  void Draw(iplug::IGraphics& g) override;

 private:
  bool mDraw;
};

}  // namespace varnolt
