/*
 * Default behaviour for editor controls and for drawing a control from a bitmap of frames.
 * SetValue keeps every value in 0 .. 1. SetValueFromDelegate, SetValueFromUserInput and
 * SetValueToDefault differ only in whether they call SetDirty(true), which sends the clamped value
 * to the delegate and runs the action function, or SetDirty(false), which only marks a redraw.
 * Parameter lookups go through the delegate that SetGraphics stores, so before attaching GetParam
 * yields null and nothing is sent. The bitmap mix-in turns the control's value into a 1-based
 * frame and draws it centred on the control's rectangle.
 */
#include "platform/graphics/IControl.h"

#include <algorithm>
#include <cmath>

#include "platform/IParam.h"
#include "platform/graphics/IEditorDelegate.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ParamText.h"

namespace iplug {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(actionFunc)) {}

IControl::~IControl() = default;

void IControl::SetGraphics(IGraphics* g, IEditorDelegate* d, int tag, const char* group) {
  mGraphics = g;
  mDelegate = d;
  mTag = tag;
  // A null group is stored as an empty string, so GetGroup always has a string to return.
  mGroup = group ? group : "";
}

void IControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  // mDisablePrompt starts true, so a right-click opens a prompt only for controls that clear it.
  if (mod.R && !mDisablePrompt) PromptUserInput();
}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
  // Only the change of state redraws, so repeated moves inside the control do not mark it dirty
  // again.
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::SetValue(double value, int valIdx) {
  // The control holds a single value, so writes to any index above 0 are dropped.
  if (valIdx > 0) return;
  // Values live in 0 .. 1; a NaN from a computation reads as 0.
  mValue = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

double IControl::GetValue(int valIdx) const { return valIdx > 0 ? 0.0 : mValue; }

void IControl::SetValueFromDelegate(double value, int valIdx) {
  // This is an exact comparison with the stored value, so an equal value costs no redraw.
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
  if (GetValue(valIdx) == value) return;
  const int paramIdx = GetParamIdx(valIdx);
  const bool gesture = paramIdx > kNoParameter && mDelegate && GetParam(valIdx);
  // The begin and end calls wrap the send in SetDirty(true), so the host sees one complete write
  // gesture. This happens only when a parameter is bound and the delegate exists.
  if (gesture) mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
  if (gesture) mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

void IControl::SetValueToDefault(int valIdx) {
  const int idx = valIdx == kNoValIdx ? 0 : valIdx;
  const IParam* p = GetParam(idx);
  if (!p) return;
  // The default is stored in plain units and is normalised before it is set.
  SetValue(p->ToNormalized(p->GetDefault()), idx);
  SetDirty(true, idx);
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx) {
  const IParam* p = GetParam(valIdx);
  if (!menu || !p || menu->GetChosenItemIdx() < 0) return;
  // The chosen item maps to min + index * step. For example, min 0, step 1 and item 2 give plain
  // value 2.
  const double plain = p->GetMin() + menu->GetChosenItemIdx() * p->GetStep();
  SetValueFromUserInput(p->ToNormalized(plain), valIdx);
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx) {
  const IParam* p = GetParam(valIdx);
  double plain = 0.0;
  // Text that does not parse leaves the value unchanged.
  if (!p || !str || !ParseParamText(*p, str, plain)) return;
  SetValueFromUserInput(p->ToNormalized(plain), valIdx);
}

void IControl::PromptUserInput(int valIdx) { PromptUserInput(mRECT, valIdx); }

void IControl::PromptUserInput(const IRECT& bounds, int valIdx) {
  if (mGraphics && GetParam(valIdx)) mGraphics->PromptUserInput(*this, bounds, valIdx);
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  // Only value index 0 or below carries a parameter, matching GetParamIdx.
  if (valIdx <= 0) mParamIdx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const {
  const int idx = GetParamIdx(valIdx);
  // Rejecting indices outside the table is left to the delegate, which returns null for them.
  return idx > kNoParameter && mDelegate ? mDelegate->GetParamForUI(idx) : nullptr;
}

IParam* IControl::GetParam(int valIdx) {
  const int idx = GetParamIdx(valIdx);
  return idx > kNoParameter && mDelegate ? mDelegate->GetParamForUI(idx) : nullptr;
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
  mDirty = true;
  if (!triggerAction) return;
  const int idx = valIdx == kNoValIdx ? 0 : valIdx;
  const int paramIdx = GetParamIdx(idx);
  // The clamp covers derived controls whose SetValue override may store values outside 0 .. 1.
  if (paramIdx > kNoParameter && mDelegate && GetParam(idx))
    mDelegate->SendParameterValueFromUI(paramIdx, std::clamp(GetValue(idx), 0.0, 1.0));
  // The action function runs even when no parameter is bound.
  if (mActionFunc) mActionFunc(this);
}

void IControl::Hide(bool hide) {
  if (mHide == hide) return;
  mHide = hide;
  // Redraw the area either way: what lies under a hidden control shows again.
  if (mHide && mGraphics) mGraphics->InvalidateRect(GetPaintRECT());
  SetDirty(false);
}

void IControl::SetDisabled(bool disable) {
  mDisabled = disable;
  mBlend.mWeight = disable ? 0.25f : 1.f;
  SetDirty(false);
}

void IControl::SetRECT(const IRECT& r) {
  // The old paint area is queued before the move; SetDirty then covers the new one.
  if (mGraphics && r != mRECT) mGraphics->InvalidateRect(GetPaintRECT());
  mRECT = r;
  SetDirty(false);
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r) {
  SetRECT(r);
  mTargetRECT = r;
}

// --- IBitmapBase

int IBitmapBase::FrameForValue(double value, int nFrames) {
  // With fewer than two frames, including zero or negative counts, the first frame is used.
  if (nFrames < 2) return 1;
  // The negated test also catches NaN, which fails every comparison.
  if (!(value >= 0.0)) value = 0.0;
  // For example, value 0.5 with N = 5 gives int(2.5) + 1 = 3, and value 1 gives int(4.5) + 1 = 5.
  const int i = static_cast<int>(std::min(value, 1e6) * (nFrames - 1) + 0.5) + 1;
  return std::clamp(i, 1, nFrames);
}

void IBitmapBase::DrawBitmapFrame(IGraphics& g, int frame) const {
  if (!mControl || !mBitmap.IsValid()) return;
  const IRECT r = mControl->GetRECT().GetCentredInside(static_cast<float>(mBitmap.FW()), static_cast<float>(mBitmap.FH()));
  g.DrawBitmap(mBitmap, r, frame, &mControl->GetBlend());
}

void IBitmapBase::DrawBitmapFrameForValue(IGraphics& g) const {
  if (!mControl) return;
  DrawBitmapFrame(g, FrameForValue(mControl->GetValue(), mBitmap.N()));
}

// The bitmap is replaced by the graphics' version for its current scale. It is called from
// OnRescale.
void IBitmapBase::ReloadBitmapForScale(IGraphics& g) { mBitmap = g.GetScaledBitmap(mBitmap); }

}  // namespace iplug
