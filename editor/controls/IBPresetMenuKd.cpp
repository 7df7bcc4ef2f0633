/*
 * The preset field. OnMouseDown either rescans and opens the menu, or moves mFactoryPos one place
 * and recalls that factory preset. BuildPresetMenu records the index of each fixed item and the
 * two submenu pointers, and OnPopupMenuSelection compares the chosen item against them. File
 * loading and saving go through PromptForFile, which fills mFilePath before the commands that read
 * it. mAlive guards the prompt callback against a control that has already been destroyed.
 */
#include "editor/controls/IBPresetMenuKd.h"


#include "core/Varnolt.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ShortenMiddle.h"

namespace varnolt {

using iplug::IPopupMenu;
using iplug::IRECT;

namespace {

// A button of one frame of its bitmap, placed at (x, y).
IRECT ButtonRect(float x, float y, const iplug::IBitmap& bitmap) {
  return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}

}  // namespace

IBPresetMenuKd::IBPresetMenuKd(Varnolt* plug, const IRECT& bounds, const IRECT& menuRect, const IRECT& textRect,
                               const iplug::IText& style, float prevX, float prevY, const iplug::IBitmap& prevBitmap,
                               float nextX, float nextY, const iplug::IBitmap& nextBitmap, int loadCmd, int saveCmd,
                               int saveDefaultCmd, int rescanCmd, int resetCmd, int afterRecallCmd,
                               PresetStore& presetStore, const std::string& folder, const std::string& extension,
                               const std::string& secondExtension, int nameWidth, bool hasPrevNext, bool userFromFile)
    : IControl(bounds),
      mPlug(plug),
      mMenuRect(menuRect),
      mTextRect(textRect),
      mPrevRect(ButtonRect(prevX, prevY, prevBitmap)),
      mNextRect(ButtonRect(nextX, nextY, nextBitmap)),
      mPrevBitmap(prevBitmap),
      mNextBitmap(nextBitmap),
      mLoadCmd(loadCmd),
      mSaveCmd(saveCmd),
      mSaveDefaultCmd(saveDefaultCmd),
      mRescanCmd(rescanCmd),
      mResetCmd(resetCmd),
      mAfterRecallCmd(afterRecallCmd),
      mPresetStore(presetStore),
      mDialogFolder(folder),
      mUserFolder(folder),
      mExtension(extension),
      mSecondExtension(secondExtension),
      mMaxNameChars(nameWidth),
      mHasPrevNext(hasPrevNext),
      mUserFromFile(userFromFile) {
  mText = style;
  mDblAsSingleClick = true;
}

// Marks the shared flag false. A prompt callback that is still pending holds only a weak reference
// and finds it expired.
IBPresetMenuKd::~IBPresetMenuKd() { *mAlive = false; }

void IBPresetMenuKd::SendCommand(int cmd) {
  if (cmd >= 0 && GetDelegate()) GetDelegate()->SendCommandFromUI(cmd);
}

void IBPresetMenuKd::RecallFactory(int idx) {
  // idx must be within the factory list. The callers check this, or keep it within the list by
  // clamping.
  mPlug->RecallListPreset(*mPresetStore.mFactoryPresets[static_cast<size_t>(idx)]);
  SendCommand(mAfterRecallCmd);
}

void IBPresetMenuKd::OnMouseDown(float x, float y, const iplug::IMouseMod&) {
  const int nFactory = static_cast<int>(mPresetStore.mFactoryPresets.size());
  if (mMenuRect.Contains(x, y)) {
    // The command must come before BuildPresetMenu, because the menu copies the user list as it is
    // at that moment.
    SendCommand(mRescanCmd);  // the user list reflects the folder as it is now
    SetDirty(false);
    BuildPresetMenu();
    SetDirty(false);
  } else if (mHasPrevNext && mPrevRect.Contains(x, y)) {
    // Past the first preset, the position is set back to the end and nothing is recalled. The
    // button still shows as pressed.
    if (--mFactoryPos < 0) mFactoryPos = 0;
    else RecallFactory(mFactoryPos);
    mPrevPressed = true;
    SetDirty(false);
  } else if (mHasPrevNext && mNextRect.Contains(x, y)) {
    if (++mFactoryPos >= nFactory) mFactoryPos = nFactory - 1;
    else RecallFactory(mFactoryPos);
    mNextPressed = true;
    SetDirty(false);
  }
}

void IBPresetMenuKd::OnMouseUp(float, float, const iplug::IMouseMod&) {
  mPrevPressed = mNextPressed = false;
  SetDirty(true);
}

void IBPresetMenuKd::OnMouseOver(float x, float y, const iplug::IMouseMod& mod) {
  IControl::OnMouseOver(x, y, mod);
  mHovered = true;
  SetDirty(false);
}

void IBPresetMenuKd::OnMouseOut() {
  IControl::OnMouseOut();
  mHovered = false;
  SetDirty(false);
}

void IBPresetMenuKd::OnResize() { SetDirty(false); }

void IBPresetMenuKd::BuildPresetMenu() {
  mMenu.Clear();
  mFactoryMenu = mUserMenu = nullptr;
  // Each index is read right after its own AddItem, so it stays correct however separators are
  // counted.
  auto add = [this](const char* text) {
    mMenu.AddItem(text);
    return mMenu.NItems() - 1;
  };
  // The title has no recorded index, so choosing it does nothing.
  add(">> Preset menu <<");
  mMenu.AddSeparator();
  mLoadItemIdx = add("Load preset ...");
  mResetItemIdx = add("Reset to default");
  mMenu.AddSeparator();
  mSaveItemIdx = add("Save preset ...");
  mSaveDefaultItemIdx = add("Save as default");

  auto addList = [this](const char* title, const auto& presets) -> IPopupMenu* {
    // An empty list adds no submenu and leaves the pointer null. A real menu passed to
    // OnPopupMenuSelection can then never match it.
    if (presets.empty()) return nullptr;
    mMenu.AddSeparator();
    auto* sub = new IPopupMenu();
    for (const auto& preset : presets) sub->AddItem(preset->mName.c_str());
    mMenu.AddItem(title, sub);
    return sub;
  };
  mFactoryMenu = addList("Factory", mPresetStore.mFactoryPresets);
  mUserMenu = addList("User", mPresetStore.mUserPresets);

  if (iplug::IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, mRECT, 0);
}

void IBPresetMenuKd::PromptForFile(iplug::EFileAction action, int cmdAfter, int secondCmdAfter) {
  // The path is cleared first, so a cancelled prompt leaves it empty for the commands that follow.
  mFilePath.clear();
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  std::weak_ptr<bool> alive = mAlive;
  // mUserFolder is passed in addition to the dialog folder, which is updated after each prompt.
  ui->PromptForFile(mFilePath, mDialogFolder, action, mExtension.c_str(),
                    [this, alive, cmdAfter, secondCmdAfter](const std::string& path, const std::string& folder) {
                      // The lambda captures this, which is used only while the weak flag has not
                      // expired.
                      if (alive.expired()) return;
                      mFilePath = path;
                      // An empty folder keeps the previous dialog folder.
                      if (!folder.empty()) mDialogFolder = folder;
                      SendCommand(cmdAfter);
                      SendCommand(secondCmdAfter);
                      SetDirty(false);
                    },
                    mUserFolder);
}

void IBPresetMenuKd::OnPopupMenuSelection(IPopupMenu* menu, int) {
  if (!menu) return;
  const int idx = menu->GetChosenItemIdx();
  if (menu == &mMenu) {
    if (idx == mLoadItemIdx) {
      // After a load, the after-recall command follows the load command. A save sends only the
      // save command.
      PromptForFile(iplug::EFileAction::Open, mLoadCmd, mAfterRecallCmd);
    } else if (idx == mResetItemIdx) {
      mPlug->RecallListPreset(mPresetStore.mInitPreset);
      SendCommand(mResetCmd);
      SendCommand(mAfterRecallCmd);
    } else if (idx == mSaveItemIdx) {
      PromptForFile(iplug::EFileAction::Save, mSaveCmd, -1);
    } else if (idx == mSaveDefaultItemIdx) {
      SendCommand(mSaveDefaultCmd);
    }
  } else if (menu == mFactoryMenu && idx >= 0 && idx < static_cast<int>(mPresetStore.mFactoryPresets.size())) {
    mFactoryPos = idx;
    RecallFactory(idx);
  } else if (menu == mUserMenu && idx >= 0 && idx < static_cast<int>(mPresetStore.mUserPresets.size())) {
    // Recalling a user preset sends the previous and next buttons back to the first factory
    // preset.
    mFactoryPos = 0;
    const iplug::IPreset& preset = *mPresetStore.mUserPresets[static_cast<size_t>(idx)];
    if (!mUserFromFile) {
      mPlug->RecallUserPreset(idx);  // the list holds names only: the file is read now
    } else {
      // For example, the folder "P" with the name "Warm" and the extension "fxp" gives
      // "P/Warm.fxp".
      mFilePath = mUserFolder + "/" + preset.mName + "." + mExtension;
      // The flag is raised only while the load command runs, and is lowered right after it.
      mPresetStore.mFilterStateRestore = true;
      SendCommand(mLoadCmd);
      mPresetStore.mFilterStateRestore = false;
    }
    SendCommand(mAfterRecallCmd);
  }
  SetDirty(false);
}

void IBPresetMenuKd::Draw(iplug::IGraphics& g) {
  if (mHasPrevNext) {
    g.DrawBitmap(mPrevBitmap, mPrevRect, mPrevPressed ? 2 : 1, &mBlend);
    g.DrawBitmap(mNextBitmap, mNextRect, mNextPressed ? 2 : 1, &mBlend);
  }
  const std::string name = mPlug->GetPresetName(mPlug->GetCurrentPresetIdx());
  // At most mMaxNameChars bytes, and fewer while the name is wider than its box.
  const std::string shown = iplug::ShortenMiddleToFit(name, mMaxNameChars, [&](const std::string& text) {
    IRECT r = mTextRect;
    // A candidate fits when its measured width does not exceed the text box.
    return g.MeasureText(mText, text.c_str(), r) <= mTextRect.W();
  });
  iplug::IText style = mText;
  // The hovered name is drawn white, keeping the style's alpha.
  if (mHovered) style.mFGColor.R = style.mFGColor.G = style.mFGColor.B = 255;
  g.DrawText(style, shown.c_str(), mTextRect);
  // The tooltip always shows the full name, even when the drawn name is shortened.
  SetTooltip(("Preset menu: " + name).c_str());
}

}  // namespace varnolt
