#pragma once
// One line of UTF-8 text being edited: a caret and a selection that runs from an anchor to the
// caret, both byte offsets on character boundaries. The editor's text fields (the value entry,
// the file chooser's name) keep their text in one, and draw and hit-test it through
// EditableTextView.
#include <string>
#include <vector>

#include "platform/graphics/IGraphicsStructs.h"

namespace iplug {

class IGraphics;

class EditableText {
 public:
  // maxChars / maxBytes: the longest text allowed (0: no limit).
  explicit EditableText(int maxChars = 0, int maxBytes = 0) : mMaxChars(maxChars), mMaxBytes(maxBytes) {}

  void SetLimits(int maxChars, int maxBytes) {
    mMaxChars = maxChars;
    mMaxBytes = maxBytes;
  }
  // Replaces the text; the caret goes to its end, with the whole text selected or nothing.
  void SetText(const std::string& text, bool selectAll);
  const std::string& Text() const { return mText; }
  int Caret() const { return mCaret; }
  int SelectionStart() const { return mAnchor < mCaret ? mAnchor : mCaret; }
  int SelectionEnd() const { return mAnchor < mCaret ? mCaret : mAnchor; }
  bool HasSelection() const { return mAnchor != mCaret; }
  bool AllSelected() const { return !mText.empty() && SelectionStart() == 0 && SelectionEnd() == Size(); }

  // The caret to pos (snapped back to a character boundary); extend keeps the anchor, so the
  // selection grows or shrinks, else the selection is dropped.
  void MoveTo(int pos, bool extend);
  void SelectAll();
  // The word (or the run of blanks, or the single other character) around pos.
  void SelectWordAt(int pos);

  // Edits replace the selection; each returns true when the text changed.
  // Typed text: control characters refused; what would pass the limits is not taken at all.
  bool Insert(const std::string& s);
  bool Backspace();      // the selection, else the character before the caret
  bool DeleteForward();  // the selection, else the character after the caret

  // The usual editing keys: characters and Space, Backspace, Delete, Left, Right, Home, End
  // (Shift extends the selection), Ctrl+A. True when the key was one of them.
  bool OnKey(const IKeyPress& key);

 private:
  int Size() const { return static_cast<int>(mText.size()); }
  bool EraseSelection();
  std::string mText;
  int mCaret = 0, mAnchor = 0;
  int mMaxChars = 0, mMaxBytes = 0;
};

// An EditableText drawn in a one-line box: a text that fits is placed as the style aligns it;
// a longer one scrolls sideways so that the caret stays in view, and only the characters
// wholly inside the box are drawn.
class EditableTextView {
 public:
  void Draw(IGraphics& g, const IText& style, const IRECT& box, const EditableText& t, bool caretShown);
  // The character boundary nearest to x, as the text lies in the box after the last Draw.
  int CaretAt(const IGraphics& g, const IText& style, const IRECT& box, const EditableText& t, float x);
  // The x of a character boundary in the box (after the last Draw's scrolling).
  float XOf(const IGraphics& g, const IText& style, const IRECT& box, const EditableText& t, int pos);
  void ResetScroll() { mScroll = 0.f; }

 private:
  // Widths of the text's heads, one per character boundary.
  const std::vector<std::pair<int, float>>& Offsets(const IGraphics& g, const IText& style, const std::string& text);
  void KeepCaretInView(float boxW, const EditableText& t, EAlign align);
  float mScroll = 0.f;
  std::string mMeasuredText;
  float mMeasuredSize = 0.f;
  std::string mMeasuredFont;
  std::vector<std::pair<int, float>> mOffsets;  // byte offset, width of the text before it
};

}  // namespace iplug
