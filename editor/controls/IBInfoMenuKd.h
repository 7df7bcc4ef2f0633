#pragma once
#include <string>
#include <vector>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IPopupMenu.h"

namespace iplug {
class IParam;
}

namespace varnolt {

class Varnolt;

// The plug-in menu button: About, manual, changelog, version check, data folder, tooltips, GUI
// scale and option parameters. Every entry but the fixed ones appears only when its command or
// parameter is given (-1: absent). The menu is rebuilt at every click, so its marks show the
// values of that moment. GUI thread.
class IBInfoMenuKd : public iplug::IControl, public iplug::IBitmapBase {
 public:
  // unusedText is kept and never used. extraParams stay owned by the plug-in; extra parameter i
  // sends the command extraParamBase + i after it was set from its submenu.
  IBInfoMenuKd(Varnolt* plug, float x, float y, const iplug::IBitmap& bitmap, int aboutCmd, int updateCmd,
               const std::string& dataFolder, const std::string& unusedText, const std::string& changelogURL,
               int tooltipsParam, int autoUpdateParam, int submenuParam, int resetGUISizeCmd, int resetGUIScaleCmd,
               int minGUIScaleCmd, std::vector<int> optionParams, std::vector<int> extraCmdIds,
               std::vector<std::string> extraCmdNames, std::vector<iplug::IParam*> extraParams, int extraParamBase);

  void OnMouseDown(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(iplug::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::IGraphics& g) override;
  void SetDisabled(bool disable) override { IControl::SetDisabled(disable); }

  // Rebuilds the menu from the current values and opens it at the button.
  void BuildPluginMenu();
  // Sets parameter p to choice c unless it already holds it; controls, host and plug-in learn of it.
  void SetParamFromChoice(int p, int c);
  // The same for a real value v.
  void SetParamFromMenu(int p, double v);

  // The menu of the last click (tests read its entries).
  const iplug::IPopupMenu& GetMenu() const { return mMenu; }

 private:
  struct ParamSubmenu {
    iplug::IPopupMenu* menu;
    int paramIdx;  // parameter of a submenu of value texts, or -1
    int extraIdx;  // entry of mExtraParams, or -1
  };
  // Appends a submenu of the parameter's value texts, the item `marked` checked (-1: none).
  iplug::IPopupMenu* AddValueSubmenu(const iplug::IParam& param, int marked);
  void SendCommand(int cmd);
  void OpenFile(const std::string& path);
  void OpenManual(const std::string& path);

  Varnolt* mPlug;
  int mAboutCmd, mUpdateCmd;
  std::string mDataFolder, mUnusedText, mChangelogURL;
  int mTooltipsParam, mAutoUpdateParam, mSubmenuParam;
  int mResetGUISizeCmd, mResetGUIScaleCmd, mMinGUIScaleCmd;
  std::vector<int> mOptionParams, mExtraCmdIds;
  std::vector<std::string> mExtraCmdNames;
  std::vector<iplug::IParam*> mExtraParams;
  int mExtraParamBase;

  iplug::IPopupMenu mMenu;
  int mAboutIdx = -1, mUpdateIdx = -1, mManualIdx = -1, mChangelogIdx = -1, mDataFolderIdx = -1;
  int mTooltipsIdx = -1, mAutoUpdateIdx = -1, mResetSizeIdx = -1, mResetScaleIdx = -1, mMinScaleIdx = -1;
  std::vector<ParamSubmenu> mSubmenus;
  std::vector<int> mExtraCmdPositions;
  bool mHover = false;
};

}  // namespace varnolt
