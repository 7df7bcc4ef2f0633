#pragma once
// The control bases the plug-in's own controls build on: switch, knob, their bitmap forms and
// the corner resizer. GUI thread only.
#include "platform/graphics/IControl.h"

namespace iplug {

// A control that steps through nStates values on each click: 0, 1/(n-1), ..., 1, then 0.
class ISwitchControlBase : public IControl {
 public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr,
                     int nStates = 2);
  // Steps the value by 1 / (N - 1) (by 1 for N < 2); past 1.001 it wraps to 0; sends it.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Clears the pressed state and redraws.
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  int GetNumStates() const { return mNumStates; }
  bool GetMouseDown() const { return mMouseDown; }

 protected:
  int mNumStates;
  bool mMouseDown = false;
};

// A control whose value follows a mouse drag, geared (gearing 4: four control lengths sweep
// the range; Ctrl makes it ten times finer).
class IKnobControlBase : public IControl {
 public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = kVertical,
                   double gearing = 4.0);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  // One step is 1 % of the range, 0.1 % with Ctrl.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  // The rectangle whose height (width when horizontal) one gearing unit of drag covers.
  virtual IRECT GetKnobDragBounds() const { return mRECT; }

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  void SetGearing(double gearing) { mGearing = gearing; }
  bool GetMouseDown() const { return mMouseDown; }

 protected:
  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;  // running unsnapped value of a drag
  bool mHideCursorOnDrag = true;
};

// A bitmap switch: one frame per state, the frame of the value.
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase {
 public:
  // At (x, y), frame-sized; as many states as the bitmap has frames.
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);
  void Draw(IGraphics& g) override { DrawBitmapFrameForValue(g); }
  void OnRescale() override;
};

// A bitmap knob: one frame per position.
class IBKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = kVertical, double gearing = 4.0);
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = kVertical, double gearing = 4.0);
  void Draw(IGraphics& g) override { DrawBitmapFrameForValue(g); }
  void OnRescale() override;
};

// The handle in the bottom-right corner that resizes the editor by a drag. Installed with
// IGraphics::AttachCornerResizer; not part of the control list; drawn above every control.
class ICornerResizerControl : public IControl {
 public:
  // The size x size square in the bottom-right corner of graphicsBounds, shrunk by one pixel
  // on every side.
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = IColor(10, 0, 0, 0),
                        const IColor& mouseOverColor = IColor(255, 0, 0, 0),
                        const IColor& dragColor = IColor(255, 0, 0, 0));
  // Starts the graphics' resize gesture.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Back to draw scale 1 (Scale mode) or to the size the editor was made with (Size mode).
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Moves to the size x size square in the bottom-right corner of the graphics.
  void OnResize() override;
  // A triangle of grip lines.
  void Draw(IGraphics& g) override;
  float GetSize() const { return mSize; }

 protected:
  float mSize;
  IColor mColor, mMouseOverColor, mDragColor;
};

}  // namespace iplug
