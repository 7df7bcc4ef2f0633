#pragma once
#include "platform/graphics/IControl.h"

namespace varnolt {

// An invisible area that sends one command when clicked. GUI thread.
class IVClickControlHiddenKd : public iplug::IControl {
 public:
  // command: sent on a click; a negative id sends nothing.
  IVClickControlHiddenKd(const iplug::IRECT& bounds, int command);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float, float, const iplug::IMouseMod&) override {}
  void Draw(iplug::IGraphics&) override {}

 private:
  int mCommand;
};

}  // namespace varnolt
