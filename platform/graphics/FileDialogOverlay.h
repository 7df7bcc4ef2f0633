#pragma once
// The editor's file chooser: the files of one folder with one extension, sorted by name in
// byte order; it never leaves the folder. Open: choose an existing file (click + Open, double
// click, or Enter). Save: a name field (pre-filled; the extension is added when missing; names
// with a path separator or starting with a dot are refused) and a question before an existing
// file is replaced. Escape or Cancel cancels. The answer goes to the completion callback.
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Overlay.h"

namespace iplug {

class IFileDialogOverlay : public IOverlay {
 public:
  using Completion = std::function<void(const std::string& filePath, const std::string& folder)>;
  IFileDialogOverlay(IGraphics& g, std::string fileName, std::string folder, EFileAction action, std::string ext,
                     Completion completion);

  EFileAction GetAction() const { return mAction; }
  const std::string& GetFolder() const { return mFolder; }
  const std::string& GetExtension() const { return mExt; }
  // The listed file names (without folder), sorted.
  const std::vector<std::string>& GetFiles() const { return mFiles; }
  int GetSelectedIdx() const { return mSelected; }
  const std::string& GetNameField() const { return mName; }
  // Why the last Save was refused (empty when it was not).
  const std::string& GetError() const { return mError; }
  // Re-reads the folder.
  void Rescan();

  IRECT GetListRect() const;
  // Rectangle of a listed file, empty when scrolled out of view.
  IRECT GetFileRect(int idx) const;
  IRECT GetNameFieldRect() const;  // empty for Open
  IRECT GetConfirmButtonRect() const;
  IRECT GetCancelButtonRect() const;
  // Confirm / cancel as the buttons do.
  void Confirm();
  void CancelDialog();
  bool IsClosed() const { return mClosed; }

  bool IsShown() const override { return !mClosed; }
  IRECT GetRECT() const override;
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  void Select(int idx);
  void EnsureVisible(int idx);
  int VisibleRows() const;
  std::string ChosenPath(std::string& error) const;
  float RowHeight() const;
  IRECT Panel() const;
  void Finish(const std::string& path);
  void SetName(const std::string& name);

  std::string mFolder, mExt, mName;
  EFileAction mAction;
  Completion mCompletion;
  std::vector<std::string> mFiles;
  int mSelected = -1;
  int mScroll = 0;
  int mHoverButton = -1;   // 0 confirm, 1 cancel
  int mPressedButton = -1;
  int mBlinkTicks = 0;
  bool mNameAllSelected = true;
  bool mClosed = false;
  bool mAsking = false;    // the replace question is shown
  std::string mError;      // why the typed name cannot be used
};

}  // namespace iplug
