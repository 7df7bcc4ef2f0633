#pragma once
#include <string>

#include "platform/graphics/IControlBases.h"

namespace varnolt {

// A bitmap knob that shows its parameter's value in a box while the mouse is over it, takes a
// typed value on double-click, resets to the default on Alt-click, and turns by drag (Ctrl:
// ten times finer) and wheel (1 % a notch, Ctrl: 10 %). GUI thread.
class IBKnobMultiControlKd : public iplug::IBKnobControl {
 public:
  // Vertical place of the value box in the knob.
  enum EValueVAlign : int { kValueTop = 0, kValueMiddle = 1, kValueBottom = 2 };

  // widthDigits: the value box is as wide as that many zero digits in valueStyle, and the
  // typed entry as long. rightAlignOffset widens a right-aligned value text to the right.
  IBKnobMultiControlKd(float x, float y, int paramIdx, const iplug::IBitmap& bitmap, const iplug::IText& valueStyle,
                       const iplug::IColor& valueBackground, int widthDigits, iplug::EDirection direction,
                       double gearing, bool disablePrompt, bool showValueOnHover, bool showLabel, int valueVAlign,
                       bool alwaysShowValue, bool fillValueBackground, float rightAlignOffset);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplug::IMouseMod& mod, float d) override;
  void OnMouseOver(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::IGraphics& g) override;
  void SetValueFromUserInput(double value, int valIdx = 0) override;

  // The value box (unscaled): the width template's measured size, placed by the vertical alignment.
  iplug::IRECT GetValueTextRect() const;
  // The knob and its value box, which is wider than the knob.
  iplug::IRECT GetPaintRECT() const override;

 private:
  bool mShowLabel;
  bool mHover = false;
  bool mShowValueOnHover;
  bool mAlwaysShowValue;
  bool mFillValueBackground;
  iplug::IColor mValueBackground;
  int mValueVAlign;
  std::string mWidthTemplate;
  bool mUnitStepMode = false;  // wheel steps in parameter units; nothing switches it on
  int mKeptMouseOverIdx = -1;
  float mRightAlignOffset;
  mutable float mPaintScale = 0.f;
  mutable iplug::IRECT mPaintFor, mPaintRECT;
};

}  // namespace varnolt
