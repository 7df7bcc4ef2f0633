// IGraphics: construction, window, size and scale, the control list and event dispatch.
// Painting and drawing are in IGraphicsDraw.cpp, the editor-drawn dialogs in IGraphicsDialogs.cpp.
#include "platform/graphics/IGraphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/IParam.h"
#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/IGraphicsWindow.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"
#include "platform/graphics/TooltipOverlay.h"
#include "platform/graphics/URLLauncher.h"

namespace iplug {

// The overlay's rectangle is added to the graphics' damage list.
void IOverlay::Invalidate() { mGraphics.InvalidateRect(GetRECT()); }

IGraphics::IGraphics(IEditorDelegate& delegate, int width, int height, int fps, float scale)
    : mDelegate(&delegate),
      mWidth(std::max(width, 1)),
      mHeight(std::max(height, 1)),
      mFPS(fps),
      mInitialWidth(mWidth),
      mInitialHeight(mHeight) {
  mMinScale = 0.25f;
  mMaxScale = 4.f;
  // A non-finite or non-positive scale becomes 1, and the result is clamped to 0.25 .. 4. For
  // example, 8 becomes 4.
  mDrawScale = std::clamp(std::isfinite(scale) && scale > 0.f ? scale : 1.f, mMinScale, mMaxScale);
  mTooltip = std::make_unique<ITooltipOverlay>(*this);
}

IGraphics::~IGraphics() {
  // Past this point nothing is asked of the window, which may already be gone.
  mWindow = nullptr;
  // The dialogs go first and tell nobody: their callers are about to be deleted.
  mTextEntry.reset();
  mPopupMenu.reset();
  mMessageBox.reset();
  mFileDialog.reset();
  mPendingMessages.clear();
  mRetiredOverlays.clear();
  mTooltip.reset();
  // The dialogs are already reset, so RemoveAllControls abandons nothing and only drops the
  // controls and capture state.
  RemoveAllControls();
  DestroyBackBuffer();
  if (mMeasureCR) {
    cairo_surface_t* s = cairo_get_target(mMeasureCR);
    // An extra reference keeps the target surface alive across cairo_destroy; it is then released
    // separately.
    cairo_surface_reference(s);
    cairo_destroy(mMeasureCR);
    cairo_surface_destroy(s);
    mMeasureCR = nullptr;
  }
}

// --- Window

void IGraphics::AttachWindow(IGraphicsWindow* window) {
  mWindow = window;
  // The back buffer is created first so that the layout function and the following full redraw
  // have a buffer to paint.
  CreateBackBuffer();
  if (mLayoutFunc) mLayoutFunc(this);
  SetAllControlsDirty();
}

void IGraphics::DetachWindow() {
  if (!mWindow) return;
  // Capture, the hidden cursor, text editing and keyboard focus are all released while the window
  // can still be told. After mWindow is cleared, every window call is skipped.
  ReleaseMouseCapture();
  if (mCursorHidden) mWindow->SetCursorHidden(false, false);
  mCursorHidden = false;
  if (mTextEntry && mTextEntry->IsEditing()) mTextEntry->Cancel();
  if (mKeyboardFocus) mWindow->SetKeyboardFocus(false);
  mKeyboardFocus = false;
  mWindow = nullptr;
}

void IGraphics::CreateBackBuffer() {
  DestroyBackBuffer();
  const int w = WindowWidth(), h = WindowHeight();
  // Far beyond any screen: a size this large means a broken scale, not a window.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    mDrawContextFailed = true;
    return;
  }
  // The window may supply its own buffer; otherwise an image surface of window size is used.
  if (mWindow) mBackBuffer = mWindow->CreateBackBuffer(w, h);
  if (!mBackBuffer) mBackBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Cairo reports a failed creation through the surface status rather than a null pointer, so the
  // status must be checked.
  if (cairo_surface_status(mBackBuffer) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mBackBuffer);
    mBackBuffer = nullptr;
    mDrawContextFailed = true;
    return;
  }
  mDrawContextFailed = false;
  // A new buffer holds nothing yet, so the next paint must cover the whole window.
  mFullRedraw = true;
}

void IGraphics::DestroyBackBuffer() {
  if (mBackBuffer) cairo_surface_destroy(mBackBuffer);
  mBackBuffer = nullptr;
}

// --- Size and scale

int IGraphics::WindowWidth() const { return static_cast<int>(std::lround(mWidth * GetTotalScale())); }
int IGraphics::WindowHeight() const { return static_cast<int>(std::lround(mHeight * GetTotalScale())); }

void IGraphics::Resize(int width, int height, float scale, bool needsPlatformResize) {
  // An invalid scale rejects the whole call. Unchanged values return before any rescale callbacks,
  // so repeated equal requests cost nothing.
  if (!std::isfinite(scale) || scale <= 0.f) return;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  ApplySizeChange(needsPlatformResize);
}

void IGraphics::SetScreenScale(float scale) {
  if (!std::isfinite(scale) || scale <= 0.f || scale == mScreenScale) return;
  mScreenScale = scale;
  ApplySizeChange(true);
}

void IGraphics::ApplySizeChange(bool needsPlatformResize) {
  // The order matters: new buffer, OnRescale for every control (bitmaps reload), the platform
  // resize request, then OnResize for all, the optional layout, and a full redraw.
  mUpscaled.clear();
  if (mWindow) CreateBackBuffer();
  if (mCornerResizer) mCornerResizer->OnRescale();
  for (auto& c : mControls) c->OnRescale();
  if (needsPlatformResize && mWindow) mWindow->RequestResize(WindowWidth(), WindowHeight());
  if (mCornerResizer) mCornerResizer->OnResize();
  for (auto& c : mControls) c->OnResize();
  if (mLayoutOnResize && mLayoutFunc) mLayoutFunc(this);
  SetAllControlsDirty();
}

void IGraphics::SetScaleConstraints(float lo, float hi) {
  // Swapped bounds are accepted. The current scale is not re-clamped until the next Resize.
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

void IGraphics::StartDragResize() {
  mResizingInProcess = true;
  // The resizer is redrawn so it can show its drag colour.
  if (mCornerResizer) mCornerResizer->SetDirty(false);
}

void IGraphics::OnDragResize(float x, float y) {
  if (mResizerMode == EUIResizerMode::Scale) {
    // The pointer in window pixels (without the host's factor), projected on the window's
    // diagonal: dragging along it scales linearly.
    const double px = x * mDrawScale, py = y * mDrawScale;
    const double w = mWidth, h = mHeight;
    double s = (px * w + py * h) / (w * w + h * h);
    s = std::round(s * 100.0) / 100.0;
    Resize(mWidth, mHeight, static_cast<float>(s), true);
  } else {
    // In Size mode the pointer position becomes the new logical size, at least 100 in each
    // direction.
    Resize(std::max(static_cast<int>(std::lround(x)), 100), std::max(static_cast<int>(std::lround(y)), 100),
           mDrawScale, true);
  }
}

// --- Controls

IControl* IGraphics::AttachControl(IControl* control, int ctrlTag, const char* group) {
  if (!control) return nullptr;
  control->SetGraphics(this, mDelegate, ctrlTag, group);
  // The graphics now owns the control and deletes it in RemoveAllControls or its destructor.
  mControls.emplace_back(control);
  control->OnAttached();
  // OnResize follows OnAttached so the control can lay itself out once it knows its graphics.
  // SetDirty(false) then paints it without sending a value.
  control->OnResize();
  control->SetDirty(false);
  return control;
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode, bool layoutOnResize) {
  if (!control) return;
  // The old resizer is released from capture and hover before reset deletes it, so no dangling
  // pointer remains.
  if (mCapturedControl == mCornerResizer.get() && mCornerResizer) ReleaseMouseCapture();
  if (mMouseOver == mCornerResizer.get() && mCornerResizer) ClearMouseOver();
  control->SetGraphics(this, mDelegate, kNoTag, "");
  mCornerResizer.reset(control);
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  control->OnAttached();
  control->SetDirty(false);
}

void IGraphics::AttachTextEntryControl() {
  if (!mTextEntry) mTextEntry = std::make_unique<ITextEntryControl>(*this);
}

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT&) {
  // The font is recorded on every call, even when the menu already exists. The rectangle argument
  // is ignored.
  mDialogFont = text.mFont;
  if (!mPopupMenu) mPopupMenu = std::make_unique<IPopupMenuControl>(*this, text);
}

IControl* IGraphics::GetControlWithTag(int tag) const {
  // The first control in attach order with the tag wins. Tags at or below kNoTag never match.
  if (tag <= kNoTag) return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == tag) return c.get();
  return nullptr;
}

int IGraphics::GetControlIdx(const IControl* control) const {
  for (int i = 0; i < NControls(); ++i)
    if (mControls[i].get() == control) return i;
  return -1;
}

void IGraphics::RemoveAllControls() {
  // Open dialogs are abandoned and every pointer into the controls is cleared before the list is
  // destroyed.
  if (mTextEntry) mTextEntry->Abandon(nullptr);
  if (mPopupMenu) mPopupMenu->Abandon(nullptr);
  if (mCapturedControl) ReleaseMouseCapture();
  mResizingInProcess = false;
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  mTooltipTarget = nullptr;
  if (mTooltip) mTooltip->Hide();
  mControls.clear();
  mCornerResizer.reset();
  mFullRedraw = true;
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func) {
  for (auto& c : mControls) func(*c);
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func) {
  // An unbound index matches no control, even controls that are themselves unbound.
  if (paramIdx <= kNoParameter) return;
  for (auto& c : mControls)
    if (c->GetParamIdx() == paramIdx) func(*c);
}

void IGraphics::HideControl(int paramIdx, bool hide) {
  ForControlWithParam(paramIdx, [hide](IControl& c) { c.Hide(hide); });
}

void IGraphics::DisableControl(int paramIdx, bool disable) {
  ForControlWithParam(paramIdx, [disable](IControl& c) { c.SetDisabled(disable); });
}

void IGraphics::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  const IParam* p = mDelegate->GetParamForUI(paramIdx);
  if (!p) return;
  // A plain value is converted so that controls always receive a normalised value.
  const double norm = normalized ? value : p->ToNormalized(value);
  ForControlWithParam(paramIdx, [&](IControl& c) {
    // A control already on this parameter value keeps its own finer position, so a value that
    // comes back while the control is being dragged does not hold it on the parameter's step.
    if (p->ToNormalized(p->FromNormalized(c.GetValue())) == norm) return;
    c.SetValueFromDelegate(norm);
  });
}

void IGraphics::SetAllControlsDirty() {
  for (auto& c : mControls) c->SetDirty(false);
  if (mCornerResizer) mCornerResizer->SetDirty(false);
  mFullRedraw = true;
}

void IGraphics::InvalidateRect(const IRECT& r) {
  if (!r.Empty()) mDamage.push_back(r);
}

// --- Options

void IGraphics::EnableMouseOver(bool enable) {
  mEnableMouseOver = enable;
  if (!enable) ClearMouseOver();
}

void IGraphics::EnableTooltips(bool enable) {
  mEnableTooltips = enable;
  if (!enable && mTooltip) mTooltip->Hide();
}

std::string IGraphics::GetShownTooltip() const { return mTooltip ? mTooltip->GetTextShown() : std::string(); }

// --- Event dispatch

IOverlay* IGraphics::TopInputOverlay() const {
  // The priority order is message box, file dialog, popup menu, then text entry. Only the first
  // shown overlay gets the input.
  if (mMessageBox && mMessageBox->IsShown()) return mMessageBox.get();
  if (mFileDialog && mFileDialog->IsShown()) return mFileDialog.get();
  if (mPopupMenu && mPopupMenu->IsShown()) return mPopupMenu.get();
  if (mTextEntry && mTextEntry->IsShown()) return mTextEntry.get();
  return nullptr;
}

void IGraphics::ApplyOverlayRemovals() {
  // Closed dialogs are kept until the next event: the handler that closed one may still be running.
  if (mFileDialog && mFileDialog->IsClosed()) mRetiredOverlays.push_back(std::move(mFileDialog));
  if (mMessageBox && mMessageBox->IsClosed()) {
    mRetiredOverlays.push_back(std::move(mMessageBox));
    // Closing one message box brings up the next queued one, if any.
    ShowNextMessageBox();
  }
  // Focus is recomputed after every event, since a dialog may have opened or closed during it.
  UpdateKeyboardFocus();
}

void IGraphics::UpdateKeyboardFocus() {
  // The keyboard is the host's except while a dialog that types or answers keys is shown.
  const bool wanted = (mTextEntry && mTextEntry->IsEditing()) || (mFileDialog && mFileDialog->IsShown()) ||
                      (mMessageBox && mMessageBox->IsShown());
  // The window is told only when the wanted state changes.
  if (wanted == mKeyboardFocus) return;
  mKeyboardFocus = wanted;
  if (mWindow) mWindow->SetKeyboardFocus(wanted);
}

IControl* IGraphics::GetMouseControl(float x, float y) const {
  auto takes = [x, y](const IControl& c) {
    return !c.IsHidden() && !c.IsDisabled() && !c.GetIgnoreMouse() && c.IsHit(x, y);
  };
  // The resizer is checked first because it is drawn above everything. The list is then searched
  // from the end, so the last attached control wins.
  if (mCornerResizer && takes(*mCornerResizer)) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (takes(**it)) return it->get();
  return nullptr;
}

int IGraphics::GetMouseOverIdx() const { return mMouseOverIdx; }

void IGraphics::SetMouseOverIdx(int idx) {
  IControl* c = GetControl(idx);
  mMouseOver = c;
  // An index with no control clears the mouse-over state.
  mMouseOverIdx = c ? idx : -1;
}

void IGraphics::ClearMouseOver() {
  IControl* old = mMouseOver;
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  // The pointer is cleared before OnMouseOut, so a handler that queries the graphics sees no
  // control under the mouse.
  if (old) old->OnMouseOut();
}

void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* under = GetMouseControl(x, y);
  // The tooltip delay restarts whenever the control under the pointer changes, whether or not
  // mouse-over events are enabled.
  if (under != mTooltipTarget) {
    mTooltipTarget = under;
    mTooltipRestTicks = 0;
    mTooltipSuppressed = false;
    if (mTooltip) mTooltip->Hide();
  }
  IControl* c = mEnableMouseOver ? under : nullptr;
  if (c != mMouseOver) {
    ClearMouseOver();
    mMouseOver = c;
    mMouseOverIdx = c ? GetControlIdx(c) : -1;
  }
  // A control receives OnMouseOver on every move while under the pointer, not only on entry.
  if (c) c->OnMouseOver(x, y, mod);
}

void IGraphics::BeginPress(float x, float y) {
  // Retired overlays are freed at the start of the next event, when none of their handlers can
  // still be running.
  mRetiredOverlays.clear();
  mMouseX = x;
  mMouseY = y;
  // After a press no tooltip shows until the pointer reaches another control.
  mTooltipSuppressed = true;
  if (mTooltip) mTooltip->Hide();
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  BeginPress(x, y);
  if (IOverlay* o = TopInputOverlay()) {
    if (o->OnMouseDown(x, y, mod)) {
      // When an overlay takes the press, controls never see it. A modal dialog or the popup also
      // ends the control hover.
      if (o->IsModal() || o == mPopupMenu.get()) ClearMouseOver();
      ApplyOverlayRemovals();
      return;
    }
  }
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  mCapturedControl = c;
  // A host gesture begins only for a bound control. EndCapture or ReleaseMouseCapture ends it.
  mCapturedParam = c->GetParam() ? c->GetParamIdx() : kNoParameter;
  if (mCapturedParam > kNoParameter) mDelegate->BeginInformHostOfParamChangeFromUI(mCapturedParam);
  // Window capture keeps drags and the release coming while the pointer is outside the window.
  if (mWindow) mWindow->SetMouseCapture(true);
  c->OnMouseDown(x, y, mod);
  ApplyOverlayRemovals();
}

void IGraphics::EndCapture(float x, float y, const IMouseMod& mod) {
  IControl* c = mCapturedControl;
  const int param = mCapturedParam;
  // The capture state is cleared before OnMouseUp, so a re-entrant handler sees no capture. The
  // gesture ends after OnMouseUp, so a value sent on release still falls inside it.
  mCapturedControl = nullptr;
  mCapturedParam = kNoParameter;
  if (mWindow) mWindow->SetMouseCapture(false);
  if (c) c->OnMouseUp(x, y, mod);
  if (param > kNoParameter) mDelegate->EndInformHostOfParamChangeFromUI(param);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  mRetiredOverlays.clear();
  mMouseX = x;
  mMouseY = y;
  // Any mouse release ends a drag-resize.
  if (mResizingInProcess) {
    mResizingInProcess = false;
    if (mCornerResizer) mCornerResizer->SetDirty(false);
  }
  if (mCapturedControl) {
    EndCapture(x, y, mod);
    // The pointer may have moved onto another control during the drag, so hover is refreshed, but
    // only while no dialog is shown.
    if (!TopInputOverlay()) UpdateMouseOver(x, y, mod);
  } else if (IOverlay* o = TopInputOverlay()) {
    o->OnMouseUp(x, y, mod);
  }
  ApplyOverlayRemovals();
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  mMouseX = x;
  mMouseY = y;
  // A drag-resize takes every drag, ahead of a captured control or an overlay.
  if (mResizingInProcess) {
    OnDragResize(x, y);
    return;
  }
  if (mCapturedControl) {
    // The captured control receives every drag, even outside its rectangle.
    mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
    return;
  }
  if (IOverlay* o = TopInputOverlay()) o->OnMouseDrag(x, y, mod);
  ApplyOverlayRemovals();
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  BeginPress(x, y);
  if (IOverlay* o = TopInputOverlay()) {
    if (o->OnMouseDblClick(x, y, mod)) {
      ApplyOverlayRemovals();
      return;
    }
  }
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  if (c->mDblAsSingleClick) {
    // The double click is redirected as a normal press, with the same capture and gesture
    // handling.
    OnMouseDown(x, y, mod);
    return;
  }
  c->OnMouseDblClick(x, y, mod);
  ApplyOverlayRemovals();
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  mRetiredOverlays.clear();
  if (IOverlay* o = TopInputOverlay()) {
    if (o->OnMouseWheel(x, y, mod, d)) {
      ApplyOverlayRemovals();
      return;
    }
  }
  // No wheel edits are made during a drag.
  if (mCapturedControl) return;
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  // A wheel turn is a complete edit for the host: its own gesture.
  const int param = c->GetParam() ? c->GetParamIdx() : kNoParameter;
  if (param > kNoParameter) mDelegate->BeginInformHostOfParamChangeFromUI(param);
  c->OnMouseWheel(x, y, mod, d);
  if (param > kNoParameter) mDelegate->EndInformHostOfParamChangeFromUI(param);
  ApplyOverlayRemovals();
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  mMouseX = x;
  mMouseY = y;
  if (IOverlay* o = TopInputOverlay()) {
    if (o->OnMouseOver(x, y, mod)) {
      ClearMouseOver();
      mTooltipTarget = nullptr;
      return true;
    }
  }
  // While captured, hover does not change. The return value means the graphics still wants move
  // events.
  if (mCapturedControl) return true;
  UpdateMouseOver(x, y, mod);
  return mTooltipTarget != nullptr;
}

void IGraphics::OnMouseOut() {
  mMouseX = mMouseY = -1.f;
  mTooltipTarget = nullptr;
  if (mTooltip) mTooltip->Hide();
  // The popup receives a position far outside, so it drops any highlighted item.
  if (mPopupMenu && mPopupMenu->IsShown()) mPopupMenu->OnMouseOver(-1e6f, -1e6f, IMouseMod());
  ClearMouseOver();
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
  mRetiredOverlays.clear();
  if (IOverlay* o = TopInputOverlay()) {
    const bool used = o->OnKeyDown(key);
    ApplyOverlayRemovals();
    if (used) return true;
  }
  // With mouse-over disabled, mMouseOver stays null, so the control under the point is looked up
  // instead.
  IControl* c = mMouseOver ? mMouseOver : GetMouseControl(x, y);
  return c && c->OnKeyDown(x, y, key);
}

void IGraphics::ReleaseMouseCapture() {
  if (mCapturedControl) {
    const int param = mCapturedParam;
    mCapturedControl = nullptr;
    mCapturedParam = kNoParameter;
    // The gesture is closed without calling the control's OnMouseUp.
    if (param > kNoParameter) mDelegate->EndInformHostOfParamChangeFromUI(param);
  }
  if (mResizingInProcess) {
    mResizingInProcess = false;
    if (mCornerResizer) mCornerResizer->SetDirty(false);
  }
  if (mWindow) mWindow->SetMouseCapture(false);
  // A cursor hidden by a knob drag is shown again.
  HideMouseCursor(false, false);
}

void IGraphics::HideMouseCursor(bool hide, bool lock) {
  if (mCursorHidden == hide) return;
  mCursorHidden = hide;
  if (mWindow) mWindow->SetCursorHidden(hide, lock);
}

void IGraphics::SetMouseCursor(ECursor cursor) {
  if (mCursor == cursor) return;
  mCursor = cursor;
  if (mWindow) mWindow->SetCursorShape(cursor);
}

// --- Ticks

void IGraphics::OnTick() {
  ++mTickCount;
  mRetiredOverlays.clear();
  // Values from other threads are served first, so controls hold them before this tick paints.
  // Dialog ticks and overlay removals come next, then the idle function, the tooltip and the
  // paint.
  mDelegate->ServeHandedOverValues(*this);
  ReapLaunchedProcesses();
  if (mTextEntry) mTextEntry->OnTick();
  if (mPopupMenu) mPopupMenu->OnTick();
  if (mFileDialog) mFileDialog->OnTick();
  ApplyOverlayRemovals();
  if (mIdleFunc) mIdleFunc();
  UpdateTooltip();
  const std::vector<IRECT> painted = PaintDirty();
  // Only the rectangles PaintDirty reports are presented, and only when a window is attached.
  if (!painted.empty() && mWindow)
    mWindow->PresentRects(mBackBuffer, painted.data(), static_cast<int>(painted.size()));
}

void IGraphics::UpdateTooltip() {
  if (!mTooltip) return;
  IControl* t = mTooltipTarget;
  const bool blocked = TopInputOverlay() != nullptr || mCapturedControl != nullptr;
  // The tooltip is hidden when disabled, when no visible target with text exists, after a press,
  // or while a dialog or a drag is active.
  if (!mEnableTooltips || !t || t->IsHidden() || !*t->GetTooltip() || mTooltipSuppressed || blocked) {
    mTooltip->Hide();
    return;
  }
  // The counter stops at kTooltipDelayTicks. The tooltip is shown at the last pointer position
  // only when its text differs from what is already shown.
  if (mTooltipRestTicks < kTooltipDelayTicks) ++mTooltipRestTicks;
  if (mTooltipRestTicks >= kTooltipDelayTicks && mTooltip->GetTextShown() != t->GetTooltip())
    mTooltip->Show(t->GetTooltip(), mMouseX, mMouseY);
}

}  // namespace iplug
