/*
 * Runs the plug-in menu behind a hover-lit button. Each press rebuilds the popup from current
 * parameter values and records the position of every entry. The selection callback maps the chosen
 * position back to a command, a file or address to open, or a parameter to change. Positions start
 * at -1 and only entries added this time get a real one, so an absent feature matches no choice.
 * Value submenus are stored with the parameter or extra slot they set, and extra parameters are
 * announced by a command counted from the extra base.
 */
#include "editor/controls/IBInfoMenuKd.h"

#include <sys/stat.h>

#include "core/Varnolt.h"
#include "editor/UrlText.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

using iplug::IPopupMenu;

IBInfoMenuKd::IBInfoMenuKd(Varnolt* plug, float x, float y, const iplug::IBitmap& bitmap, int aboutCmd, int updateCmd,
                           const std::string& dataFolder, const std::string& unusedText,
                           const std::string& changelogURL, int tooltipsParam, int autoUpdateParam, int submenuParam,
                           int resetGUISizeCmd, int resetGUIScaleCmd, int minGUIScaleCmd,
                           std::vector<int> optionParams, std::vector<int> extraCmdIds,
                           std::vector<std::string> extraCmdNames, std::vector<iplug::IParam*> extraParams,
                           int extraParamBase)
    : IControl(FrameRectAt(x, y, bitmap)),
      IBitmapBase(bitmap),
      mPlug(plug),
      mAboutCmd(aboutCmd),
      mUpdateCmd(updateCmd),
      mDataFolder(dataFolder),
      mUnusedText(unusedText),
      mChangelogURL(changelogURL),
      mTooltipsParam(tooltipsParam),
      mAutoUpdateParam(autoUpdateParam),
      mSubmenuParam(submenuParam),
      mResetGUISizeCmd(resetGUISizeCmd),
      mResetGUIScaleCmd(resetGUIScaleCmd),
      mMinGUIScaleCmd(minGUIScaleCmd),
      mOptionParams(std::move(optionParams)),
      mExtraCmdIds(std::move(extraCmdIds)),
      mExtraCmdNames(std::move(extraCmdNames)),
      mExtraParams(std::move(extraParams)),
      mExtraParamBase(extraParamBase) {
  AttachIControl(this);
}

void IBInfoMenuKd::OnMouseDown(float, float, const iplug::IMouseMod&) {
  SetDirty(false);
  // Rebuilt on every press, so check marks and marked choices show the values of that moment.
  BuildPluginMenu();
}

void IBInfoMenuKd::OnMouseUp(float, float, const iplug::IMouseMod&) { SetDirty(false); }

void IBInfoMenuKd::OnMouseOver(float x, float y, const iplug::IMouseMod& mod) {
  IControl::OnMouseOver(x, y, mod);
  mHover = true;
  SetDirty(false);
}

void IBInfoMenuKd::OnMouseOut() {
  IControl::OnMouseOut();
  mHover = false;
  SetDirty(false);
}

// mHover is kept by OnMouseOver and OnMouseOut.
void IBInfoMenuKd::Draw(iplug::IGraphics& g) { DrawBitmapFrame(g, mHover ? 2 : 1); }

// One entry per display text, checked at index marked (-1 checks none). The submenu is added to
// mMenu under the parameter's name and returned so a selection can be matched to it.
IPopupMenu* IBInfoMenuKd::AddValueSubmenu(const iplug::IParam& param, int marked) {
  auto* sub = new IPopupMenu();
  for (int i = 0; i < param.NDisplayTexts(); ++i) {
    IPopupMenu::Item* item = sub->AddItem(param.GetDisplayTextAtIdx(i).second.c_str());
    if (i == marked) item->SetChecked(true);
  }
  mMenu.AddItem(param.GetName().c_str(), sub);
  return sub;
}

void IBInfoMenuKd::BuildPluginMenu() {
  mMenu.Clear();
  mSubmenus.clear();
  mExtraCmdPositions.clear();
  // Reset to -1 so an entry left out this time cannot match a position from an earlier build.
  mAboutIdx = mUpdateIdx = mManualIdx = mChangelogIdx = mDataFolderIdx = -1;
  mTooltipsIdx = mAutoUpdateIdx = mResetSizeIdx = mResetScaleIdx = mMinScaleIdx = -1;
  auto add = [this](const char* text) {
    mMenu.AddItem(text);
    // Separators count as items: the title is 0, its separator 1, so About gets 2.
    return mMenu.NItems() - 1;
  };
  auto marked = [this](int paramIdx) {
    const iplug::IParam* p = mPlug->GetParam(paramIdx);
    // Checked only when the parameter exists and its integer value is exactly 1.
    return p && p->Int() == 1;
  };

  add(">> Plugin menu <<");
  mMenu.AddSeparator();
  mAboutIdx = add("About ...");
  mMenu.AddSeparator();
  mManualIdx = add("Open manual ...");
  mChangelogIdx = add("Changelog ...");
  if (mUpdateCmd != -1) mUpdateIdx = add("Check for update ...");
  if (mAutoUpdateParam != -1) {
    mAutoUpdateIdx = add("Check for updates automatically");
    mMenu.GetItem(mAutoUpdateIdx)->SetChecked(marked(mAutoUpdateParam));
  }
  mMenu.AddSeparator();
  mDataFolderIdx = add("Open data folder ...");
  if (mTooltipsParam != -1) {
    mMenu.AddSeparator();
    mTooltipsIdx = add("Tooltips");
    mMenu.GetItem(mTooltipsIdx)->SetChecked(marked(mTooltipsParam));
  }
  if (mSubmenuParam != -1) {
    if (const iplug::IParam* p = mPlug->GetParam(mSubmenuParam)) {
      mMenu.AddSeparator();
      mSubmenus.push_back({AddValueSubmenu(*p, p->Int()), mSubmenuParam, -1});
    }
  }
  if (mResetGUISizeCmd != -1) {
    mMenu.AddSeparator();
    mResetSizeIdx = add("Reset GUI size");
  }
  if (mResetGUIScaleCmd != -1) {
    mMenu.AddSeparator();
    mResetScaleIdx = add("Reset GUI scale");
  }
  if (mMinGUIScaleCmd != -1) mMinScaleIdx = add("Set min GUI scale");
  if (!mOptionParams.empty()) {
    mMenu.AddSeparator();
    for (int paramIdx : mOptionParams)
      if (const iplug::IParam* p = mPlug->GetParam(paramIdx))
        mSubmenus.push_back({AddValueSubmenu(*p, p->Int()), paramIdx, -1});
  }
  if (!mExtraParams.empty()) {
    mMenu.AddSeparator();
    // No mark: choosing any entry, the current one too, applies it.
    for (int i = 0; i < static_cast<int>(mExtraParams.size()); ++i)
      if (mExtraParams[i]) mSubmenus.push_back({AddValueSubmenu(*mExtraParams[i], -1), -1, i});
  }
  if (!mExtraCmdIds.empty()) {
    mMenu.AddSeparator();
    for (size_t i = 0; i < mExtraCmdIds.size(); ++i)
      mExtraCmdPositions.push_back(add(i < mExtraCmdNames.size() ? mExtraCmdNames[i].c_str() : ""));
  }

  // The choice comes back through OnPopupMenuSelection.
  if (iplug::IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, mRECT, 0);
}

void IBInfoMenuKd::SendCommand(int cmd) {
  if (GetDelegate()) GetDelegate()->SendCommandFromUI(cmd);
}

// A file address is opened only when the file is there.
void IBInfoMenuKd::OpenFile(const std::string& path) {
  struct stat st;
  iplug::IGraphics* ui = GetUI();
  // stat only tests that the path exists; FileURL escapes it, so spaces survive in the address.
  if (ui && stat(path.c_str(), &st) == 0) ui->OpenURL(FileURL(path).c_str());
}

// A missing manual is said, with the place where it was looked for: the user can put it there.
void IBInfoMenuKd::OpenManual(const std::string& path) {
  struct stat st;
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  if (stat(path.c_str(), &st) == 0) ui->OpenURL(FileURL(path).c_str());
  else ui->ShowMessageBox(("The manual was not found. It was looked for here:\n" + path).c_str(), "Open manual",
                          iplug::kMB_OK);
}

void IBInfoMenuKd::OnPopupMenuSelection(IPopupMenu* menu, int) {
  // The button's value returns to 0 on every callback, whether or not something was chosen.
  SetValue(0.0);
  SetDirty(true);
  if (!menu) return;

  if (menu == &mMenu) {
    const int idx = menu->GetChosenItemIdx();
    if (idx < 0) return;
    if (idx == mAboutIdx) {
      if (mAboutCmd >= 0) SendCommand(mAboutCmd);
    } else if (idx == mUpdateIdx) {
      if (mUpdateCmd >= 0) SendCommand(mUpdateCmd);
    } else if (idx == mManualIdx) {
      // Looked for as "<data folder>/<product name> manual.pdf".
      if (!mDataFolder.empty()) OpenManual(mDataFolder + "/" + mPlug->GetProductName() + " manual.pdf");
    } else if (idx == mChangelogIdx) {
      if (iplug::IGraphics* ui = GetUI()) ui->OpenURL(mChangelogURL.c_str());
    } else if (idx == mDataFolderIdx) {
      if (!mDataFolder.empty()) OpenFile(mDataFolder);
    } else if (idx == mTooltipsIdx) {
      // Toggle: a value of 1 becomes 0, any other value becomes 1.
      if (mTooltipsParam != -1) SetParamFromMenu(mTooltipsParam, mPlug->GetParam(mTooltipsParam)->Int() == 1 ? 0 : 1);
    } else if (idx == mAutoUpdateIdx) {
      if (mAutoUpdateParam != -1)
        SetParamFromMenu(mAutoUpdateParam, mPlug->GetParam(mAutoUpdateParam)->Int() == 1 ? 0 : 1);
    } else if (idx == mResetSizeIdx) {
      if (mResetGUISizeCmd != -1) SendCommand(mResetGUISizeCmd);
    } else if (idx == mResetScaleIdx) {
      if (mResetGUIScaleCmd != -1) SendCommand(mResetGUIScaleCmd);
    } else if (idx == mMinScaleIdx) {
      if (mMinGUIScaleCmd != -1) SendCommand(mMinGUIScaleCmd);
    } else {
      // The title, separators and unmatched positions fall through here and send nothing.
      for (size_t i = 0; i < mExtraCmdPositions.size(); ++i)
        if (idx == mExtraCmdPositions[i]) SendCommand(mExtraCmdIds[i]);
    }
    return;
  }

  // Any other menu is a value submenu, and the chosen index is the value to set.
  const int c = menu->GetChosenItemIdx();
  if (c < 0) return;
  for (const ParamSubmenu& sub : mSubmenus) {
    if (sub.menu != menu) continue;
    // A parameter submenu sets the chosen index. An extra submenu sets its IParam directly, then
    // sends mExtraParamBase + slot: with base 100 and slot 2, the command is 102.
    if (sub.paramIdx >= 0) {
      SetParamFromChoice(sub.paramIdx, c);
    } else if (sub.extraIdx >= 0) {
      mExtraParams[sub.extraIdx]->Set(c);
      SendCommand(mExtraParamBase + sub.extraIdx);
    }
    return;
  }
}

void IBInfoMenuKd::SetParamFromChoice(int p, int c) {
  iplug::IParam* param = mPlug->GetParam(p);
  // Choosing the value already set does nothing, so no redundant change reaches the host.
  if (!param || param->Int() == c) return;
  param->Set(c);
  // The plug-in hears the change twice: first as the plain value from the delegate, then
  // normalized from the UI (index 1 of a 0..3 range gives 1/3).
  mPlug->SendParameterValueFromDelegate(p, c, false);
  mPlug->SendParameterValueFromUI(p, param->ToNormalized(c));
}

void IBInfoMenuKd::SetParamFromMenu(int p, double v) {
  iplug::IParam* param = mPlug->GetParam(p);
  // Like SetParamFromChoice, but it compares and sets the real value instead of the integer.
  if (!param || param->Value() == v) return;
  param->Set(v);
  mPlug->SendParameterValueFromDelegate(p, v, false);
  mPlug->SendParameterValueFromUI(p, param->ToNormalized(v));
}

}  // namespace varnolt
