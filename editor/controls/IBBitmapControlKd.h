#pragma once
#include "platform/graphics/IControl.h"

namespace varnolt {

// A picture whose frame follows its value, set from outside (backgrounds, meters, LEDs, overlays).
// It takes every mouse event over its rectangle and does nothing with it, so a shown overlay
// keeps clicks away from the controls under it. GUI thread.
class IBBitmapControlKd : public iplug::IControl, public iplug::IBitmapBase {
 public:
  IBBitmapControlKd(float x, float y, const iplug::IBitmap& bitmap);

  void OnMouseDown(float, float, const iplug::IMouseMod&) override {}
  void OnMouseUp(float, float, const iplug::IMouseMod&) override {}
  void OnMouseDrag(float, float, float, float, const iplug::IMouseMod&) override {}
  void OnMouseDblClick(float, float, const iplug::IMouseMod&) override {}
  void OnMouseWheel(float, float, const iplug::IMouseMod&, float) override {}
  void Draw(iplug::IGraphics& g) override { DrawBitmapFrameForValue(g); }
};

}  // namespace varnolt
