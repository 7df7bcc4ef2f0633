#pragma once
#include "platform/graphics/IControl.h"

namespace varnolt {

// Keeps a parameter without a visible control in step with the editor: bound to it, drawn
// nowhere, never under the mouse (its rectangle is empty). GUI thread.
class IVParameterControlHiddenKd : public iplug::IControl {
 public:
  explicit IVParameterControlHiddenKd(int paramIdx) : IControl(iplug::IRECT(), paramIdx) {}

  void Draw(iplug::IGraphics&) override {}
};

}  // namespace varnolt
