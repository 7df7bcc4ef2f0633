/*
 * A bitmap knob that also shows its parameter's value. The value box comes from GetValueTextRect,
 * which Draw, GetPaintRECT and the double-click prompt all share, so the text, its repaint area
 * and the typed entry sit in the same place. A drag starts from the value taken at mouse-down and
 * builds on mMouseDragValue between calls. The wheel either adds a fixed fraction or, for a
 * stepped parameter, moves one step. OnMouseDblClick stores the mouse-over index, and
 * SetValueFromUserInput uses it later.
 */
#include "editor/controls/IBKnobMultiControlKd.h"

#include <algorithm>
#include <cmath>

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

using iplug::EAlign;
using iplug::IRECT;

IBKnobMultiControlKd::IBKnobMultiControlKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap,
                                           const iplug::IText& valueStyle, const iplug::IColor& valueBackground,
                                           int widthDigits, iplug::EDirection direction, double gearing,
                                           bool disablePrompt, bool showValueOnHover, bool showLabel,
                                           int valueVAlign, bool alwaysShowValue, bool fillValueBackground,
                                           float rightAlignOffset)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing),
      mShowLabel(showLabel),
      mShowValueOnHover(showValueOnHover),
      mAlwaysShowValue(alwaysShowValue),
      mFillValueBackground(fillValueBackground),
      mValueBackground(valueBackground),
      mValueVAlign(valueVAlign),
      mWidthTemplate(static_cast<size_t>(std::max(widthDigits, 0)), '0'),
      mRightAlignOffset(rightAlignOffset) {
  mText = valueStyle;
  mDisablePrompt = disablePrompt;
  mHideCursorOnDrag = true;
  // The typed entry is limited to the same number of characters the value box is sized for.
  SetTextEntryLength(widthDigits);
}

// Measures the zero template in the value style; without a UI the width is 0. The box is centred
// on the knob's horizontal middle. An unknown alignment keeps the measured top and bottom.
IRECT IBKnobMultiControlKd::GetValueTextRect() const {
  IRECT measured = mRECT;
  float w = 0.f;
  if (const iplug::IGraphics* ui = GetUI()) w = ui->MeasureText(mText, mWidthTemplate.c_str(), measured);
  const float h = measured.H();
  // For example, with a knob middle of 50 and a measured width of 30, the box runs from 35 to 65.
  IRECT box(mRECT.MW() - 0.5f * w, measured.T, mRECT.MW() + 0.5f * w, measured.B);
  switch (mValueVAlign) {
    case kValueTop: box.T = mRECT.T; box.B = mRECT.T + h; break;
    case kValueMiddle: box.T = mRECT.MH() - 0.5f * h; box.B = box.T + h; break;
    case kValueBottom: box.B = mRECT.B; box.T = mRECT.B - h; break;
    default: break;
  }
  return box;
}

IRECT IBKnobMultiControlKd::GetPaintRECT() const {
  const iplug::IGraphics* ui = GetUI();
  if (!ui || !GetParam()) return mRECT;
  // Asked for every control in every repainted area: measured once per scale and place.
  if (mPaintScale != ui->GetDrawScale() || mPaintFor != mRECT) {
    mPaintScale = ui->GetDrawScale();
    mPaintFor = mRECT;
    // One pixel of padding keeps the edges of the text inside the repainted area.
    mPaintRECT = mRECT.Union(GetValueTextRect()).GetPadded(1.f);
  }
  return mPaintRECT;
}

void IBKnobMultiControlKd::Draw(iplug::IGraphics& g) {
  DrawBitmapFrameForValue(g);
  const iplug::IParam* p = GetParam();
  if (!((mHover && mShowValueOnHover) || mAlwaysShowValue) || !p) return;

  std::string text = p->GetDisplay();
  if (mShowLabel && !p->GetLabel().empty()) text += " " + p->GetLabel();
  iplug::IText style = mText;
  // A disabled knob draws its text at half the alpha.
  if (IsDisabled()) style.mFGColor.A /= 2;
  IRECT box = GetValueTextRect();
  if (mFillValueBackground) g.FillRect(mValueBackground, box);
  // The offset is added after the fill, so it widens only the text area and not the background.
  if (style.mAlign == EAlign::Far) box.R += mRightAlignOffset;
  g.DrawText(style, text.c_str(), box);
}

void IBKnobMultiControlKd::OnMouseDown(float, float, const iplug::IMouseMod& mod) {
  mMouseDown = true;
  // A drag starts from the current value, because OnMouseDrag adds each move to this value.
  mMouseDragValue = GetValue();
  if (iplug::IGraphics* ui = GetUI()) ui->HideMouseCursor(true, true);
  if (mod.A) SetValueToDefault(0);
}

void IBKnobMultiControlKd::OnMouseUp(float, float, const iplug::IMouseMod&) {
  mMouseDown = false;
  if (iplug::IGraphics* ui = GetUI()) ui->HideMouseCursor(false, true);
}

void IBKnobMultiControlKd::OnMouseDrag(float, float, float dX, float dY, const iplug::IMouseMod& mod) {
  if (mod.A) return;
  // With Ctrl the gearing is ten times larger, which makes the drag ten times finer.
  const double gearing = mod.C ? mGearing * 10.0 : mGearing;
  const IRECT b = GetKnobDragBounds();
  double v = mMouseDragValue;
  switch (mDirection) {
    // b.T - b.B is minus the height, so moving up raises the value. For example, with a height of
    // 100, dY = -10 and gearing 1, v rises by 0.1.
    case iplug::kVertical: v += dY / (b.T - b.B) / gearing; break;
    case iplug::kVerticalInverted: v -= dY / (b.T - b.B) / gearing; break;
    default: v += dX / (b.R - b.L) / gearing; break;
  }
  v = std::clamp(v, 0.0, 1.0);
  // The clamped value is stored before the step cut. If it were stored after, small moves would be
  // cut away on each call and could never add up to the next step.
  mMouseDragValue = v;

  // A stepped parameter gets the real value cut to a multiple of its step; the drag keeps the raw value.
  if (const iplug::IParam* p = GetParam()) {
    const double lo = p->GetMin(), range = p->GetMax() - p->GetMin(), s = p->GetStep();
    if (p->GetStepped() && s > 0.0 && range > 0.0) {
      const double x = lo + v * range;
      // The real value is cut down to a multiple of the step. For example, with lo 0, range 10,
      // step 0.5 and v 0.37: x is 3.7, fmod gives 0.2, x becomes 3.5 and v becomes 0.35.
      v = (x - std::fmod(x, s) - lo) / range;
    }
  }
  SetValue(v);
  SetDirty(true);
}

void IBKnobMultiControlKd::OnMouseWheel(float, float, const iplug::IMouseMod& mod, float d) {
  const iplug::IParam* p = GetParam();
  double v;
  if (mUnitStepMode && p) {
    const double unit = mod.S ? 0.1 : (mod.C ? 3.0 : 1.0);
    // The current value is rounded to the unit, then one unit is added in the direction of the
    // notch. For example, 4.3 with unit 1 and d > 0 gives 5.
    const double x = std::round(p->Value() / unit) * unit + (d > 0 ? unit : -unit);
    v = p->ToNormalized(x);
  } else {
    // By default a notch adds 1 % of the range, or 10 % with Ctrl.
    v = GetValue() + d * (mod.C ? 0.1 : 0.01);
    if (p) {
      const double lo = p->GetMin(), range = p->GetMax() - p->GetMin(), s = p->GetStep();
      // A stepped parameter ignores the size of d and Ctrl, and moves exactly one step in the
      // direction of the notch.
      if (p->GetStepped() && s > 0.0 && range > 0.0 && d != 0.f) {
        double x = lo + GetValue() * range + (d > 0 ? s : -s);
        x = std::clamp(x, lo, p->GetMax());
        // k equals 1/s, so the next line rounds x to the nearest multiple of the step. For
        // example, s 0.5 gives k 2, and x 4.2 becomes 4.0.
        const double k = std::pow(10.0, std::log10(1.0 / s));
        x = std::round(x * k) / k;
        v = (x - lo) / range;
      }
    }
  }
  SetValue(v);
  SetDirty(true);
}

void IBKnobMultiControlKd::OnMouseDblClick(float, float, const iplug::IMouseMod&) {
  iplug::IGraphics* ui = GetUI();
  if (mDisablePrompt || !ui) return;
  // Stored so that SetValueFromUserInput can run with the index that was current at the
  // double-click.
  mKeptMouseOverIdx = ui->GetMouseOverIdx();
  IRECT box = GetValueTextRect();
  if (mText.mAlign == EAlign::Far) box.R += mRightAlignOffset;
  ui->PromptUserInput(*this, box, 0);
}

void IBKnobMultiControlKd::SetValueFromUserInput(double value, int valIdx) {
  iplug::IGraphics* ui = GetUI();
  const int previous = ui ? ui->GetMouseOverIdx() : -1;
  // The base call runs with the mouse-over index stored at the double-click, and the index current
  // now is put back afterwards.
  if (ui) ui->SetMouseOverIdx(mKeptMouseOverIdx);
  IBKnobControl::SetValueFromUserInput(value, valIdx);
  if (ui) ui->SetMouseOverIdx(previous);
}

void IBKnobMultiControlKd::OnMouseOver(float x, float y, const iplug::IMouseMod& mod) {
  IBKnobControl::OnMouseOver(x, y, mod);
  mHover = true;
  // Hovering only changes whether the value is shown, so the knob is repainted without triggering
  // its action.
  SetDirty(false);
}

void IBKnobMultiControlKd::OnMouseOut() {
  IBKnobControl::OnMouseOut();
  mHover = false;
  SetDirty(false);
}

}  // namespace varnolt
