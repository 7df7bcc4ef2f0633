#pragma once
// The editor's file chooser. It lists the folders and the files with one extension (the same
// rule as the preset list: IsListedFileName) of one folder, folders first, each sorted by name
// in byte order, and walks the folders: into one (double click, or Enter on it), up (the Up
// button, Alt+Up, Backspace when opening), to the home folder (Alt+Home) and to the data
// folder. Open: choose an existing file (click + Open, double
// click, or Enter). Save: a name field (pre-filled and selected; edited as an EditableText;
// the extension is added when missing; names with a path separator or starting with a dot are
// refused) and a question before an existing file is replaced. Escape or Cancel cancels. The
// answer goes to the completion callback with the folder of the chosen file (the starting
// folder when cancelled).
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/EditableText.h"
#include "platform/graphics/Overlay.h"

namespace iplug {

class IFileDialogOverlay : public IOverlay {
 public:
  using Completion = std::function<void(const std::string& filePath, const std::string& folder)>;
  // dataFolder: where "Data folder" leads (the starting folder when empty).
  IFileDialogOverlay(IGraphics& g, std::string fileName, std::string folder, EFileAction action, std::string ext,
                     Completion completion, std::string dataFolder = std::string());

  EFileAction GetAction() const { return mAction; }
  const std::string& GetFolder() const { return mFolder; }
  const std::string& GetExtension() const { return mExt; }
  // The listed sub-folders and file names (without folder), each sorted. The list shows the
  // folders first: row i is folder i, row NFolders() + k is file k.
  const std::vector<std::string>& GetFolders() const { return mFolders; }
  const std::vector<std::string>& GetFiles() const { return mFiles; }
  int NRows() const { return static_cast<int>(mFolders.size() + mFiles.size()); }
  int GetSelectedRow() const { return mSelected; }
  const std::string& GetNameField() const { return mName.Text(); }
  const EditableText& GetNameEdit() const { return mName; }
  // Why the last Save was refused (empty when it was not).
  const std::string& GetError() const { return mError; }
  // Re-reads the folder.
  void Rescan();

  // Walking: each re-reads; false (and nothing changes) when the folder cannot be opened.
  bool GoTo(const std::string& folder);
  bool GoUp();
  bool GoHome();
  bool GoToDataFolder();

  IRECT GetListRect() const;
  // Rectangle of a row / of a listed file or folder, empty when scrolled out of view.
  IRECT GetRowRect(int row) const;
  IRECT GetFileRect(int idx) const { return GetRowRect(static_cast<int>(mFolders.size()) + idx); }
  IRECT GetFolderRect(int idx) const { return GetRowRect(idx); }
  IRECT GetNameFieldRect() const;  // empty for Open
  // The x of a character boundary of the name as drawn (unscaled).
  float GetNameCaretX(int pos) const;
  IRECT GetUpButtonRect() const;
  IRECT GetHomeButtonRect() const;
  IRECT GetDataButtonRect() const;
  IRECT GetConfirmButtonRect() const;
  IRECT GetCancelButtonRect() const;
  // Confirm / cancel as the buttons do (Confirm on a selected folder goes into it).
  void Confirm();
  void CancelDialog();
  bool IsClosed() const { return mClosed; }

  bool IsShown() const override { return !mClosed; }
  IRECT GetRECT() const override;
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDrag(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  enum EButton { kNone = -1, kConfirm, kCancel, kUp, kHome, kData, kNumButtons };
  void Select(int row);
  void EnsureVisible(int row);
  int VisibleRows() const;
  bool IsFolderRow(int row) const { return row >= 0 && row < static_cast<int>(mFolders.size()); }
  std::string ChosenPath(std::string& error) const;
  float RowHeight() const;
  float Zoom() const;
  IRECT Panel() const;
  IRECT ButtonRect(int button) const;
  bool ButtonEnabled(int button) const;
  int ButtonAt(float x, float y) const;
  void Press(int button);
  IText NameStyle() const;
  IRECT NameTextBox() const;
  void Finish(const std::string& path, const std::string& folder);
  void SetName(const std::string& name);

  std::string mFolder, mStartFolder, mDataFolder, mHomeFolder, mExt;
  EFileAction mAction;
  Completion mCompletion;
  std::vector<std::string> mFolders, mFiles;
  bool mUnreadable = false;  // the folder could not be listed
  int mSelected = -1;        // row
  int mScroll = 0;           // first row shown
  int mHoverButton = kNone;
  int mPressedButton = kNone;
  int mBlinkTicks = 0;
  EditableText mName{0, 255};
  mutable EditableTextView mNameView;
  bool mSelectingName = false;  // a press in the name field, until its release
  bool mClosed = false;
  bool mAsking = false;  // the replace question is shown
  std::string mError;    // why the typed name cannot be used
};

}  // namespace iplug
