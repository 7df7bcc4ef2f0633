#pragma once
// The base of every control of the editor, and the bitmap mix-in.
// Every operation runs on the GUI thread unless it says otherwise.
#include <functional>
#include <string>

#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IGraphicsStructs.h"

namespace iplug {

class IGraphics;
class IEditorDelegate;
class IParam;
class IPopupMenu;
class IControl;

// Called whenever a control's value is sent (SetDirty(true)).
using IActionFunction = std::function<void(IControl*)>;

class IControl {
 public:
  // bounds: drawing and mouse-target rectangle (unscaled); paramIdx: bound parameter or -1.
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // --- Mouse (unscaled coordinates). The graphics gives each event to the topmost visible,
  // enabled control under the pointer; a pressed control gets the drags and the release.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  // A second press within the double-click time; with mDblAsSingleClick set the graphics calls
  // OnMouseDown instead.
  virtual void OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  // d: wheel steps, positive away from the user.
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) {}
  // Only while mouse-over is enabled in the graphics: the pointer moves over the control / left it.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  // A key while the pointer is over the control; true when used (else the host gets it).
  virtual bool OnKeyDown(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }

  // --- Life cycle
  // After AttachControl; the control knows its graphics and delegate.
  virtual void OnAttached() {}
  // After every resize of the editor (new draw scale or size): first OnRescale for all, then OnResize.
  virtual void OnRescale() {}
  virtual void OnResize() {}

  // --- Values. One value in 0 .. 1 (for a bound parameter its normalised value).
  virtual void SetValue(double value, int valIdx = 0);
  double GetValue(int valIdx = 0) const;
  int NVals() const { return 1; }
  // From the plug-in (host change, recall): the value shows, nothing is sent.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // From an editor dialog (menu, typed value): sets and sends the value when it differs.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // The bound parameter's default, set and sent.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  // The in-editor menu of a CreatePopupMenu/PromptUserInput came back: menu null when dismissed.
  // The default sets the value from the chosen index of a parameter's value list.
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  // The in-editor text entry was confirmed with this text. The default parses it with the
  // parameter and sets the value.
  virtual void OnTextEntryCompletion(const char* str, int valIdx);

  // Opens the editor's prompt for the bound parameter: a menu of its value texts when it has
  // some, else a text entry over the control.
  void PromptUserInput(int valIdx = 0);
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);

  // --- Parameter
  int GetParamIdx(int valIdx = 0) const { return valIdx <= 0 ? mParamIdx : kNoParameter; }
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The bound parameter, null when none or before attaching.
  const IParam* GetParam(int valIdx = 0) const;
  IParam* GetParam(int valIdx = 0);

  // --- Drawing
  virtual void Draw(IGraphics& g) = 0;
  // Marks the control for redraw on the next tick. With triggerAction the value is sent to the
  // bound parameter (clipped to 0 .. 1) and the action function runs.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  void SetClean() { mDirty = false; }
  bool IsDirty() const { return mDirty; }
  // Hidden controls neither draw nor take the mouse.
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  // Disabled controls draw with blend weight 0.25 and take no mouse events.
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  // Never under the mouse (the graphics skips it when looking for a mouse target).
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

  // --- Geometry (unscaled)
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // Everything Draw may paint: the rectangle, unless the control draws beyond it. A repaint of
  // the control covers this area, so nothing it drew before can stay behind.
  virtual IRECT GetPaintRECT() const { return mRECT; }
  void SetRECT(const IRECT& r);
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r);

  // --- Misc
  void SetTooltip(const char* tooltip) { mTooltip = tooltip ? tooltip : ""; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  const IText& GetText() const { return mText; }
  void SetText(const IText& text) { mText = text; }
  // Longest text the in-editor text entry accepts for this control (0: no limit).
  void SetTextEntryLength(int len) { mTextEntryLength = len; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }

  // Set by the graphics when attaching.
  void SetGraphics(IGraphics* g, IEditorDelegate* d, int tag, const char* group);

  // Public as in the framework the plug-in's classes were written for.
  IBlend mBlend;
  IText mText;
  bool mDisablePrompt = true;       // no value prompt on right-click / PromptUserInput
  bool mDblAsSingleClick = false;   // a double click reaches OnMouseDown

 protected:
  IRECT mRECT, mTargetRECT;
  int mParamIdx = kNoParameter;
  double mValue = 0.0;
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  int mTextEntryLength = 0;
  int mTag = kNoTag;
  std::string mGroup, mTooltip;
  IActionFunction mActionFunc;
  IGraphics* mGraphics = nullptr;
  IEditorDelegate* mDelegate = nullptr;
};

// Mix-in for controls drawn from a bitmap of frames.
class IBitmapBase {
 public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // The control the bitmap belongs to; called by the derived constructor.
  void AttachIControl(IControl* control) { mControl = control; }
  // 1-based frame for a value: with N >= 2, int(value * (N - 1) + 0.5) + 1 limited to 1 .. N; else 1.
  static int FrameForValue(double value, int nFrames);
  // Draws the frame for the control's value, frame-sized and centred on its rectangle, with its blend.
  void DrawBitmapFrameForValue(IGraphics& g) const;
  // Draws a given frame, frame-sized and centred on the control's rectangle, with its blend.
  void DrawBitmapFrame(IGraphics& g, int frame) const;
  // Reloads the bitmap for the graphics' current scale.
  void ReloadBitmapForScale(IGraphics& g);
  const IBitmap& GetBitmap() const { return mBitmap; }

  // The rectangle of one frame placed at (x, y).
  static IRECT FrameRectAt(float x, float y, const IBitmap& bitmap) {
    return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
  }

 protected:
  IBitmap mBitmap;
  IControl* mControl = nullptr;
};

}  // namespace iplug
