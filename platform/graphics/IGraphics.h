#pragma once
// The editor's graphics: the control list, event dispatch, draw scale and size, painting of what
// changed, resources, and the dialogs the editor draws itself (text entry, pop-up menu, message
// box, file prompt). Everything runs on the GUI thread unless an operation says otherwise.
// Geometry is in unscaled pixels of the editor area; window pixels = unscaled x total scale.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IControl.h"
#include "platform/graphics/IControlBases.h"
#include "platform/graphics/IEditorDelegate.h"
#include "platform/graphics/IGraphicsStructs.h"
#include "platform/graphics/IPopupMenu.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace iplug {

class IGraphicsWindow;
class ITextEntryControl;
class IPopupMenuControl;
class IMessageBoxOverlay;
class IFileDialogOverlay;
class ITooltipOverlay;
class IOverlay;
class UpscaledBitmap;

using IMsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult result)>;
// filePath: the chosen file's full path, empty when cancelled; folder: the dialog's folder.
using IFileDialogCompletionHandlerFunc = std::function<void(const std::string& filePath, const std::string& folder)>;

class IGraphics {
 public:
  // width x height unscaled pixels, drawn at draw scale `scale` (limited to the scale constraints).
  IGraphics(IEditorDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IEditorDelegate* GetDelegate() const { return mDelegate; }

  // --- Window
  // The window exists: creates the back buffer (on failure GetDrawContextFailed() turns true)
  // and runs the layout function. The window must outlive the attachment.
  void AttachWindow(IGraphicsWindow* window);
  // The window goes: no more presenting, cursor and capture released.
  void DetachWindow();
  IGraphicsWindow* GetWindow() const { return mWindow; }
  // The layout function: run by AttachWindow and, with layout-on-resize, after every resize.
  void SetLayoutFunc(std::function<void(IGraphics*)> layout) { mLayoutFunc = std::move(layout); }
  // The plug-in's idle work, run first in every OnTick.
  void SetIdleFunc(std::function<void()> idle) { mIdleFunc = std::move(idle); }
  // The back buffer could not be created: nothing can be drawn.
  bool GetDrawContextFailed() const { return mDrawContextFailed; }

  // --- Size and scale
  int Width() const { return mWidth; }    // unscaled
  int Height() const { return mHeight; }  // unscaled
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  int FPS() const { return mFPS; }
  // The unscaled size the graphics was made with.
  int InitialWidth() const { return mInitialWidth; }
  int InitialHeight() const { return mInitialHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  int WindowWidth() const;   // window pixels
  int WindowHeight() const;  // window pixels
  // New unscaled size and draw scale (the scale limited to the constraints). Does nothing when
  // neither changes. Otherwise: the corner resizer's OnRescale, every control's OnRescale, every
  // OnResize, the window is asked for its new size (when needsPlatformResize), the layout
  // function runs again when the corner resizer was attached with layout-on-resize, and
  // everything is redrawn.
  void Resize(int width, int height, float scale, bool needsPlatformResize = true);
  // The host's content scale (HiDPI factor); the window size follows.
  void SetScreenScale(float scale);
  // Limits of the draw scale; the smaller value is the minimum.
  void SetScaleConstraints(float lo, float hi);
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }

  // --- Corner resize gesture
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  void SetResizerMode(EUIResizerMode mode) { mResizerMode = mode; }
  // A drag now resizes the editor until the mouse is released.
  void StartDragResize();
  bool GetResizingInProcess() const { return mResizingInProcess; }

  // --- Controls
  // Appends a control (ownership taken) and registers its tag when not negative; returns it.
  IControl* AttachControl(IControl* control, int ctrlTag = kNoTag, const char* group = "");
  // Installs the one corner resizer (ownership taken; replaces an earlier one).
  void AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode = EUIResizerMode::Scale,
                           bool layoutOnResize = false);
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  // The in-editor text entry and pop-up menu (drawn above all controls, not in the list).
  void AttachTextEntryControl();
  // text: its font is used for the menus (the menus' size and colours come from the editor's
  // dark theme); bounds: unused, menus open at their caller.
  void AttachPopupMenuControl(const IText& text = DefaultLabelText(), const IRECT& bounds = IRECT());
  ITextEntryControl* GetTextEntryControl() const { return mTextEntry.get(); }
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupMenu.get(); }

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const { return idx >= 0 && idx < NControls() ? mControls[idx].get() : nullptr; }
  IControl* GetControlWithTag(int tag) const;
  int GetControlIdx(const IControl* control) const;  // -1 when not in the list
  // Deletes every control (and the corner resizer).
  void RemoveAllControls();
  void ForAllControls(const std::function<void(IControl&)>& func);
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func);
  // Every control bound to the parameter.
  void HideControl(int paramIdx, bool hide);
  void DisableControl(int paramIdx, bool disable);
  // The plug-in shows a parameter value on every control bound to it (nothing is sent back).
  // GUI thread only: other threads hand values over through the delegate, which serves them
  // first in every tick.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  void SetAllControlsDirty();
  // Repaint this area (unscaled) on the next tick.
  void InvalidateRect(const IRECT& r);

  // --- Options
  void EnableMouseOver(bool enable);
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  // Accepted for compatibility: the editor takes one pointer.
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mEnableMultiTouch; }
  // Tooltips show after the pointer rests on a control for kTooltipDelayTicks ticks.
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  static constexpr int kTooltipDelayTicks = 25;  // 0.5 s of 20 ms ticks
  // The tooltip on screen, empty when none.
  std::string GetShownTooltip() const;

  // --- Events (window backend, tests). Unscaled coordinates.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // The pointer moved with no button held. True when a control is under it.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  // True when the editor used the key; unused keys belong to the host.
  bool OnKeyDown(float x, float y, const IKeyPress& key);

  // The topmost visible, enabled control under the point (corner resizer first), or null.
  IControl* GetMouseControl(float x, float y) const;
  // Index of the control under the pointer for mouse-over (-1: none or the corner resizer).
  int GetMouseOverIdx() const;
  void SetMouseOverIdx(int idx);
  // The pressed control lets go: no more drags reach it, its host gesture ends.
  void ReleaseMouseCapture();
  IControl* GetCapturedControl() const { return mCapturedControl; }
  void HideMouseCursor(bool hide = true, bool lock = true);
  bool GetMouseCursorHidden() const { return mCursorHidden; }
  void SetMouseCursor(ECursor cursor);

  // --- Ticks and painting
  // Every 20 ms from the window: the delegate's handed-over values, idle function, dialogs,
  // tooltips, paint, present.
  void OnTick();
  uint64_t GetTickCount() const { return mTickCount; }
  // Paints every changed area into the back buffer; returns the painted window-pixel rectangles.
  std::vector<IRECT> PaintDirty();
  bool HasDirtyAreas() const;
  cairo_surface_t* GetBackBuffer() const { return mBackBuffer; }
  // Copies a window-pixel rectangle of the back buffer onto cr (device space = window pixels).
  void PaintTo(cairo_t* cr, const IRECT& pixelRect) const;
  // Writes the back buffer as PNG; false on failure.
  bool SaveAsPNG(const char* path) const;

  // --- Drawing (inside Draw: unscaled coordinates)
  // frame is 1-based.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1, const IBlend* blend = nullptr);
  // srcX, srcY: unscaled offset into the bitmap.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY, const IBlend* blend);
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // Returns the text's width; bounds becomes the text's box (width x line height) placed in
  // bounds by the style's alignment.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  // The Cairo context while painting (user space = unscaled pixels), else null.
  cairo_t* GetDrawContext() const { return mDrawCR; }

  // --- Resources
  // A bitmap of the editor's resources (see IBitmap.h); targetScale 0: the screen scale.
  IBitmap LoadBitmap(const char* fileName, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // The same bitmap for the current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  // Registers a font of the resources under an id ("Roboto-Regular" from "Roboto-Regular.ttf").
  bool LoadFont(const char* fontID, const char* fileNameOrResID);

  // --- Dialogs drawn by the editor (all return at once; the answer comes later)
  // A menu of the parameter's value texts when it has some, else a text entry over bounds,
  // pre-filled with the value as a number.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  // Text entry over bounds; Enter or a click outside confirms (control.OnTextEntryCompletion),
  // Escape cancels. Needs AttachTextEntryControl.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str = "",
                       int valIdx = 0);
  // Opens the menu at bounds; the choice reaches control.OnPopupMenuSelection. The menu must
  // stay alive until then. Needs AttachPopupMenuControl.
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  // A box over the editor; returns kNoResult at once; completion (optional) gets the button.
  // Boxes asked for while one is shown wait in order. Idle ticks go on meanwhile.
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               IMsgBoxCompletionHandlerFunc completion = nullptr);
  // The file chooser over the editor (see FileDialogOverlay.h), opened in `folder`, listing
  // its folders and its files with extension `ext` (case ignored); the user may walk to other
  // folders, to the home folder and to dataFolder (`folder` when empty). Open: an existing file
  // is chosen. Save: a name field pre-filled with fileName, the extension added, a question
  // before replacing a file. completion gets the full path, or an empty one when cancelled,
  // and the chosen file's folder.
  void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action, const char* ext,
                     IFileDialogCompletionHandlerFunc completion, const std::string& dataFolder = std::string());
  IMessageBoxOverlay* GetMessageBox() const;     // the box on screen, null when none
  IFileDialogOverlay* GetFileDialog() const;      // the file chooser on screen, null when none
  // Opens an http(s) or file address with the desktop's opener (see URLLauncher.h).
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr);

  // --- Theme fonts for the editor's own dialogs: the popup style's font if loaded, else any
  // loaded font, else the system's sans-serif.
  std::string GetDialogFontID() const;

 private:
  // The filtered-once frames for a draw of a whole frame of bitmap at bounds, or null when the
  // draw scale is not a whole multiple of the bitmap's resolution.
  const UpscaledBitmap* UpscaledFrameSource(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY);
  friend class IOverlay;
  void CreateBackBuffer();
  void DestroyBackBuffer();
  void ApplyOverlayRemovals();
  IOverlay* TopInputOverlay() const;
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  void ClearMouseOver();
  // What a press or double click does first: retire old overlays, note the point, hide the tooltip.
  void BeginPress(float x, float y);
  void EndCapture(float x, float y, const IMouseMod& mod);
  void OnDragResize(float x, float y);
  void UpdateTooltip();
  void PaintArea(cairo_t* cr, const IRECT& pixelRect);
  void ShowNextMessageBox();
  void ApplySizeChange(bool needsPlatformResize);
  void UpdateKeyboardFocus();

  IEditorDelegate* mDelegate;
  IGraphicsWindow* mWindow = nullptr;
  std::function<void(IGraphics*)> mLayoutFunc;
  std::function<void()> mIdleFunc;
  int mWidth, mHeight, mFPS;
  int mInitialWidth, mInitialHeight;
  float mDrawScale = 1.f, mScreenScale = 1.f;
  float mMinScale = 0.5f, mMaxScale = 3.f;
  bool mDrawContextFailed = false;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  bool mLayoutOnResize = false;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mResizingInProcess = false;

  std::unique_ptr<ITextEntryControl> mTextEntry;
  std::unique_ptr<IPopupMenuControl> mPopupMenu;
  std::unique_ptr<IFileDialogOverlay> mFileDialog;
  std::unique_ptr<IMessageBoxOverlay> mMessageBox;
  struct PendingMessage {
    std::string text, caption;
    EMsgBoxType type;
    IMsgBoxCompletionHandlerFunc completion;
  };
  std::vector<PendingMessage> mPendingMessages;
  std::unique_ptr<ITooltipOverlay> mTooltip;
  std::vector<std::unique_ptr<IOverlay>> mRetiredOverlays;  // closed during an event, freed after it

  bool mEnableMouseOver = false, mEnableMultiTouch = false, mEnableTooltips = false;
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  float mMouseX = -1.f, mMouseY = -1.f;
  int mTooltipRestTicks = 0;
  IControl* mTooltipTarget = nullptr;
  bool mTooltipSuppressed = false;  // after a click, until the pointer reaches another control
  IControl* mCapturedControl = nullptr;
  int mCapturedParam = kNoParameter;
  bool mCursorHidden = false;
  bool mKeyboardFocus = false;
  ECursor mCursor = ECursor::Arrow;

  cairo_surface_t* mBackBuffer = nullptr;
  // The bitmaps this editor draws at a whole multiple of their resolution, filtered once;
  // dropped when the scale changes.
  struct HeldUpscaled {
    const APIBitmap* api;
    int nFrames;
    bool horizontal;
    int factor;
    std::shared_ptr<const UpscaledBitmap> bitmap;
  };
  std::vector<HeldUpscaled> mUpscaled;
  cairo_t* mDrawCR = nullptr;
  mutable cairo_t* mMeasureCR = nullptr;
  std::vector<IRECT> mDamage;  // unscaled areas to repaint besides dirty controls
  bool mFullRedraw = true;
  uint64_t mTickCount = 0;
  std::string mDialogFont;
  IPopupMenu mPromptMenu;  // the value list of PromptUserInput
};

}  // namespace iplug
