/*
 * Shows a message box as a modal overlay across the whole editor and reports the answer through a
 * completion callback. The constructor fixes the buttons in drawing order. Layout wraps the text
 * and sizes the panel, caching the result until the editor's bounds or total scale change; the
 * layout getters and Draw call it first, so they read a current layout. Mouse and key handlers map
 * input onto the button rectangles and end in Close, which runs the completion once. Text too long
 * for the editor is first set at a smaller zoom, then cut to the lines that fit.
 */
#include "platform/graphics/MessageBoxOverlay.h"

#include <algorithm>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"
#include "platform/graphics/Utf8.h"

namespace iplug {

namespace {
// The starting zoom for every size in the box; Layout may lower it for a long text.
float Zoom(const IGraphics& g) { return theme::DialogZoom(g); }

// Where a line too wide for maxW is cut: after the last '/' that keeps the head within maxW
// (a path breaks between its folders), else after the last whole character that fits; at
// least one character.
template <typename Width>
size_t BreakLongWord(const std::string& line, float maxW, const Width& width) {
  // Collects the end offset of every character through utf8::Next, the last one equal to
  // line.size(); one entry is pushed before any test, so ends is never empty.
  std::vector<size_t> ends;  // the byte offset after each character
  for (int i = utf8::Next(line, 0);; i = utf8::Next(line, i)) {
    ends.push_back(static_cast<size_t>(i));
    if (i >= static_cast<int>(line.size())) break;
  }
  // The longest head that fits (the first character always goes).
  size_t lo = 0, hi = ends.size() - 1;
  while (lo < hi) {
    // Binary search over character counts: mid rounds up so lo always moves and the loop ends; lo
    // stays 0 when not even the first character fits, giving a one-character cut.
    const size_t mid = (lo + hi + 1) / 2;
    if (width(line.substr(0, ends[mid])) <= maxW) lo = mid;
    else hi = mid - 1;
  }
  const size_t fit = ends[lo];
  // A slash is looked for only before the fitting head's last byte, and wins when it keeps more
  // than half of fit. Example: "/usr/local/share" with 14 bytes fitting finds the slash at 10, and
  // 11 > 7, so the cut falls after "/usr/local/".
  const size_t slash = fit > 1 ? line.rfind('/', fit - 2) : std::string::npos;
  return slash != std::string::npos && slash + 1 > fit / 2 ? slash + 1 : fit;
}
}  // namespace

IMessageBoxOverlay::IMessageBoxOverlay(IGraphics& g, std::string text, std::string caption, EMsgBoxType type,
                                       std::function<void(EMsgBoxResult)> completion)
    : IOverlay(g), mText(std::move(text)), mCaption(std::move(caption)), mType(type),
      mCompletion(std::move(completion)) {
  // Left to right; the right-most is the default answer (Enter), the left-most the escape.
  switch (type) {
    // mButtons is in drawing order, left to right; OnKeyDown and Draw treat back() as the default
    // answer and front() as the escape.
    case kMB_OKCANCEL: mButtons = {kCANCEL, kOK}; break;
    case kMB_YESNO: mButtons = {kNO, kYES}; break;
    default: mButtons = {kOK}; break;
  }
  Invalidate();
}

const char* IMessageBoxOverlay::GetButtonLabel(int i) const {
  switch (mButtons[i]) {
    case kOK: return "OK";
    case kCANCEL: return "Cancel";
    case kYES: return "Yes";
    case kNO: return "No";
    default: return "";
  }
}

// The whole editor, since Draw dims everything behind the panel.
IRECT IMessageBoxOverlay::GetRECT() const { return mGraphics.GetBounds(); }

void IMessageBoxOverlay::Layout() const {
  // Rebuilt only on first use or when the bounds or total scale differ from those recorded, which
  // is why the layout fields are mutable and const getters can call this.
  if (mLaidOut && mLaidOutBounds == mGraphics.GetBounds() && mLaidOutScale == mGraphics.GetTotalScale()) return;
  mLaidOutBounds = mGraphics.GetBounds();
  mLaidOutScale = mGraphics.GetTotalScale();
  const IRECT area = mGraphics.GetBounds().GetPadded(-12.f);
  // A text too long for the editor at the dialog's zoom is set smaller until every line fits.
  float z = Zoom(mGraphics);
  // At most 12 passes; each scales z by the ratio of available to needed height with 1% slack,
  // never below half. Example: 400 needed in 300 of room gives a factor of 0.7425.
  for (int attempt = 0; attempt < 12; ++attempt) {
    const float needed = LayoutAt(z, area);
    if (needed <= area.H()) break;
    z *= std::max(0.5f, area.H() / needed * 0.99f);
  }
  const float captionH = mCaption.empty() ? 0.f : 28.f * z;
  const float pad = theme::kPadding * 1.4f * z;
  // If the last zoom still does not fit, lines are cut to the room left beside caption, paddings
  // and button row, at least one; the cast drops the fraction, so room for 7.6 lines keeps 7.
  const float maxLines = std::max(1.f, (area.H() - captionH - 3.f * pad - theme::kButtonHeight * z) / mLineHeight);
  if (static_cast<float>(mLines.size()) > maxLines) mLines.resize(static_cast<size_t>(maxLines));
  const float h = captionH + pad + static_cast<float>(mLines.size()) * mLineHeight + pad + theme::kButtonHeight * z + pad;
  // The panel is capped at the area's height and centred in the full editor bounds, not in the
  // padded area.
  mPanel = mGraphics.GetBounds().GetCentredInside(mPanelW, std::min(h, area.H()));
  mTextTop = mPanel.T + captionH + pad;
  mZoom = z;
  mLaidOut = true;
}

// Wraps the text at zoom z into mLines and mPanelW; returns the height the box needs.
float IMessageBoxOverlay::LayoutAt(float z, const IRECT& area) const {
  const float pad = theme::kPadding * 1.4f * z;
  const IText text = theme::DialogText(mGraphics.GetDialogFontID(), theme::kFontSize * z, theme::kText);
  const float maxW = std::min(480.f * z, area.W());
  const float textMaxW = maxW - 2.f * pad;
  auto width = [&](const std::string& s) {
    IRECT r;
    return mGraphics.MeasureText(text, s.c_str(), r);
  };
  // Break the text at its newlines (a final one ends the last line), then wrap each paragraph
  // at blanks, and a word too long for a line (a folder path) inside the word.
  mLines.clear();
  float widest = 0.f;
  size_t start = 0;
  // The second test lets an empty text run once and give one empty line; a text ending in a
  // newline stops there, because start then equals the size.
  while (start < mText.size() || (start == 0 && mText.empty())) {
    size_t nl = mText.find('\n', start);
    if (nl == std::string::npos) nl = mText.size();
    const std::string para = mText.substr(start, nl - start);
    std::string line;
    size_t p = 0;
    // Words are split at single spaces, so two spaces in a row give an empty word and the doubled
    // blank is kept; p passes the end only after the last word, hence <=.
    while (p <= para.size()) {
      size_t sp = para.find(' ', p);
      if (sp == std::string::npos) sp = para.size();
      std::string word = para.substr(p, sp - p);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A line's first word is always taken, even when too wide; the loop below breaks it.
      if (line.empty() || width(candidate) <= textMaxW) {
        line = candidate;
      } else {
        mLines.push_back(line);
        line = word;
      }
      // Only a line holding one word can be too wide here, because a candidate with a blank is
      // taken only when it fits.
      while (width(line) > textMaxW) {
        const size_t cut = BreakLongWord(line, textMaxW, width);
        mLines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
      p = sp + 1;
    }
    // A paragraph's last line is pushed even when empty, so blank lines in the text stay.
    mLines.push_back(line);
    start = nl + 1;
  }
  for (const std::string& l : mLines) {
    IRECT r;
    widest = std::max(widest, mGraphics.MeasureText(text, l.c_str(), r));
  }
  IRECT r;
  mGraphics.MeasureText(text, "Ag", r);
  // 1.25 times the height of a sample with an ascender and a descender.
  mLineHeight = r.H() * 1.25f;
  const float captionH = mCaption.empty() ? 0.f : 28.f * z;
  const float buttonsW = static_cast<float>(mButtons.size()) * (theme::kButtonWidth * z + 8.f * z);
  // Wide enough for the widest line or the button row, plus padding; the lower bound min(280z,
  // area width) never exceeds maxW, since 280z is below 480z.
  mPanelW = std::clamp(std::max(widest, buttonsW) + 2.f * pad, std::min(280.f * z, area.W()), std::max(maxW, 1.f));
  return captionH + pad + static_cast<float>(mLines.size()) * mLineHeight + pad + theme::kButtonHeight * z + pad;
}

std::string IMessageBoxOverlay::GetLine(int i) const {
  Layout();
  // Precondition: i lies within NLines(); it is not checked.
  return mLines[static_cast<size_t>(i)];
}

int IMessageBoxOverlay::NLines() const {
  Layout();
  return static_cast<int>(mLines.size());
}

IRECT IMessageBoxOverlay::GetLineRect(int i) const {
  Layout();
  const float pad = theme::kPadding * 1.4f * mZoom;
  const float y = mTextTop + static_cast<float>(i) * mLineHeight;
  return IRECT(mPanel.L + pad, y, mPanel.R - pad, y + mLineHeight);
}

IText IMessageBoxOverlay::GetLineText() const {
  Layout();
  return theme::DialogText(mGraphics.GetDialogFontID(), theme::kFontSize * mZoom, theme::kText, EAlign::Near,
                           EVAlign::Top);
}

IRECT IMessageBoxOverlay::GetPanelRect() const {
  Layout();
  return mPanel;
}

IRECT IMessageBoxOverlay::GetButtonRect(int i) const {
  Layout();
  const float z = mZoom;
  const float pad = theme::kPadding * 1.4f * z;
  const float bw = theme::kButtonWidth * z, bh = theme::kButtonHeight * z, gap = 8.f * z;
  const int n = NButtons();
  // Buttons are right-aligned: the last ends one padding from the panel's right edge, each earlier
  // one bw + gap further left. Example: of two buttons, button 0 ends at mPanel.R - pad - (bw +
  // gap).
  const float right = mPanel.R - pad - static_cast<float>(n - 1 - i) * (bw + gap);
  return IRECT(right - bw, mPanel.B - pad - bh, right, mPanel.B - pad);
}

void IMessageBoxOverlay::Close(EMsgBoxResult result) {
  // The flag makes the completion run at most once, whatever input follows.
  if (mClosed) return;
  mClosed = true;
  Invalidate();
  if (mCompletion) mCompletion(result);
}

bool IMessageBoxOverlay::OnMouseDown(float x, float y, const IMouseMod&) {
  // Remembers the button under the press; elsewhere mPressed keeps the -1 the last release left.
  for (int i = 0; i < NButtons(); ++i)
    if (GetButtonRect(i).Contains(x, y)) mPressed = i;
  Invalidate();
  return true;
}

bool IMessageBoxOverlay::OnMouseUp(float x, float y, const IMouseMod&) {
  const int pressed = mPressed;
  mPressed = -1;
  Invalidate();
  // Answers only when released over the button that was pressed, so dragging off it cancels.
  if (pressed >= 0 && GetButtonRect(pressed).Contains(x, y)) Close(mButtons[pressed]);
  return true;
}

bool IMessageBoxOverlay::OnMouseOver(float x, float y, const IMouseMod&) {
  int hover = -1;
  for (int i = 0; i < NButtons(); ++i)
    if (GetButtonRect(i).Contains(x, y)) hover = i;
  if (hover != mHover) {
    mHover = hover;
    Invalidate();
  }
  return true;
}

bool IMessageBoxOverlay::OnKeyDown(const IKeyPress& key) {
  // Enter and Space give the right-most button's answer, Escape the left-most; a lone OK answers
  // to both.
  if (key.mKey == EVKey::Enter || key.mKey == EVKey::Space) Close(mButtons.back());
  else if (key.mKey == EVKey::Escape) Close(mButtons.front());
  return true;
}

void IMessageBoxOverlay::Draw(IGraphics& g) {
  Layout();
  const float z = mZoom;
  const float pad = theme::kPadding * 1.4f * z;
  const float radius = theme::kCornerRadius * 1.5f * z;
  g.FillRect(theme::kDim, g.GetBounds());
  g.FillRoundRect(theme::kShadow, mPanel.GetTranslated(2.f * z, 3.f * z).GetPadded(1.f), radius);
  g.FillRoundRect(theme::kPanel, mPanel, radius);
  if (!mCaption.empty()) {
    const IRECT bar = mPanel.GetFromTop(28.f * z);
    g.FillRoundRect(theme::kCaptionBar, bar, radius);
    // The rounded bar's lower corners are squared off by a plain strip one radius high, so only
    // the panel's top corners stay round.
    g.FillRect(theme::kCaptionBar, bar.GetFromBottom(radius));
    g.DrawLine(theme::kSeparator, bar.L, bar.B, bar.R, bar.B);
    const IText ct = theme::DialogText(g.GetDialogFontID(), theme::kCaptionFontSize * z, theme::kTextMuted);
    g.DrawText(ct, mCaption.c_str(), bar.GetPadded(-pad, 0.f, -pad, 0.f));
  }
  g.DrawRoundRect(theme::kPanelBorder, mPanel, radius, nullptr, 1.f);
  const IText t = GetLineText();
  for (int i = 0; i < NLines(); ++i) {
    const std::string line = GetLine(i);
    g.DrawText(t, line.c_str(), GetLineRect(i));
  }
  for (int i = 0; i < NButtons(); ++i) {
    const IRECT b = GetButtonRect(i);
    // The right-most button, the one Enter picks, is drawn as primary; hovered or pressed buttons
    // take the hover colours.
    const bool primary = i == NButtons() - 1;
    const bool hot = i == mHover || i == mPressed;
    const IColor& fill = primary ? (hot ? theme::kButtonPrimaryHover : theme::kButtonPrimary)
                                 : (hot ? theme::kButtonHover : theme::kButton);
    g.FillRoundRect(fill, b, 3.f * z);
    const IText bt = theme::DialogText(g.GetDialogFontID(), theme::kFontSize * z, theme::kHighlightText, EAlign::Center);
    g.DrawText(bt, GetButtonLabel(i), b);
  }
}

}  // namespace iplug
