/*
 * Makes a bitmap button whose frame shows only whether the mouse is over it. A press sends its
 * command to the editor delegate.
 */
#include "editor/controls/IBUpdateControlKd.h"

#include "platform/graphics/IEditorDelegate.h"

namespace varnolt {

IBUpdateControlKd::IBUpdateControlKd(float x, float y, const iplug::IBitmap& bitmap, int command)
    : IControl(FrameRectAt(x, y, bitmap)), IBitmapBase(bitmap), mCommand(command) {
  AttachIControl(this);
  SetTooltip("Click to check for updates");
}

void IBUpdateControlKd::OnMouseDown(float, float, const iplug::IMouseMod&) {
  // A command of -1 means none. Without a delegate the press does nothing.
  if (mCommand != -1 && GetDelegate()) GetDelegate()->SendCommandFromUI(mCommand);
}

void IBUpdateControlKd::OnMouseOver(float x, float y, const iplug::IMouseMod& mod) {
  IControl::OnMouseOver(x, y, mod);
  mHover = true;
  // Passing false redraws the control without running its action, since hovering changes no value.
  SetDirty(false);
}

void IBUpdateControlKd::OnMouseOut() {
  IControl::OnMouseOut();
  mHover = false;
  SetDirty(false);
}

void IBUpdateControlKd::Draw(iplug::IGraphics& g) { DrawBitmapFrame(g, mHover ? 2 : 1); }

}  // namespace varnolt
