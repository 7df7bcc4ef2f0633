#include "platform/graphics/FileDialogOverlay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"
#include "platform/graphics/Utf8.h"

namespace iplug {

namespace {

constexpr int kBlinkTicks = 25;

bool EndsWithExtension(const std::string& name, const std::string& ext) {
  if (ext.empty()) return true;
  if (name.size() <= ext.size() + 1) return false;
  const size_t dot = name.size() - ext.size() - 1;
  if (name[dot] != '.') return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) != std::tolower(static_cast<unsigned char>(ext[i])))
      return false;
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// "/a/very/long/folder" -> "/a/ver…/folder" to fit maxChars bytes (on character boundaries).
std::string ShortenPath(const std::string& s, size_t maxChars) {
  if (s.size() <= maxChars || maxChars < 8) return s;
  size_t head = maxChars / 3, tail = maxChars - head - 3;
  while (head > 0 && utf8::IsContinuation(s[head])) --head;
  size_t from = s.size() - tail;
  while (from < s.size() && utf8::IsContinuation(s[from])) ++from;
  return s.substr(0, head) + "..." + s.substr(from);
}

}  // namespace

IFileDialogOverlay::IFileDialogOverlay(IGraphics& g, std::string fileName, std::string folder, EFileAction action,
                                       std::string ext, Completion completion)
    : IOverlay(g), mFolder(std::move(folder)), mExt(std::move(ext)), mAction(action),
      mCompletion(std::move(completion)) {
  while (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
  if (!mExt.empty() && mExt.front() == '.') mExt.erase(0, 1);
  // Only a name is offered for saving; a path in it is not ours to follow.
  if (const size_t slash = fileName.find_last_of('/'); slash != std::string::npos) fileName.erase(0, slash + 1);
  mName = fileName;
  Rescan();
  Invalidate();
}

void IFileDialogOverlay::Rescan() {
  mFiles.clear();
  if (DIR* d = opendir(mFolder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.' || !EndsWithExtension(name, mExt)) continue;
      if (IsRegularFile(mFolder + "/" + name)) mFiles.push_back(name);
    }
    closedir(d);
  }
  std::sort(mFiles.begin(), mFiles.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  mSelected = -1;
  mScroll = 0;
  if (mAction == EFileAction::Save) {
    for (int i = 0; i < static_cast<int>(mFiles.size()); ++i)
      if (mFiles[i] == mName) mSelected = i;
  }
  Invalidate();
}

IRECT IFileDialogOverlay::GetRECT() const { return mGraphics.GetBounds(); }

IRECT IFileDialogOverlay::Panel() const {
  const float z = theme::DialogZoom(mGraphics);
  const IRECT area = mGraphics.GetBounds().GetPadded(-12.f);
  return mGraphics.GetBounds().GetCentredInside(std::min(520.f * z, area.W()), std::min(400.f * z, area.H()));
}

float IFileDialogOverlay::RowHeight() const { return theme::kItemHeight * theme::DialogZoom(mGraphics); }

IRECT IFileDialogOverlay::GetListRect() const {
  const float z = theme::DialogZoom(mGraphics);
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  const float top = p.T + 28.f * z + 24.f * z;
  float bottom = p.B - pad - theme::kButtonHeight * z - pad;
  if (mAction == EFileAction::Save) bottom -= theme::kButtonHeight * z + pad;
  return IRECT(p.L + pad, top, p.R - pad, std::max(top + RowHeight(), bottom));
}

int IFileDialogOverlay::VisibleRows() const {
  return std::max(1, static_cast<int>((GetListRect().H() - 4.f) / RowHeight()));
}

IRECT IFileDialogOverlay::GetFileRect(int idx) const {
  if (idx < mScroll || idx >= mScroll + VisibleRows() || idx >= static_cast<int>(mFiles.size())) return IRECT();
  const IRECT l = GetListRect();
  const float t = l.T + 2.f + static_cast<float>(idx - mScroll) * RowHeight();
  return IRECT(l.L + 2.f, t, l.R - 2.f, t + RowHeight());
}

IRECT IFileDialogOverlay::GetNameFieldRect() const {
  if (mAction != EFileAction::Save) return IRECT();
  const float z = theme::DialogZoom(mGraphics);
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  const float b = p.B - pad - theme::kButtonHeight * z - pad;
  return IRECT(p.L + pad + 52.f * z, b - theme::kButtonHeight * z, p.R - pad, b);
}

IRECT IFileDialogOverlay::GetConfirmButtonRect() const {
  const float z = theme::DialogZoom(mGraphics);
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  return IRECT(p.R - pad - theme::kButtonWidth * z, p.B - pad - theme::kButtonHeight * z, p.R - pad, p.B - pad);
}

IRECT IFileDialogOverlay::GetCancelButtonRect() const {
  const float z = theme::DialogZoom(mGraphics);
  const IRECT c = GetConfirmButtonRect();
  return c.GetTranslated(-(theme::kButtonWidth + 8.f) * z, 0.f);
}

void IFileDialogOverlay::Select(int idx) {
  if (idx < 0 || idx >= static_cast<int>(mFiles.size())) return;
  mSelected = idx;
  EnsureVisible(idx);
  if (mAction == EFileAction::Save) SetName(mFiles[idx]);
  Invalidate();
}

void IFileDialogOverlay::EnsureVisible(int idx) {
  const int rows = VisibleRows();
  if (idx < mScroll) mScroll = idx;
  if (idx >= mScroll + rows) mScroll = idx - rows + 1;
  mScroll = std::clamp(mScroll, 0, std::max(0, static_cast<int>(mFiles.size()) - rows));
}

void IFileDialogOverlay::SetName(const std::string& name) {
  mName = name;
  mNameAllSelected = true;
  mError.clear();
}

std::string IFileDialogOverlay::ChosenPath(std::string& error) const {
  error.clear();
  if (mFolder.empty()) {
    error = "There is no folder for these files.";
    return std::string();
  }
  if (mAction == EFileAction::Open) {
    if (mSelected < 0 || mSelected >= static_cast<int>(mFiles.size())) return std::string();
    const std::string path = mFolder + "/" + mFiles[mSelected];
    if (!IsRegularFile(path)) {
      error = "The file no longer exists.";
      return std::string();
    }
    return path;
  }
  size_t b = mName.find_first_not_of(' '), e = mName.find_last_not_of(' ');
  std::string name = b == std::string::npos ? std::string() : mName.substr(b, e - b + 1);
  if (name.empty()) {
    error = "Type a name for the file.";
    return std::string();
  }
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.' ||
      !utf8::IsPrintable(name)) {
    error = "A name cannot contain / or \\ or start with a dot.";
    return std::string();
  }
  if (!EndsWithExtension(name, mExt)) name += "." + mExt;
  if (name.size() > 255) {
    error = "The name is too long.";
    return std::string();
  }
  const std::string path = mFolder + "/" + name;
  if (Exists(path) && !IsRegularFile(path)) {
    error = "That name belongs to a folder.";
    return std::string();
  }
  return path;
}

void IFileDialogOverlay::Confirm() {
  if (mClosed || mAsking) return;
  const std::string path = ChosenPath(mError);
  Invalidate();
  if (path.empty()) return;
  if (mAction == EFileAction::Save && Exists(path)) {
    mAsking = true;
    const std::string name = path.substr(mFolder.size() + 1);
    mGraphics.ShowMessageBox(("A file named \"" + name + "\" already exists in this folder.\nDo you want to replace it?").c_str(),
                             "Replace file", kMB_YESNO, [this, path](EMsgBoxResult r) {
                               mAsking = false;
                               if (r == kYES) Finish(path);
                             });
    return;
  }
  Finish(path);
}

void IFileDialogOverlay::CancelDialog() {
  if (!mClosed && !mAsking) Finish(std::string());
}

void IFileDialogOverlay::Finish(const std::string& path) {
  mClosed = true;
  Invalidate();
  if (mCompletion) mCompletion(path, mFolder);
}

void IFileDialogOverlay::OnTick() {
  if (mAction == EFileAction::Save && !mClosed && ++mBlinkTicks % kBlinkTicks == 0) Invalidate();
}

bool IFileDialogOverlay::OnMouseDown(float x, float y, const IMouseMod&) {
  if (mClosed) return true;
  if (GetConfirmButtonRect().Contains(x, y)) mPressedButton = 0;
  else if (GetCancelButtonRect().Contains(x, y)) mPressedButton = 1;
  else if (GetNameFieldRect().Contains(x, y)) mNameAllSelected = false;
  for (int i = mScroll; i < static_cast<int>(mFiles.size()); ++i)
    if (GetFileRect(i).Contains(x, y)) Select(i);
  Invalidate();
  return true;
}

bool IFileDialogOverlay::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  for (int i = mScroll; i < static_cast<int>(mFiles.size()); ++i) {
    if (GetFileRect(i).Contains(x, y)) {
      Select(i);
      Confirm();
      return true;
    }
  }
  return OnMouseDown(x, y, mod);
}

bool IFileDialogOverlay::OnMouseUp(float x, float y, const IMouseMod&) {
  const int pressed = mPressedButton;
  mPressedButton = -1;
  Invalidate();
  if (pressed == 0 && GetConfirmButtonRect().Contains(x, y)) Confirm();
  else if (pressed == 1 && GetCancelButtonRect().Contains(x, y)) CancelDialog();
  return true;
}

bool IFileDialogOverlay::OnMouseWheel(float, float, const IMouseMod&, float d) {
  const int rows = VisibleRows();
  mScroll = std::clamp(mScroll - static_cast<int>(d * 3.f), 0, std::max(0, static_cast<int>(mFiles.size()) - rows));
  Invalidate();
  return true;
}

bool IFileDialogOverlay::OnMouseOver(float x, float y, const IMouseMod&) {
  int hover = GetConfirmButtonRect().Contains(x, y) ? 0 : (GetCancelButtonRect().Contains(x, y) ? 1 : -1);
  if (hover != mHoverButton) {
    mHoverButton = hover;
    Invalidate();
  }
  return true;
}

bool IFileDialogOverlay::OnKeyDown(const IKeyPress& key) {
  if (mClosed) return true;
  mBlinkTicks = 0;
  const int n = static_cast<int>(mFiles.size());
  switch (key.mKey) {
    case EVKey::Enter: Confirm(); return true;
    case EVKey::Escape: CancelDialog(); return true;
    case EVKey::Up: Select(mSelected < 0 ? n - 1 : std::max(0, mSelected - 1)); return true;
    case EVKey::Down: Select(mSelected < 0 ? 0 : std::min(n - 1, mSelected + 1)); return true;
    case EVKey::PageUp: Select(std::max(0, mSelected - VisibleRows())); return true;
    case EVKey::PageDown: Select(std::min(n - 1, std::max(0, mSelected) + VisibleRows())); return true;
    default: break;
  }
  if (mAction != EFileAction::Save) return true;
  // The name field takes the typing.
  if (key.mKey == EVKey::Char || key.mKey == EVKey::Space) {
    const std::string s = key.mKey == EVKey::Space ? " " : key.mUTF8;
    if (utf8::IsPrintable(s)) {
      if (mNameAllSelected) mName.clear();
      if (mName.size() + s.size() <= 255) mName += s;
    }
  } else if (key.mKey == EVKey::Backspace || key.mKey == EVKey::Delete) {
    if (mNameAllSelected) mName.clear();
    else mName.erase(static_cast<size_t>(utf8::Prev(mName, static_cast<int>(mName.size()))));
  }
  mNameAllSelected = false;
  mError.clear();
  Invalidate();
  return true;
}

void IFileDialogOverlay::Draw(IGraphics& g) {
  const float z = theme::DialogZoom(g);
  const float pad = theme::kPadding * z;
  const float radius = theme::kCornerRadius * 1.5f * z;
  const std::string font = g.GetDialogFontID();
  const IRECT p = Panel();
  g.FillRect(theme::kDim, g.GetBounds());
  g.FillRoundRect(theme::kShadow, p.GetTranslated(2.f * z, 3.f * z).GetPadded(1.f), radius);
  g.FillRoundRect(theme::kPanel, p, radius);
  // Caption: what the chooser does and with which files.
  const IRECT bar = p.GetFromTop(28.f * z);
  g.FillRoundRect(theme::kCaptionBar, bar, radius);
  g.FillRect(theme::kCaptionBar, bar.GetFromBottom(radius));
  g.DrawLine(theme::kSeparator, bar.L, bar.B, bar.R, bar.B);
  const std::string caption = std::string(mAction == EFileAction::Open ? "Open" : "Save") +
                              (mExt.empty() ? std::string() : " ." + mExt + " file");
  g.DrawText(theme::DialogText(font, theme::kCaptionFontSize * z, theme::kText), caption.c_str(),
             bar.GetPadded(-pad, 0.f, -pad, 0.f));
  g.DrawRoundRect(theme::kPanelBorder, p, radius, nullptr, 1.f);
  // The folder, shortened in the middle to fit.
  const IText muted = theme::DialogText(font, (theme::kFontSize - 1.f) * z, theme::kTextMuted);
  const IRECT folderLine(p.L + pad, bar.B, p.R - pad, bar.B + 24.f * z);
  size_t maxChars = mFolder.size();
  IRECT r;
  while (maxChars > 8 && g.MeasureText(muted, ShortenPath(mFolder, maxChars).c_str(), r) > folderLine.W()) --maxChars;
  g.DrawText(muted, ShortenPath(mFolder, maxChars).c_str(), folderLine);
  // The list.
  const IRECT list = GetListRect();
  g.FillRoundRect(theme::kField, list, 3.f * z);
  g.DrawRoundRect(theme::kSeparator, list, 3.f * z, nullptr, 1.f);
  const IText item = theme::DialogText(font, theme::kFontSize * z, theme::kText);
  if (mFiles.empty()) {
    const std::string none = "No " + (mExt.empty() ? std::string("") : "." + mExt + " ") + "files in this folder";
    g.DrawText(theme::DialogText(font, theme::kFontSize * z, theme::kTextMuted, EAlign::Center), none.c_str(), list);
  }
  for (int i = mScroll; i < static_cast<int>(mFiles.size()); ++i) {
    const IRECT fr = GetFileRect(i);
    if (fr.Empty()) break;
    IText t = item;
    if (i == mSelected) {
      g.FillRoundRect(theme::kHighlight, fr, 3.f * z);
      t.mFGColor = theme::kHighlightText;
    }
    g.DrawText(t, mFiles[i].c_str(), fr.GetPadded(-8.f * z, 0.f, -8.f * z, 0.f));
  }
  const int rows = VisibleRows();
  if (static_cast<int>(mFiles.size()) > rows) {
    // Scroll position.
    const float frac = static_cast<float>(rows) / static_cast<float>(mFiles.size());
    const float h = std::max(12.f * z, (list.H() - 4.f) * frac);
    const float top = list.T + 2.f + (list.H() - 4.f - h) * static_cast<float>(mScroll) /
                                          static_cast<float>(static_cast<int>(mFiles.size()) - rows);
    g.FillRoundRect(theme::kButtonHover, IRECT(list.R - 6.f * z, top, list.R - 2.f * z, top + h), 2.f * z);
  }
  // Name field.
  if (mAction == EFileAction::Save) {
    const IRECT field = GetNameFieldRect();
    g.DrawText(theme::DialogText(font, theme::kFontSize * z, theme::kTextMuted), "Name:",
               IRECT(p.L + pad, field.T, field.L - 6.f * z, field.B));
    g.FillRoundRect(theme::kField, field, 3.f * z);
    g.DrawRoundRect(theme::kFieldBorder, field, 3.f * z, nullptr, 1.f);
    const IRECT textArea = field.GetPadded(-6.f * z, 0.f, -6.f * z, 0.f);
    IRECT tb = textArea;
    g.MeasureText(item, mName.c_str(), tb);
    if (mNameAllSelected && !mName.empty()) g.FillRect(theme::kSelection, tb.GetPadded(1.f, 0.f, 1.f, 0.f));
    g.DrawText(item, mName.c_str(), textArea);
    if (!mNameAllSelected && (mBlinkTicks / kBlinkTicks) % 2 == 0)
      g.DrawLine(theme::kText, tb.R + 1.f, tb.T + 1.f, tb.R + 1.f, tb.B - 1.f);
  }
  if (!mError.empty()) {
    const IRECT c = GetCancelButtonRect();
    g.DrawText(theme::DialogText(font, (theme::kFontSize - 1.f) * z, IColor(255, 240, 150, 90)), mError.c_str(),
               IRECT(p.L + pad, c.T, c.L - 8.f * z, c.B));
  }
  // Buttons.
  const IText bt = theme::DialogText(font, theme::kFontSize * z, theme::kHighlightText, EAlign::Center);
  const IRECT cancel = GetCancelButtonRect(), confirm = GetConfirmButtonRect();
  g.FillRoundRect(mHoverButton == 1 || mPressedButton == 1 ? theme::kButtonHover : theme::kButton, cancel, 3.f * z);
  g.DrawText(bt, "Cancel", cancel);
  const bool canConfirm = mAction == EFileAction::Save || mSelected >= 0;
  IColor fill = mHoverButton == 0 || mPressedButton == 0 ? theme::kButtonPrimaryHover : theme::kButtonPrimary;
  if (!canConfirm) fill = theme::kButton;
  g.FillRoundRect(fill, confirm, 3.f * z);
  IText ct = bt;
  if (!canConfirm) ct.mFGColor = theme::kTextDisabled;
  g.DrawText(ct, mAction == EFileAction::Open ? "Open" : "Save", confirm);
}

}  // namespace iplug
