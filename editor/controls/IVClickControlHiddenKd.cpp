/*
 * An invisible rectangle that sends its command to the editor delegate when pressed.
 */
#include "editor/controls/IVClickControlHiddenKd.h"

#include "platform/graphics/IEditorDelegate.h"

namespace varnolt {

IVClickControlHiddenKd::IVClickControlHiddenKd(const iplug::IRECT& bounds, int command)
    : IControl(bounds), mCommand(command) {}

void IVClickControlHiddenKd::OnMouseDown(float, float, const iplug::IMouseMod&) {
  // Any negative id, including -1, sends nothing.
  if (mCommand >= 0 && GetDelegate()) GetDelegate()->SendCommandFromUI(mCommand);
}

}  // namespace varnolt
