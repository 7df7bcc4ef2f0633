/*
 * Runs an in-place text field over a caller's value box. Begin records the caller and loads the
 * edit buffer. The mouse handlers map x to a character boundary through the view, and the key
 * handler hands editing keys to the buffer. Commit and Cancel both go through End, which clears
 * the caller so IsEditing turns false; only Commit then reports the text and value index. OnTick
 * drives the caret blink.
 */
#include "platform/graphics/TextEntryControl.h"

#include <algorithm>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"

namespace iplug {

namespace {
// The caret shows while (ticks / 25) is even: ticks 0 to 24 on, 25 to 49 off.
constexpr int kBlinkTicks = 25;  // caret on and off every 0.5 s
}

void ITextEntryControl::Begin(IControl& caller, const IText& style, const IRECT& bounds, const char* str, int valIdx,
                              int maxLength) {
  // A second Begin while editing repaints the old bounds before they are replaced.
  if (IsEditing()) Invalidate();
  mCaller = &caller;
  mStyle = style;
  // At least one line of the style's text high.
  const float minH = style.mSize * 1.3f;
  // At size 13 the minimum is 16.9, so a 12-high box becomes 16.9 high, centred on the same
  // middle.
  mBounds = bounds.H() >= minH ? bounds : bounds.GetCentredInside(bounds.W(), minH);
  mEdit.SetLimits(maxLength, 0);
  mEdit.SetText(str ? str : "", true);
  mView.ResetScroll();
  mValIdx = valIdx;
  mBlinkTicks = 0;
  mSelecting = false;
  Invalidate();
}

void ITextEntryControl::End() {
  Invalidate();
  mCaller = nullptr;
  mSelecting = false;
}

void ITextEntryControl::Commit() {
  if (!mCaller) return;
  // End clears mCaller, so the caller, text and index are copied first; the callback runs only
  // after the field has ended.
  IControl* caller = mCaller;
  const std::string text = mEdit.Text();
  const int valIdx = mValIdx;
  End();
  caller->OnTextEntryCompletion(text.c_str(), valIdx);
}

void ITextEntryControl::Cancel() {
  if (mCaller) End();
}

void ITextEntryControl::Abandon(const IControl* caller) {
  if (mCaller && (!caller || caller == mCaller)) End();
}

void ITextEntryControl::OnTick() {
  if (!IsEditing()) return;
  // Repaints only when the blink phase flips, once every 25 ticks; key and mouse handlers reset
  // the count so the caret reappears.
  if (++mBlinkTicks % kBlinkTicks == 0) Invalidate();
}

IText ITextEntryControl::FieldStyle() const {
  IText style = mStyle;
  style.mFGColor = theme::kText;
  style.mVAlign = EVAlign::Middle;
  return style;
}

IRECT ITextEntryControl::TextBox() const { return mBounds.GetPadded(-3.f, 0.f, -3.f, 0.f); }

float ITextEntryControl::GetCaretX(int pos) const { return mView.XOf(mGraphics, FieldStyle(), TextBox(), mEdit, pos); }

bool ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (!IsEditing()) return false;
  if (!mBounds.Contains(x, y)) {
    // A click elsewhere confirms the entry and is used up by it.
    Commit();
    return true;
  }
  // The caret goes to the character boundary nearest the click; Shift extends the selection.
  mEdit.MoveTo(mView.CaretAt(mGraphics, FieldStyle(), TextBox(), mEdit, x), mod.S);
  mSelecting = true;
  mBlinkTicks = 0;
  Invalidate();
  return true;
}

bool ITextEntryControl::OnMouseDrag(float x, float, const IMouseMod&) {
  if (!IsEditing() || !mSelecting) return false;
  mEdit.MoveTo(mView.CaretAt(mGraphics, FieldStyle(), TextBox(), mEdit, x), true);
  mBlinkTicks = 0;
  Invalidate();
  return true;
}

bool ITextEntryControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  // When not editing, or outside the field, a double click acts like a single press, which commits
  // an entry in progress.
  if (!IsEditing() || !mBounds.Contains(x, y)) return OnMouseDown(x, y, mod);
  mEdit.SelectWordAt(mView.CaretAt(mGraphics, FieldStyle(), TextBox(), mEdit, x));
  mSelecting = false;
  mBlinkTicks = 0;
  Invalidate();
  return true;
}

bool ITextEntryControl::OnMouseUp(float, float, const IMouseMod&) {
  // The release counts as used only when it ends a press that began in the field.
  const bool used = mSelecting;
  mSelecting = false;
  return used;
}

bool ITextEntryControl::OnKeyDown(const IKeyPress& key) {
  if (!IsEditing()) return false;
  mBlinkTicks = 0;
  switch (key.mKey) {
    case EVKey::Enter:
    case EVKey::Tab:
      Commit();
      return true;
    case EVKey::Escape:
      Cancel();
      return true;
    default:
      mEdit.OnKey(key);
      break;
  }
  Invalidate();
  return true;  // every key belongs to the field while it edits
}

void ITextEntryControl::Draw(IGraphics& g) {
  const IRECT field = mBounds.GetPadded(1.f);
  g.FillRoundRect(theme::kField, field, 3.f);
  g.DrawRoundRect(theme::kFieldBorder, field, 3.f, nullptr, 1.f);
  // The caret flag follows the same blink phase as OnTick's repaints.
  mView.Draw(g, FieldStyle(), TextBox(), mEdit, (mBlinkTicks / kBlinkTicks) % 2 == 0);
}

}  // namespace iplug
