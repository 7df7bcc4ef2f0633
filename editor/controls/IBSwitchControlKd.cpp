/*
 * A bitmap on/off switch that passes its mouse handling straight to the base class. When mDraw is
 * false it draws nothing, but it still responds to the mouse.
 */
#include "editor/controls/IBSwitchControlKd.h"

namespace varnolt {

IBSwitchControlKd::IBSwitchControlKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap, bool draw)
    : IBSwitchControl(x, y, bitmap, paramIdx), mDraw(draw) {}

void IBSwitchControlKd::OnMouseDown(float x, float y, const iplug::IMouseMod& mod) {
  IBSwitchControl::OnMouseDown(x, y, mod);
}

void IBSwitchControlKd::OnMouseUp(float x, float y, const iplug::IMouseMod& mod) {
  IBSwitchControl::OnMouseUp(x, y, mod);
}

void IBSwitchControlKd::Draw(iplug::IGraphics& g) {
  // The bitmap frame follows the parameter value. When mDraw is false the control is invisible.
  if (mDraw) DrawBitmapFrameForValue(g);
}

}  // namespace varnolt
