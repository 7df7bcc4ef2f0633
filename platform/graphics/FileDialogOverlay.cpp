/*
 * A file chooser drawn as an overlay inside the editor. It lists one folder's subfolders and its
 * matching files, reading them with opendir and stat, leaving out hidden entries and sorting each
 * group bytewise. The user can walk up, go home or go to a data folder, and when saving, edit a
 * name through EditableText. Rows count folders first and then files, so a row below
 * mFolders.size() is a folder. Confirm turns the selection or the typed name into a path, asks
 * before replacing an existing file, and hands the result to the completion. mClosed and mAsking
 * block further actions. Layout is recomputed from the bounds and zoom on every call.
 */
#include "platform/graphics/FileDialogOverlay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"
#include "platform/graphics/Utf8.h"
#include "platform/os/FileExtension.h"

namespace iplug {

namespace {

// The blink half-period in ticks: the caret shows for 25 ticks, then hides for 25.
constexpr int kBlinkTicks = 25;
// Widths of the walking buttons (unscaled, at zoom 1) and their labels.
constexpr float kWalkWidths[] = {40.f, 52.f, 82.f};
// The order must match kUp, kHome and kData, because ButtonRect and Draw index these arrays by
// button minus kUp.
constexpr const char* kWalkLabels[] = {"Up", "Home", "Data folder"};
constexpr float kNavRowHeight = 30.f;
constexpr float kCaptionHeight = 28.f;

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Strips trailing slashes but keeps a lone "/": "/a/b//" becomes "/a/b", and "/" stays "/".
std::string TrimmedFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// At the root this avoids a doubled slash: "/" plus "x" gives "/x".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/a/very/long/folder" -> "/a/ver...folder" to fit maxChars bytes (on character boundaries).
std::string ShortenPath(const std::string& s, size_t maxChars) {
  // Limits under 8 return s unchanged. For a 40-byte path with maxChars 20 the head is 6 bytes and
  // the tail 11, with "..." between, 20 bytes in all. Both cuts move over continuation bytes, so a
  // character is never split, though the result may end up shorter.
  if (s.size() <= maxChars || maxChars < 8) return s;
  size_t head = maxChars / 3, tail = maxChars - head - 3;
  while (head > 0 && utf8::IsContinuation(s[head])) --head;
  size_t from = s.size() - tail;
  while (from < s.size() && utf8::IsContinuation(s[from])) ++from;
  return s.substr(0, head) + "..." + s.substr(from);
}

// A plain byte comparison with no locale, so uppercase names sort before lowercase ones.
bool ByteOrder(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

IFileDialogOverlay::IFileDialogOverlay(IGraphics& g, std::string fileName, std::string folder, EFileAction action,
                                       std::string ext, Completion completion, std::string dataFolder)
    : IOverlay(g), mFolder(TrimmedFolder(std::move(folder))), mExt(std::move(ext)), mAction(action),
      mCompletion(std::move(completion)) {
  // A leading dot is dropped, so ".ext" and "ext" behave the same.
  if (!mExt.empty() && mExt.front() == '.') mExt.erase(0, 1);
  mStartFolder = mFolder;
  // Without a data folder, the data button leads back to the start folder.
  mDataFolder = dataFolder.empty() ? mFolder : TrimmedFolder(std::move(dataFolder));
  // HOME is used only when it is an absolute path.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') mHomeFolder = TrimmedFolder(home);
  // Only a name is offered for saving; a path in it is not ours to follow.
  if (const size_t slash = fileName.find_last_of('/'); slash != std::string::npos) fileName.erase(0, slash + 1);
  // The name starts fully selected, so typing replaces it.
  mName.SetText(fileName, true);
  Rescan();
  Invalidate();
}

void IFileDialogOverlay::Rescan() {
  mFolders.clear();
  mFiles.clear();
  mUnreadable = false;
  if (DIR* d = opendir(mFolder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // Hidden entries (".", ".." among them) are not shown; links count as what they lead to.
      if (name.empty() || name[0] == '.') continue;
      // The entry's type when the file system tells it; links and the rest are looked up.
      const bool known = e->d_type == DT_DIR || e->d_type == DT_REG;
      // The path is built only when stat has to decide the entry's type.
      const std::string path = known ? std::string() : Join(mFolder, name);
      if (known ? e->d_type == DT_DIR : IsFolder(path)) mFolders.push_back(name);
      else if (IsListedFileName(name, mExt) && (known || IsRegularFile(path))) mFiles.push_back(name);
    }
    closedir(d);
  } else {
    // A folder that exists but cannot be opened is flagged unreadable. A missing folder, such as a
    // data folder not yet made, just shows as empty.
    mUnreadable = !mFolder.empty() && Exists(mFolder);
  }
  std::sort(mFolders.begin(), mFolders.end(), ByteOrder);
  std::sort(mFiles.begin(), mFiles.end(), ByteOrder);
  // Each listing resets the selection and the scroll. In Save mode a file matching the typed name
  // is selected again, at row mFolders.size()+i.
  mSelected = -1;
  mScroll = 0;
  if (mAction == EFileAction::Save) {
    for (int i = 0; i < static_cast<int>(mFiles.size()); ++i)
      if (mFiles[i] == mName.Text()) mSelected = static_cast<int>(mFolders.size()) + i;
  }
  Invalidate();
}

bool IFileDialogOverlay::GoTo(const std::string& folder) {
  const std::string target = TrimmedFolder(folder);
  // Refused while closed or while the replace question is open. The folder is opened once as a
  // test; on failure the current listing stays and the error is shown.
  if (target.empty() || mClosed || mAsking) return false;
  if (DIR* d = opendir(target.c_str())) {
    closedir(d);
  } else {
    mError = "The folder \"" + target + "\" cannot be opened.";
    Invalidate();
    return false;
  }
  mFolder = target;
  mError.clear();
  Rescan();
  return true;
}

bool IFileDialogOverlay::GoUp() {
  if (mFolder.empty() || mFolder == "/") return false;
  const size_t slash = mFolder.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string from = mFolder.substr(slash + 1);
  // "/a/b" goes to "/a" and then selects "b"; "/a" goes to "/".
  if (!GoTo(slash == 0 ? "/" : mFolder.substr(0, slash))) return false;
  // The folder just left stays in view and selected: the way back in is one key.
  for (int i = 0; i < static_cast<int>(mFolders.size()); ++i)
    if (mFolders[i] == from) Select(i);
  return true;
}

bool IFileDialogOverlay::GoHome() { return !mHomeFolder.empty() && GoTo(mHomeFolder); }

bool IFileDialogOverlay::GoToDataFolder() {
  if (mDataFolder.empty()) return false;
  if (IsFolder(mDataFolder)) return GoTo(mDataFolder);
  // Not there (yet): shown empty, a save there makes it.
  mFolder = mDataFolder;
  mError.clear();
  Rescan();
  return true;
}

IRECT IFileDialogOverlay::GetRECT() const { return mGraphics.GetBounds(); }

float IFileDialogOverlay::Zoom() const { return theme::DialogZoom(mGraphics); }

IRECT IFileDialogOverlay::Panel() const {
  const float z = Zoom();
  const IRECT area = mGraphics.GetBounds().GetPadded(-12.f);
  // The panel is 520 by 400 times the zoom, capped to the bounds less a 12-unit margin on each
  // side, and centred.
  return mGraphics.GetBounds().GetCentredInside(std::min(520.f * z, area.W()), std::min(400.f * z, area.H()));
}

float IFileDialogOverlay::RowHeight() const { return theme::kItemHeight * Zoom(); }

IRECT IFileDialogOverlay::GetListRect() const {
  const float z = Zoom();
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  const float top = p.T + (kCaptionHeight + kNavRowHeight) * z;
  float bottom = p.B - pad - theme::kButtonHeight * z - pad;
  // Save mode leaves room for the name row above the buttons.
  if (mAction == EFileAction::Save) bottom -= theme::kButtonHeight * z + pad;
  // The list is always at least one row tall, even on a tiny panel.
  return IRECT(p.L + pad, top, p.R - pad, std::max(top + RowHeight(), bottom));
}

int IFileDialogOverlay::VisibleRows() const {
  // The 4 is the 2-unit inset at the top and bottom that GetRowRect also applies.
  return std::max(1, static_cast<int>((GetListRect().H() - 4.f) / RowHeight()));
}

IRECT IFileDialogOverlay::GetRowRect(int row) const {
  // Rows that are scrolled off or out of range get an empty rect, and Draw's row loop stops at the
  // first one.
  if (row < mScroll || row >= mScroll + VisibleRows() || row >= NRows() || row < 0) return IRECT();
  const IRECT l = GetListRect();
  const float t = l.T + 2.f + static_cast<float>(row - mScroll) * RowHeight();
  return IRECT(l.L + 2.f, t, l.R - 2.f, t + RowHeight());
}

IRECT IFileDialogOverlay::GetNameFieldRect() const {
  if (mAction != EFileAction::Save) return IRECT();
  const float z = Zoom();
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  const float b = p.B - pad - theme::kButtonHeight * z - pad;
  // 52 units are left on the left for the "Name:" label.
  return IRECT(p.L + pad + 52.f * z, b - theme::kButtonHeight * z, p.R - pad, b);
}

IText IFileDialogOverlay::NameStyle() const {
  return theme::DialogText(mGraphics.GetDialogFontID(), theme::kFontSize * Zoom(), theme::kText);
}

IRECT IFileDialogOverlay::NameTextBox() const { return GetNameFieldRect().GetPadded(-6.f * Zoom(), 0.f, -6.f * Zoom(), 0.f); }

float IFileDialogOverlay::GetNameCaretX(int pos) const {
  return mNameView.XOf(mGraphics, NameStyle(), NameTextBox(), mName, pos);
}

IRECT IFileDialogOverlay::ButtonRect(int button) const {
  const float z = Zoom();
  const IRECT p = Panel();
  const float pad = theme::kPadding * z;
  switch (button) {
    case kConfirm:
      return IRECT(p.R - pad - theme::kButtonWidth * z, p.B - pad - theme::kButtonHeight * z, p.R - pad, p.B - pad);
    // Cancel sits one button width plus 8 to the left of Confirm.
    case kCancel: return ButtonRect(kConfirm).GetTranslated(-(theme::kButtonWidth + 8.f) * z, 0.f);
    case kUp:
    case kHome:
    case kData: {
      const float top = p.T + kCaptionHeight * z + 4.f * z;
      float left = p.L + pad;
      // Each walking button starts after the buttons before it, each with a 6-unit gap. Home's
      // left is pad plus 46 times the zoom, and Data's is pad plus 104 times the zoom.
      for (int b = kUp; b < button; ++b) left += (kWalkWidths[b - kUp] + 6.f) * z;
      return IRECT(left, top, left + kWalkWidths[button - kUp] * z, top + (kNavRowHeight - 8.f) * z);
    }
    default: return IRECT();
  }
}

IRECT IFileDialogOverlay::GetUpButtonRect() const { return ButtonRect(kUp); }
IRECT IFileDialogOverlay::GetHomeButtonRect() const { return ButtonRect(kHome); }
IRECT IFileDialogOverlay::GetDataButtonRect() const { return ButtonRect(kData); }
IRECT IFileDialogOverlay::GetConfirmButtonRect() const { return ButtonRect(kConfirm); }
IRECT IFileDialogOverlay::GetCancelButtonRect() const { return ButtonRect(kCancel); }

bool IFileDialogOverlay::ButtonEnabled(int button) const {
  switch (button) {
    // Opening needs a selected row. Saving can always be tried, because the name is checked at
    // confirm.
    case kConfirm: return mAction == EFileAction::Save || mSelected >= 0;
    case kUp: return !mFolder.empty() && mFolder != "/";
    case kHome: return !mHomeFolder.empty() && mHomeFolder != mFolder;
    case kData: return !mDataFolder.empty() && mDataFolder != mFolder;
    default: return true;
  }
}

int IFileDialogOverlay::ButtonAt(float x, float y) const {
  for (int b = 0; b < kNumButtons; ++b)
    if (ButtonRect(b).Contains(x, y)) return b;
  return kNone;
}

void IFileDialogOverlay::Press(int button) {
  // The enabled check is repeated here, so a disabled button does nothing however it is pressed.
  if (!ButtonEnabled(button)) return;
  switch (button) {
    case kConfirm: Confirm(); break;
    case kCancel: CancelDialog(); break;
    case kUp: GoUp(); break;
    case kHome: GoHome(); break;
    case kData: GoToDataFolder(); break;
    default: break;
  }
}

void IFileDialogOverlay::Select(int row) {
  if (row < 0 || row >= NRows()) return;
  mSelected = row;
  EnsureVisible(row);
  // In Save mode picking a file copies its name into the field, fully selected; picking a folder
  // leaves the name as it is.
  if (mAction == EFileAction::Save && !IsFolderRow(row)) SetName(mFiles[static_cast<size_t>(row) - mFolders.size()]);
  Invalidate();
}

void IFileDialogOverlay::EnsureVisible(int row) {
  const int rows = VisibleRows();
  if (row < mScroll) mScroll = row;
  if (row >= mScroll + rows) mScroll = row - rows + 1;
  // With fewer rows than fit, the upper bound is 0, so the list cannot scroll.
  mScroll = std::clamp(mScroll, 0, std::max(0, NRows() - rows));
}

void IFileDialogOverlay::SetName(const std::string& name) {
  mName.SetText(name, true);
  mNameView.ResetScroll();
  mError.clear();
}

std::string IFileDialogOverlay::ChosenPath(std::string& error) const {
  error.clear();
  if (mFolder.empty()) {
    error = "There is no folder for these files.";
    return std::string();
  }
  if (mAction == EFileAction::Open) {
    // With no file selected the path is empty and no error is set, so Confirm shows nothing.
    if (mSelected < 0 || IsFolderRow(mSelected) || mSelected >= NRows()) return std::string();
    const std::string path = Join(mFolder, mFiles[static_cast<size_t>(mSelected) - mFolders.size()]);
    // The file may have gone since the listing was read.
    if (!IsRegularFile(path)) {
      error = "The file no longer exists.";
      return std::string();
    }
    return path;
  }
  const std::string& typed = mName.Text();
  // Only spaces are trimmed from each end.
  size_t b = typed.find_first_not_of(' '), e = typed.find_last_not_of(' ');
  std::string name = b == std::string::npos ? std::string() : typed.substr(b, e - b + 1);
  if (name.empty()) {
    error = "Type a name for the file.";
    return std::string();
  }
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.' ||
      !utf8::IsPrintable(name)) {
    error = "A name cannot contain / or \\ or start with a dot.";
    return std::string();
  }
  // A missing extension is appended: "take" becomes "take.ext" when mExt is "ext".
  if (!HasFileExtension(name, mExt)) name += "." + mExt;
  // The 255-byte limit counts the appended extension too.
  if (name.size() > 255) {
    error = "The name is too long.";
    return std::string();
  }
  const std::string path = Join(mFolder, name);
  // A name already used by a folder is refused; an existing file goes on to the replace question
  // in Confirm.
  if (Exists(path) && !IsRegularFile(path)) {
    error = "That name belongs to a folder.";
    return std::string();
  }
  return path;
}

void IFileDialogOverlay::Confirm() {
  if (mClosed || mAsking) return;
  // A selected folder is entered rather than chosen.
  if (IsFolderRow(mSelected)) {
    GoTo(Join(mFolder, mFolders[static_cast<size_t>(mSelected)]));
    return;
  }
  const std::string path = ChosenPath(mError);
  Invalidate();
  if (path.empty()) return;
  if (mAction == EFileAction::Save && Exists(path)) {
    // mAsking blocks Confirm, Cancel and GoTo until the message box answers.
    mAsking = true;
    const std::string name = path.substr(path.rfind('/') + 1);
    mGraphics.ShowMessageBox(("A file named \"" + name + "\" already exists in this folder.\nDo you want to replace it?").c_str(),
                             "Replace file", kMB_YESNO, [this, path](EMsgBoxResult r) {
                               mAsking = false;
                               // A "no" only clears mAsking, so the dialog stays open for another
                               // name.
                               if (r == kYES) Finish(path, mFolder);
                             });
    return;
  }
  Finish(path, mFolder);
}

void IFileDialogOverlay::CancelDialog() {
  // Cancelling reports an empty path together with the folder the dialog started in.
  if (!mClosed && !mAsking) Finish(std::string(), mStartFolder);
}

void IFileDialogOverlay::Finish(const std::string& path, const std::string& folder) {
  // mClosed is set before the completion runs, so calls made from inside it are ignored.
  mClosed = true;
  Invalidate();
  if (mCompletion) mCompletion(path, folder);
}

void IFileDialogOverlay::OnTick() {
  // The counter advances each tick in Save mode, and a redraw is requested at each blink change.
  if (mAction == EFileAction::Save && !mClosed && ++mBlinkTicks % kBlinkTicks == 0) Invalidate();
}

bool IFileDialogOverlay::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mClosed) return true;
  // The button under the press is remembered, and it fires on mouse-up only if the pointer is
  // still on it.
  mPressedButton = ButtonAt(x, y);
  if (GetNameFieldRect().Contains(x, y)) {
    // The caret to the click (Shift extends the selection); a drag from here selects.
    mName.MoveTo(mNameView.CaretAt(mGraphics, NameStyle(), NameTextBox(), mName, x), mod.S);
    mSelectingName = true;
    mBlinkTicks = 0;
  }
  // Clicking a row selects it; in Save mode a file row also fills the name.
  for (int row = mScroll; row < NRows(); ++row)
    if (GetRowRect(row).Contains(x, y)) Select(row);
  Invalidate();
  return true;
}

bool IFileDialogOverlay::OnMouseDrag(float x, float, const IMouseMod&) {
  if (mClosed || !mSelectingName) return true;
  mName.MoveTo(mNameView.CaretAt(mGraphics, NameStyle(), NameTextBox(), mName, x), true);
  mBlinkTicks = 0;
  Invalidate();
  return true;
}

bool IFileDialogOverlay::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  if (mClosed) return true;
  for (int row = mScroll; row < NRows(); ++row) {
    if (GetRowRect(row).Contains(x, y)) {
      Select(row);
      Confirm();  // a folder opens, a file is chosen
      return true;
    }
  }
  if (GetNameFieldRect().Contains(x, y)) {
    mName.SelectWordAt(mNameView.CaretAt(mGraphics, NameStyle(), NameTextBox(), mName, x));
    mSelectingName = false;
    mBlinkTicks = 0;
    Invalidate();
    return true;
  }
  // A double click anywhere else counts as a single press.
  return OnMouseDown(x, y, mod);
}

bool IFileDialogOverlay::OnMouseUp(float x, float y, const IMouseMod&) {
  const int pressed = mPressedButton;
  mPressedButton = kNone;
  mSelectingName = false;
  Invalidate();
  if (pressed != kNone && ButtonRect(pressed).Contains(x, y)) Press(pressed);
  return true;
}

bool IFileDialogOverlay::OnMouseWheel(float, float, const IMouseMod&, float d) {
  const int rows = VisibleRows();
  // Each wheel unit moves three rows, and a positive d scrolls toward the top. For example, d=1 at
  // scroll 5 gives 2.
  mScroll = std::clamp(mScroll - static_cast<int>(d * 3.f), 0, std::max(0, NRows() - rows));
  Invalidate();
  return true;
}

bool IFileDialogOverlay::OnMouseOver(float x, float y, const IMouseMod&) {
  const int hover = ButtonAt(x, y);
  if (hover != mHoverButton) {
    mHoverButton = hover;
    Invalidate();
  }
  return true;
}

bool IFileDialogOverlay::OnKeyDown(const IKeyPress& key) {
  if (mClosed) return true;
  mBlinkTicks = 0;
  const int n = NRows();
  const bool save = mAction == EFileAction::Save;
  switch (key.mKey) {
    case EVKey::Enter: Confirm(); return true;
    case EVKey::Escape: CancelDialog(); return true;
    case EVKey::Up:
      if (key.A) GoUp();
      else Select(mSelected < 0 ? n - 1 : std::max(0, mSelected - 1));
      return true;
    // On an empty list n-1 is -1, which Select ignores.
    case EVKey::Down: Select(mSelected < 0 ? 0 : std::min(n - 1, mSelected + 1)); return true;
    case EVKey::PageUp: Select(std::max(0, mSelected - VisibleRows())); return true;
    // With nothing selected PageDown counts from row 0.
    case EVKey::PageDown: Select(std::min(n - 1, std::max(0, mSelected) + VisibleRows())); return true;
    case EVKey::Home:
      if (key.A) GoHome();
      else if (!save) Select(0);
      else break;
      return true;
    case EVKey::End:
      if (save) break;
      Select(n - 1);
      return true;
    case EVKey::Backspace:
      if (save) break;
      GoUp();  // nothing to edit when opening: back to the folder above
      return true;
    default: break;
  }
  // When opening, every other key is swallowed.
  if (!save) return true;
  // The name field takes the typing; an edit means the name, not a folder of the list.
  const std::string before = mName.Text();
  mName.OnKey(key);
  if (mName.Text() != before) {
    // Editing drops a folder selection, so Enter then saves under the name instead of entering the
    // folder.
    if (IsFolderRow(mSelected)) mSelected = -1;
    mError.clear();
  }
  Invalidate();
  return true;
}

void IFileDialogOverlay::Draw(IGraphics& g) {
  const float z = Zoom();
  const float pad = theme::kPadding * z;
  const float radius = theme::kCornerRadius * 1.5f * z;
  const std::string font = g.GetDialogFontID();
  const IRECT p = Panel();
  g.FillRect(theme::kDim, g.GetBounds());
  g.FillRoundRect(theme::kShadow, p.GetTranslated(2.f * z, 3.f * z).GetPadded(1.f), radius);
  g.FillRoundRect(theme::kPanel, p, radius);
  // Caption: what the chooser does and with which files.
  const IRECT bar = p.GetFromTop(kCaptionHeight * z);
  g.FillRoundRect(theme::kCaptionBar, bar, radius);
  // This squares off the caption's rounded bottom corners so it joins the panel body.
  g.FillRect(theme::kCaptionBar, bar.GetFromBottom(radius));
  g.DrawLine(theme::kSeparator, bar.L, bar.B, bar.R, bar.B);
  const std::string caption = std::string(mAction == EFileAction::Open ? "Open" : "Save") +
                              (mExt.empty() ? std::string() : " ." + mExt + " file");
  g.DrawText(theme::DialogText(font, theme::kCaptionFontSize * z, theme::kText), caption.c_str(),
             bar.GetPadded(-pad, 0.f, -pad, 0.f));
  g.DrawRoundRect(theme::kPanelBorder, p, radius, nullptr, 1.f);
  // The walking buttons, then the folder, shortened in the middle to fit.
  const IText small = theme::DialogText(font, (theme::kFontSize - 1.f) * z, theme::kText, EAlign::Center);
  for (int b = kUp; b <= kData; ++b) {
    const IRECT r = ButtonRect(b);
    const bool on = ButtonEnabled(b);
    g.FillRoundRect(on && (mHoverButton == b || mPressedButton == b) ? theme::kButtonHover : theme::kButton, r, 3.f * z);
    IText t = small;
    if (!on) t.mFGColor = theme::kTextDisabled;
    g.DrawText(t, kWalkLabels[b - kUp], r);
  }
  const IText muted = theme::DialogText(font, (theme::kFontSize - 1.f) * z, theme::kTextMuted);
  const IRECT data = ButtonRect(kData);
  const IRECT folderLine(data.R + 10.f * z, data.T, p.R - pad, data.B);
  size_t maxChars = mFolder.size();
  IRECT r;
  while (maxChars > 8 && g.MeasureText(muted, ShortenPath(mFolder, maxChars).c_str(), r) > folderLine.W()) --maxChars;
  g.DrawText(muted, ShortenPath(mFolder, maxChars).c_str(), folderLine);
  // The list: folders (with their mark) first, then the files.
  const IRECT list = GetListRect();
  g.FillRoundRect(theme::kField, list, 3.f * z);
  g.DrawRoundRect(theme::kSeparator, list, 3.f * z, nullptr, 1.f);
  const IText item = theme::DialogText(font, theme::kFontSize * z, theme::kText);
  if (NRows() == 0) {
    const std::string none = mUnreadable ? "This folder cannot be read"
                                         : "No " + (mExt.empty() ? std::string("") : "." + mExt + " ") +
                                               "files in this folder";
    g.DrawText(theme::DialogText(font, theme::kFontSize * z, theme::kTextMuted, EAlign::Center), none.c_str(), list);
  }
  for (int row = mScroll; row < NRows(); ++row) {
    const IRECT fr = GetRowRect(row);
    if (fr.Empty()) break;
    IText t = item;
    if (row == mSelected) {
      g.FillRoundRect(theme::kHighlight, fr, 3.f * z);
      t.mFGColor = theme::kHighlightText;
    }
    const bool folder = IsFolderRow(row);
    if (folder) {
      // A folder mark: a tab on a box.
      const float h = 8.f * z, w = 12.f * z;
      const float l = fr.L + 7.f * z, top = fr.MH() - h / 2.f + 1.f * z;
      const IColor c = row == mSelected ? theme::kHighlightText : theme::kCheck;
      g.FillRoundRect(c, IRECT(l, top - 2.f * z, l + w * 0.45f, top + 1.f * z), 1.f * z);
      g.FillRoundRect(c, IRECT(l, top, l + w, top + h), 1.5f * z);
    }
    const std::string& name = folder ? mFolders[static_cast<size_t>(row)] : mFiles[static_cast<size_t>(row) - mFolders.size()];
    g.DrawText(t, name.c_str(), fr.GetPadded(-26.f * z, 0.f, -8.f * z, 0.f));
  }
  const int rows = VisibleRows();
  if (NRows() > rows) {
    // Scroll position.
    const float frac = static_cast<float>(rows) / static_cast<float>(NRows());
    const float h = std::max(12.f * z, (list.H() - 4.f) * frac);
    // The thumb top moves in proportion to mScroll over the largest scroll, NRows() minus rows.
    const float top = list.T + 2.f + (list.H() - 4.f - h) * static_cast<float>(mScroll) / static_cast<float>(NRows() - rows);
    g.FillRoundRect(theme::kButtonHover, IRECT(list.R - 6.f * z, top, list.R - 2.f * z, top + h), 2.f * z);
  }
  // Name field.
  if (mAction == EFileAction::Save) {
    const IRECT field = GetNameFieldRect();
    g.DrawText(theme::DialogText(font, theme::kFontSize * z, theme::kTextMuted), "Name:",
               IRECT(p.L + pad, field.T, field.L - 6.f * z, field.B));
    g.FillRoundRect(theme::kField, field, 3.f * z);
    g.DrawRoundRect(theme::kFieldBorder, field, 3.f * z, nullptr, 1.f);
    // The caret shows for ticks 0..24 and hides for 25..49. Input resets the counter to 0, so the
    // caret is visible at once.
    mNameView.Draw(g, NameStyle(), NameTextBox(), mName, (mBlinkTicks / kBlinkTicks) % 2 == 0);
  }
  if (!mError.empty()) {
    const IRECT c = GetCancelButtonRect();
    g.DrawText(theme::DialogText(font, (theme::kFontSize - 1.f) * z, IColor(255, 240, 150, 90)), mError.c_str(),
               IRECT(p.L + pad, c.T, c.L - 8.f * z, c.B));
  }
  // Buttons.
  const IText bt = theme::DialogText(font, theme::kFontSize * z, theme::kHighlightText, EAlign::Center);
  const IRECT cancel = GetCancelButtonRect(), confirm = GetConfirmButtonRect();
  g.FillRoundRect(mHoverButton == kCancel || mPressedButton == kCancel ? theme::kButtonHover : theme::kButton, cancel,
                  3.f * z);
  g.DrawText(bt, "Cancel", cancel);
  const bool canConfirm = ButtonEnabled(kConfirm);
  IColor fill = mHoverButton == kConfirm || mPressedButton == kConfirm ? theme::kButtonPrimaryHover : theme::kButtonPrimary;
  // A disabled Confirm uses the plain button fill and ignores hover.
  if (!canConfirm) fill = theme::kButton;
  g.FillRoundRect(fill, confirm, 3.f * z);
  IText ct = bt;
  if (!canConfirm) ct.mFGColor = theme::kTextDisabled;
  g.DrawText(ct, mAction == EFileAction::Open ? "Open" : "Save", confirm);
}

}  // namespace iplug
