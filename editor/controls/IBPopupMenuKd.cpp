/*
 * A bitmap selector for an enumerated parameter. A click opens the host's prompt listing the
 * parameter's values. The wheel moves the normalised value one entry at a time, and Draw picks a
 * bitmap frame from the value or from the hover state.
 */
#include "editor/controls/IBPopupMenuKd.h"

#include <algorithm>

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

IBPopupMenuKd::IBPopupMenuKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap, bool wheelEnabled,
                             iplug::IActionFunction actionFunc, bool drawNothing, bool hoverButtonStyle)
    : IControl(FrameRectAt(x, y, bitmap), paramIdx, std::move(actionFunc)),
      IBitmapBase(bitmap),
      mWheelEnabled(wheelEnabled),
      mDrawNothing(drawNothing),
      mHoverButtonStyle(hoverButtonStyle) {
  AttachIControl(this);
  mDisablePrompt = false;
  // A quick second click is taken as a new single click, so it opens the list again.
  mDblAsSingleClick = true;
}

void IBPopupMenuKd::OnMouseDown(float, float, const iplug::IMouseMod&) { PromptUserInput(0); }

void IBPopupMenuKd::OnMouseWheel(float, float, const iplug::IMouseMod&, float d) {
  const iplug::IParam* p = GetParam();
  if (!mWheelEnabled || !p) return;
  // A notch away from the user selects the previous entry; the ends do not wrap.
  const int index = static_cast<int>(p->Value()) - static_cast<int>(d);
  const double range = p->GetMax() - p->GetMin();
  const double v = range > 0.0 ? std::clamp(index / range, 0.0, 1.0) : 0.0;
  SetValue(v);
  SetDirty(true);
}

void IBPopupMenuKd::OnMouseOver(float x, float y, const iplug::IMouseMod& mod) {
  IControl::OnMouseOver(x, y, mod);
  mHover = true;
  SetDirty(false);
}

void IBPopupMenuKd::OnMouseOut() {
  IControl::OnMouseOut();
  mHover = false;
  SetDirty(false);
}

void IBPopupMenuKd::OnRescale() {
  // After a rescale the bitmap is loaded again for the new draw scale.
  if (iplug::IGraphics* ui = GetUI()) ReloadBitmapForScale(*ui);
}

void IBPopupMenuKd::Draw(iplug::IGraphics& g) {
  if (mDrawNothing) return;
  if (mHoverButtonStyle) DrawBitmapFrame(g, mHover ? 2 : 1);
  else DrawBitmapFrameForValue(g);
}

}  // namespace varnolt
