#pragma once
#include <memory>
#include <string>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IPopupMenu.h"

namespace varnolt {

class Varnolt;
struct PresetStore;

// The preset field: the current preset's name, a menu with the file operations, "Reset to
// default" and the factory and user presets, and previous/next buttons through the factory
// presets. File work goes to the plug-in as commands (which read mFilePath); stored presets are
// recalled here. Lives as long as the editor window. GUI thread.
class IBPresetMenuKd : public iplug::IControl {
 public:
  // Commands of -1 send nothing. folder: where the file prompts open and user files lie.
  // nameWidth: at most this many bytes of the name are shown (shortened in the middle).
  IBPresetMenuKd(Varnolt* plug, const iplug::IRECT& bounds, const iplug::IRECT& menuRect, const iplug::IRECT& textRect,
                 const iplug::IText& style, float prevX, float prevY, const iplug::IBitmap& prevBitmap, float nextX,
                 float nextY, const iplug::IBitmap& nextBitmap, int loadCmd, int saveCmd, int saveDefaultCmd,
                 int rescanCmd, int resetCmd, int afterRecallCmd, PresetStore& presetStore, const std::string& folder,
                 const std::string& extension, const std::string& secondExtension, int nameWidth, bool hasPrevNext,
                 bool userFromFile);
  ~IBPresetMenuKd() override;

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnPopupMenuSelection(iplug::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::IGraphics& g) override;

  // Rebuilds the menu from the preset store and opens it over the control.
  void BuildPresetMenu();

  // The file chosen in the last file prompt; empty when none or cancelled. Read by the load and
  // save commands.
  const std::string& FilePath() const { return mFilePath; }
  // Tests: the menu of the last opening, and the factory position.
  const iplug::IPopupMenu& GetMenu() const { return mMenu; }
  int FactoryPos() const { return mFactoryPos; }

 private:
  void SendCommand(int cmd);
  void RecallFactory(int idx);
  // Opens the file prompt in the dialog folder; its answer lands in mFilePath, then the
  // commands follow (also after a cancel: they do nothing with an empty path).
  void PromptForFile(iplug::EFileAction action, int cmdAfter, int secondCmdAfter);

  Varnolt* mPlug;
  iplug::IRECT mMenuRect, mTextRect, mPrevRect, mNextRect;
  iplug::IBitmap mPrevBitmap, mNextBitmap;
  int mLoadCmd, mSaveCmd, mSaveDefaultCmd, mRescanCmd, mResetCmd, mAfterRecallCmd;
  PresetStore& mPresetStore;
  std::string mDialogFolder, mUserFolder, mExtension, mSecondExtension;
  int mMaxNameChars;
  bool mHasPrevNext, mUserFromFile;

  std::string mFilePath;
  iplug::IPopupMenu mMenu;
  int mLoadItemIdx = -1, mResetItemIdx = -1, mSaveItemIdx = -1, mSaveDefaultItemIdx = -1;
  iplug::IPopupMenu* mFactoryMenu = nullptr;  // owned by mMenu
  iplug::IPopupMenu* mUserMenu = nullptr;     // owned by mMenu
  int mFactoryPos = 0;
  bool mPrevPressed = false, mNextPressed = false, mHovered = false;
  // Expires with the control, so a prompt answered after the editor closed reaches nothing.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace varnolt
