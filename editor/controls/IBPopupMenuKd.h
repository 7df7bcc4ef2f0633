#pragma once
#include "platform/graphics/IControl.h"

namespace varnolt {

// A bitmap selector of an enumerated parameter: a click opens the list of its value texts, the
// wheel (when enabled) steps through them without wrapping, and the bitmap shows the frame of
// the current choice. GUI thread.
class IBPopupMenuKd : public iplug::IControl, public iplug::IBitmapBase {
 public:
  // drawNothing: invisible; hoverButtonStyle: frame 2 while hovered, else frame 1.
  IBPopupMenuKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap, bool wheelEnabled,
                iplug::IActionFunction actionFunc, bool drawNothing, bool hoverButtonStyle);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplug::IMouseMod& mod, float d) override;
  void OnMouseOver(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void Draw(iplug::IGraphics& g) override;
  void SetDisabled(bool disable) override { IControl::SetDisabled(disable); }

 private:
  bool mWheelEnabled;
  bool mDrawNothing;
  bool mHoverButtonStyle;
  bool mHover = false;
};

}  // namespace varnolt
