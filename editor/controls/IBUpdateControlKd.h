#pragma once
#include "platform/graphics/IControl.h"

namespace varnolt {

// The small icon that asks for the version-check page. Its picture shows only whether the
// mouse is over it: it ignores values, so nothing from outside changes it. GUI thread.
class IBUpdateControlKd : public iplug::IControl, public iplug::IBitmapBase {
 public:
  // command: sent on a click; -1 for none.
  IBUpdateControlKd(float x, float y, const iplug::IBitmap& bitmap, int command);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float, float, const iplug::IMouseMod&) override {}
  void OnMouseDrag(float, float, float, float, const iplug::IMouseMod&) override {}
  void OnMouseDblClick(float, float, const iplug::IMouseMod&) override {}
  void OnMouseWheel(float, float, const iplug::IMouseMod&, float) override {}
  void OnMouseOver(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::IGraphics& g) override;
  void SetValue(double, int = 0) override {}

 private:
  int mCommand;
  bool mHover = false;
};

}  // namespace varnolt
