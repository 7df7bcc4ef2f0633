/*
 * Switch and knob controls turn mouse events into a new value and send it with SetDirty(true).
 * Gesture bracketing for the host is done by the graphics' event dispatch around these handlers.
 * The bitmap forms register themselves with the IBitmapBase mix-in in their constructors and
 * reload their bitmap on every rescale. The corner resizer starts the graphics' drag-resize and
 * moves back to the bottom-right corner on every resize.
 */
#include "platform/graphics/IControlBases.h"

#include <algorithm>

#include "platform/graphics/IGraphics.h"

namespace iplug {

// --- ISwitchControlBase

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction actionFunc, int nStates)
    : IControl(bounds, paramIdx, std::move(actionFunc)), mNumStates(nStates) {}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&) {
  // Example with 3 states: 0.5 + 0.5 = 1.0 is kept, and the next click gives 1.5, which wraps to
  // 0. The 1.001 margin keeps a sum such as 3 × (1/3) that rounds just above 1 from wrapping
  // early.
  double v = GetValue() + (mNumStates < 2 ? 1.0 : 1.0 / (mNumStates - 1));
  if (v > 1.001) v = 0.0;
  mMouseDown = true;
  SetValue(v);
  SetDirty(true);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&) {
  mMouseDown = false;
  SetDirty(false);
}

// --- IKnobControlBase

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&) {
  mMouseDown = true;
  // The drag starts from the current value and accumulates into mMouseDragValue.
  mMouseDragValue = GetValue();
  // The cursor is hidden and locked for the drag; OnMouseUp shows it again.
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(true, true);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) {
  mMouseDown = false;
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false, true);
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
  // Ctrl multiplies the gearing by 10, so the same mouse movement moves the value ten times less.
  const double gearing = mod.C ? mGearing * 10.0 : mGearing;
  const IRECT b = GetKnobDragBounds();
  double v = mMouseDragValue;
  switch (mDirection) {
    // (b.T - b.B) is minus the height, so an upward drag (negative dY) raises the value. For
    // example, height 100, gearing 4 and dY -40 give (-40) / (-100) / 4 = +0.1.
    case kVertical: v += dY / (b.T - b.B) / gearing; break;
    case kVerticalInverted: v -= dY / (b.T - b.B) / gearing; break;
    default: v += dX / (b.R - b.L) / gearing; break;
  }
  // The running value is clamped, so after overshooting an end a reverse drag responds at once.
  mMouseDragValue = std::clamp(v, 0.0, 1.0);
  SetValue(mMouseDragValue);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
  // Each wheel step adds 0.01, or 0.001 with Ctrl; SetValue clamps the result to 0 .. 1.
  SetValue(GetValue() + (mod.C ? 0.001 : 0.01) * d);
  SetDirty(true);
}

// --- Bitmap forms

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(FrameRectAt(x, y, bitmap), paramIdx, nullptr, bitmap.N()), IBitmapBase(bitmap) {
  // The registration happens in the body, once both bases are constructed, so the mix-in draws
  // with this control's rectangle, value and blend.
  AttachIControl(this);
}

IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(bounds, paramIdx, nullptr, bitmap.N()), IBitmapBase(bitmap) {
  AttachIControl(this);
}

void IBSwitchControl::OnRescale() {
  if (mGraphics) ReloadBitmapForScale(*mGraphics);
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(FrameRectAt(x, y, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap) {
  AttachIControl(this);
}

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(bounds, paramIdx, direction, gearing), IBitmapBase(bitmap) {
  AttachIControl(this);
}

void IBKnobControl::OnRescale() {
  if (mGraphics) ReloadBitmapForScale(*mGraphics);
}

// --- ICornerResizerControl

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(graphicsBounds.GetFromBRHC(size, size).GetPadded(-1.f)), mSize(size), mColor(color),
      mMouseOverColor(mouseOverColor), mDragColor(dragColor) {}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&) {
  // From here the graphics routes drags to its drag-resize until the mouse is released.
  if (mGraphics) mGraphics->StartDragResize();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&) {
  if (!mGraphics) return;
  IGraphics& g = *mGraphics;
  // In Scale mode the size is kept and the scale goes back to 1. Otherwise the initial size
  // returns at the current scale.
  if (g.GetResizerMode() == EUIResizerMode::Scale)
    g.Resize(g.Width(), g.Height(), 1.f);
  else
    g.Resize(g.InitialWidth(), g.InitialHeight(), g.GetDrawScale());
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  // The cursor shape is set before the base marks the hover state and redraws.
  if (mGraphics) mGraphics->SetMouseCursor(ECursor::SizeNWSE);
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut() {
  if (mGraphics) mGraphics->SetMouseCursor(ECursor::Arrow);
  IControl::OnMouseOut();
}

void ICornerResizerControl::OnResize() {
  // The control is re-anchored to the new bounds without the one-pixel shrink the constructor
  // applies.
  if (mGraphics) SetTargetAndDrawRECTs(mGraphics->GetBounds().GetFromBRHC(mSize, mSize));
}

void ICornerResizerControl::Draw(IGraphics& g) {
  const bool dragging = g.GetResizingInProcess();
  const IColor& c = dragging ? mDragColor : (mMouseIsOver ? mMouseOverColor : mColor);
  const IRECT& r = mRECT;
  // For a width of 20 the offsets are 5, 10 and 15. Each line runs from (R - d, B - 1) to (R - 1,
  // B - d), giving three parallel diagonals.
  for (int i = 1; i <= 3; ++i) {
    const float d = r.W() * 0.25f * static_cast<float>(i);
    g.DrawLine(c, r.R - d, r.B - 1.f, r.R - 1.f, r.B - d, &mBlend, 1.f);
  }
}

}  // namespace iplug
