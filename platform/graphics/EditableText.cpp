/*
 * Holds the editing model and its one-line view. EditableText keeps the caret and the anchor as
 * byte offsets, moves them one UTF-8 character at a time, and checks the length limits before any
 * insert. EditableTextView measures the width before each character boundary and caches it per
 * text, size and font. It also scrolls the text so the caret stays visible. Draw sets the scroll
 * that XOf and CaretAt then reuse, so hit-testing matches what was last drawn.
 */
#include "platform/graphics/EditableText.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"
#include "platform/graphics/Utf8.h"

namespace iplug {

namespace {

enum class CharKind { Blank, Word, Other };

// Classifies by the single byte at pos, which must be in range. A multi-byte character is classed
// from its lead byte. OR with 0x20 maps 'A'..'Z' onto 'a'..'z', so one range test covers both
// cases.
CharKind KindAt(const std::string& s, int pos) {
  const unsigned char c = static_cast<unsigned char>(s[static_cast<size_t>(pos)]);
  if (c == ' ') return CharKind::Blank;
  // Letters, digits and every character beyond ASCII count as word characters.
  if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return CharKind::Word;
  return CharKind::Other;
}

}  // namespace

void EditableText::SetText(const std::string& text, bool selectAll) {
  mText = text;
  // Size() counts bytes, so the caret lands after the last byte.
  mCaret = Size();
  mAnchor = selectAll ? 0 : mCaret;
}

void EditableText::MoveTo(int pos, bool extend) {
  // The position is clamped to 0..Size(), then stepped back over continuation bytes. For example,
  // in "aé" (bytes 61 C3 A9) pos 2 lands on A9 and snaps back to 1.
  pos = std::clamp(pos, 0, Size());
  while (pos > 0 && pos < Size() && utf8::IsContinuation(mText[static_cast<size_t>(pos)])) --pos;
  mCaret = pos;
  if (!extend) mAnchor = pos;
}

void EditableText::SelectAll() {
  mAnchor = 0;
  mCaret = Size();
}

void EditableText::SelectWordAt(int pos) {
  MoveTo(pos, false);
  // On empty text only the caret move at 0 happens.
  if (mText.empty()) return;
  // The character under pos: the one after it, or the last one at the end.
  int at = mCaret < Size() ? mCaret : utf8::Prev(mText, Size());
  const CharKind kind = KindAt(mText, at);
  int start = at, end = utf8::Next(mText, at);
  // Another character selects only itself. Blanks and word characters extend both ways over the
  // same kind: in "ab cd" at pos 1 the selection becomes 0..2.
  if (kind != CharKind::Other) {
    while (start > 0 && KindAt(mText, utf8::Prev(mText, start)) == kind) start = utf8::Prev(mText, start);
    while (end < Size() && KindAt(mText, end) == kind) end = utf8::Next(mText, end);
  }
  mAnchor = start;
  mCaret = end;
}

bool EditableText::EraseSelection() {
  if (!HasSelection()) return false;
  const int from = SelectionStart();
  mText.erase(static_cast<size_t>(from), static_cast<size_t>(SelectionEnd() - from));
  mCaret = mAnchor = from;
  return true;
}

bool EditableText::Insert(const std::string& s) {
  if (!utf8::IsPrintable(s)) return false;
  // The limits are checked on the text as it would be after the selection is replaced: the counts
  // without the selected part, plus the new part. For example, "hello" with "ll" selected and
  // maxChars 5, typing "xyz", gives 5-2+3=6, so the insert is refused whole.
  const std::string selected = mText.substr(static_cast<size_t>(SelectionStart()),
                                            static_cast<size_t>(SelectionEnd() - SelectionStart()));
  const int chars = utf8::Count(mText) - utf8::Count(selected) + utf8::Count(s);
  const int bytes = Size() - static_cast<int>(selected.size()) + static_cast<int>(s.size());
  if ((mMaxChars > 0 && chars > mMaxChars) || (mMaxBytes > 0 && bytes > mMaxBytes)) return false;
  // Erasing moves the caret to the selection start, which is where the new text goes.
  EraseSelection();
  mText.insert(static_cast<size_t>(mCaret), s);
  mCaret += static_cast<int>(s.size());
  mAnchor = mCaret;
  return true;
}

bool EditableText::Backspace() {
  if (EraseSelection()) return true;
  if (mCaret == 0) return false;
  const int p = utf8::Prev(mText, mCaret);
  mText.erase(static_cast<size_t>(p), static_cast<size_t>(mCaret - p));
  mCaret = mAnchor = p;
  return true;
}

bool EditableText::DeleteForward() {
  if (EraseSelection()) return true;
  if (mCaret >= Size()) return false;
  // The anchor is left alone: with no selection it already equals the caret, and the caret does
  // not move.
  mText.erase(static_cast<size_t>(mCaret), static_cast<size_t>(utf8::Next(mText, mCaret) - mCaret));
  return true;
}

bool EditableText::OnKey(const IKeyPress& key) {
  const bool shift = key.S;
  switch (key.mKey) {
    case EVKey::Char:
      // Ctrl+A is checked before other C or A characters, which are refused so the caller can
      // handle them.
      if (key.C && (key.mUTF8 == "a" || key.mUTF8 == "A")) {
        SelectAll();
        return true;
      }
      if (key.C || key.A) return false;
      // A refused insert still counts as handled, so the key is not passed on.
      Insert(key.mUTF8);
      return true;
    case EVKey::Space: Insert(" "); return true;
    case EVKey::Backspace: Backspace(); return true;
    case EVKey::Delete: DeleteForward(); return true;
    case EVKey::Left:
      // Without Shift a selection collapses to its start.
      MoveTo(HasSelection() && !shift ? SelectionStart() : utf8::Prev(mText, mCaret), shift);
      return true;
    case EVKey::Right:
      MoveTo(HasSelection() && !shift ? SelectionEnd() : utf8::Next(mText, mCaret), shift);
      return true;
    case EVKey::Home: MoveTo(0, shift); return true;
    case EVKey::End: MoveTo(Size(), shift); return true;
    default: return false;
  }
}

// --- EditableTextView

const std::vector<std::pair<int, float>>& EditableTextView::Offsets(const IGraphics& g, const IText& style,
                                                                    const std::string& text) {
  // The text is re-measured only when the text, size or font changes. The empty check forces a
  // measurement on first use.
  if (text == mMeasuredText && style.mSize == mMeasuredSize && style.mFont == mMeasuredFont && !mOffsets.empty())
    return mOffsets;
  mMeasuredText = text;
  mMeasuredSize = style.mSize;
  mMeasuredFont = style.mFont;
  mOffsets.clear();
  // There is one entry per boundary, the end included. Even empty text yields (0, 0), and back()
  // is always the full width.
  for (int pos = 0;; pos = utf8::Next(text, pos)) {
    IRECT r;
    // Each width measures the whole prefix up to pos, so the cost grows with the square of the
    // text length.
    mOffsets.emplace_back(pos, pos == 0 ? 0.f : g.MeasureText(style, text.substr(0, static_cast<size_t>(pos)).c_str(), r));
    if (pos >= static_cast<int>(text.size())) break;
  }
  return mOffsets;
}

void EditableTextView::KeepCaretInView(float boxW, const EditableText& t, EAlign align) {
  // This relies on Offsets having just run for this text, which leaves mOffsets non-empty.
  const float total = mOffsets.back().second;
  float caretX = 0.f;
  for (const auto& [pos, x] : mOffsets)
    if (pos == t.Caret()) caretX = x;
  if (total <= boxW) {
    // A text that fits sits where the style puts it.
    mScroll = align == EAlign::Center ? -(boxW - total) / 2.f : align == EAlign::Far ? -(boxW - total) : 0.f;
    return;
  }
  // A quarter of the box of context beside the caret when it leaves the view.
  if (caretX - mScroll > boxW) mScroll = caretX - boxW * 0.75f;
  if (caretX - mScroll < 0.f) mScroll = caretX - boxW * 0.25f;
  // The clamp keeps the scroll within the overflow. With a box of 100 and text of 300, a caret at
  // 250 with scroll 0 gives 250-0>100, so the scroll becomes 175. That lies under the maximum of
  // 200, and the caret sits at 75 in the box.
  mScroll = std::clamp(mScroll, 0.f, total - boxW);
}

float EditableTextView::XOf(const IGraphics& g, const IText& style, const IRECT& box, const EditableText& t, int pos) {
  for (const auto& [p, x] : Offsets(g, style, t.Text()))
    if (p >= pos) return box.L + x - mScroll;
  return box.L + mOffsets.back().second - mScroll;
}

// Picks the nearest boundary by distance. Ties go to the earlier boundary, because only a strictly
// smaller distance replaces it.
int EditableTextView::CaretAt(const IGraphics& g, const IText& style, const IRECT& box, const EditableText& t, float x) {
  int best = 0;
  float bestDist = 1e9f;
  for (const auto& [pos, w] : Offsets(g, style, t.Text())) {
    const float d = std::abs(box.L + w - mScroll - x);
    if (d < bestDist) {
      bestDist = d;
      best = pos;
    }
  }
  return best;
}

void EditableTextView::Draw(IGraphics& g, const IText& style, const IRECT& box, const EditableText& t,
                            bool caretShown) {
  const std::vector<std::pair<int, float>>& offsets = Offsets(g, style, t.Text());
  // The scroll must be settled before the visible range below is worked out.
  KeepCaretInView(box.W(), t, style.mAlign);
  // The characters wholly inside the box.
  int from = -1, to = 0;
  for (const auto& [pos, x] : offsets) {
    // A half-pixel tolerance keeps a boundary that sits exactly on a box edge.
    if (x - mScroll < -0.5f) continue;
    if (x - mScroll > box.W() + 0.5f) break;
    if (from < 0) from = pos;
    to = pos;
  }
  IText s = style;
  s.mAlign = EAlign::Near;
  const float left = box.L + (from < 0 ? 0.f : XOf(g, style, box, t, from) - box.L);
  if (t.HasSelection()) {
    // The selection highlight is clamped to the box, so scrolled-off parts do not spill over.
    const float a = std::clamp(XOf(g, style, box, t, t.SelectionStart()), box.L, box.R);
    const float b = std::clamp(XOf(g, style, box, t, t.SelectionEnd()), box.L, box.R);
    IRECT line = box;
    // An empty string is measured only for the line's vertical extent, which is written into line.
    g.MeasureText(s, "", line);
    g.FillRect(theme::kSelection, IRECT(a, line.T, b + 1.f, line.B));
  }
  if (from >= 0 && to > from)
    g.DrawText(s, t.Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)).c_str(),
               IRECT(left, box.T, box.R + 1.f, box.B));
  if (caretShown) {
    // Rounding and then adding 0.5 puts the one-pixel caret on a pixel centre, so it stays sharp.
    const float cx = std::round(XOf(g, style, box, t, t.Caret())) + 0.5f;
    IRECT line = box;
    g.MeasureText(s, "", line);
    g.DrawLine(style.mFGColor, cx, line.T + 1.f, cx, line.B - 1.f, nullptr, 1.f);
  }
}

}  // namespace iplug
