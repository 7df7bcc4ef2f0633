#include "platform/graphics/TextEntryControl.h"

#include <algorithm>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"
#include "platform/graphics/Utf8.h"

namespace iplug {

namespace {
constexpr int kBlinkTicks = 25;  // caret on and off every 0.5 s
}

void ITextEntryControl::Begin(IControl& caller, const IText& style, const IRECT& bounds, const char* str, int valIdx,
                              int maxLength) {
  if (IsEditing()) Invalidate();
  mCaller = &caller;
  mStyle = style;
  // At least one line of the style's text high.
  const float minH = style.mSize * 1.3f;
  mBounds = bounds.H() >= minH ? bounds : bounds.GetCentredInside(bounds.W(), minH);
  mText = str ? str : "";
  mValIdx = valIdx;
  mMaxLength = maxLength;
  mCaret = static_cast<int>(mText.size());
  mAllSelected = true;
  mBlinkTicks = 0;
  Invalidate();
}

void ITextEntryControl::End() {
  Invalidate();
  mCaller = nullptr;
}

void ITextEntryControl::Commit() {
  if (!mCaller) return;
  IControl* caller = mCaller;
  const std::string text = mText;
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

int ITextEntryControl::CharCount() const { return utf8::Count(mText); }

void ITextEntryControl::OnTick() {
  if (!IsEditing()) return;
  if (++mBlinkTicks % kBlinkTicks == 0) Invalidate();
}

bool ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod&) {
  if (!IsEditing()) return false;
  if (!mBounds.Contains(x, y)) {
    // A click elsewhere confirms the entry and is used up by it.
    Commit();
    return true;
  }
  // The caret goes to the character boundary nearest the click.
  IRECT textBox = mBounds;
  mGraphics.MeasureText(mStyle, mText.c_str(), textBox);
  int best = 0;
  float bestDist = 1e9f;
  for (int pos = 0;; pos = utf8::Next(mText, pos)) {
    IRECT r = mBounds;
    const float w = mGraphics.MeasureText(mStyle, mText.substr(0, pos).c_str(), r);
    const float d = std::abs(textBox.L + w - x);
    if (d < bestDist) {
      bestDist = d;
      best = pos;
    }
    if (pos >= static_cast<int>(mText.size())) break;
  }
  mCaret = best;
  mAllSelected = false;
  mBlinkTicks = 0;
  Invalidate();
  return true;
}

bool ITextEntryControl::OnKeyDown(const IKeyPress& key) {
  if (!IsEditing()) return false;
  mBlinkTicks = 0;
  const int n = static_cast<int>(mText.size());
  auto insert = [&](const std::string& s) {
    if (!utf8::IsPrintable(s)) return;
    if (mAllSelected) {
      mText.clear();
      mCaret = 0;
      mAllSelected = false;
    }
    if (mMaxLength > 0 && CharCount() + utf8::Count(s) > mMaxLength) return;
    mText.insert(static_cast<size_t>(mCaret), s);
    mCaret += static_cast<int>(s.size());
  };
  switch (key.mKey) {
    case EVKey::Enter:
    case EVKey::Tab:
      Commit();
      return true;
    case EVKey::Escape:
      Cancel();
      return true;
    case EVKey::Char:
      insert(key.mUTF8);
      break;
    case EVKey::Space:
      insert(" ");
      break;
    case EVKey::Backspace:
      if (mAllSelected) {
        mText.clear();
        mCaret = 0;
      } else if (mCaret > 0) {
        const int p = utf8::Prev(mText, mCaret);
        mText.erase(static_cast<size_t>(p), static_cast<size_t>(mCaret - p));
        mCaret = p;
      }
      mAllSelected = false;
      break;
    case EVKey::Delete:
      if (mAllSelected) {
        mText.clear();
        mCaret = 0;
      } else if (mCaret < n) {
        mText.erase(static_cast<size_t>(mCaret), static_cast<size_t>(utf8::Next(mText, mCaret) - mCaret));
      }
      mAllSelected = false;
      break;
    case EVKey::Left:
      mCaret = mAllSelected ? 0 : utf8::Prev(mText, mCaret);
      mAllSelected = false;
      break;
    case EVKey::Right:
      mCaret = mAllSelected ? n : utf8::Next(mText, mCaret);
      mAllSelected = false;
      break;
    case EVKey::Home:
      mCaret = 0;
      mAllSelected = false;
      break;
    case EVKey::End:
      mCaret = n;
      mAllSelected = false;
      break;
    default:
      break;
  }
  Invalidate();
  return true;  // every key belongs to the field while it edits
}

void ITextEntryControl::Draw(IGraphics& g) {
  const IRECT field = mBounds.GetPadded(1.f);
  g.FillRoundRect(theme::kField, field, 3.f);
  g.DrawRoundRect(theme::kFieldBorder, field, 3.f, nullptr, 1.f);
  IText style = mStyle;
  style.mFGColor = theme::kText;
  style.mVAlign = EVAlign::Middle;
  IRECT textBox = mBounds;
  const float w = g.MeasureText(style, mText.c_str(), textBox);
  if (w > mBounds.W() - 6.f) {
    // Too long for the box: keep the end (where one types) in view.
    style.mAlign = EAlign::Far;
    textBox = mBounds.GetPadded(-3.f, 0.f, -3.f, 0.f);
    g.MeasureText(style, mText.c_str(), textBox);
  }
  if (mAllSelected && !mText.empty()) g.FillRect(theme::kSelection, textBox.GetPadded(1.f, 0.f, 1.f, 0.f));
  g.DrawText(style, mText.c_str(), textBox);
  if (!mAllSelected && (mBlinkTicks / kBlinkTicks) % 2 == 0) {
    IRECT r = mBounds;
    const float cw = g.MeasureText(style, mText.substr(0, static_cast<size_t>(mCaret)).c_str(), r);
    const float cx = textBox.L + cw;
    g.DrawLine(theme::kText, cx, textBox.T + 1.f, cx, textBox.B - 1.f, nullptr, 1.f);
  }
}

}  // namespace iplug
