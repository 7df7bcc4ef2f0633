#pragma once
// In-editor pop-up menu: a panel of items under (or above) the caller, submenus to the side,
// check marks, separators; tall menus wrap into columns. Mouse: hover highlights and opens a
// submenu, a click on an item chooses it, a click outside dismisses. Keys: Up/Down move,
// Right/Enter open a submenu, Left/Escape close one level, Enter chooses.
// After a choice or a dismissal the menu collapses over a few ticks; only then is its state
// kCollapsed again.
#include <string>
#include <vector>

#include "platform/graphics/IPopupMenu.h"
#include "platform/graphics/Overlay.h"

namespace iplug {

class IControl;

class IPopupMenuControl : public IOverlay {
 public:
  enum EPopupState { kCollapsed, kExpanding, kExpanded, kCollapsing };
  static constexpr int kFadeTicks = 2;  // ticks of expanding and of collapsing

  IPopupMenuControl(IGraphics& g, const IText& style) : IOverlay(g), mStyle(style) {}

  void Open(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx);
  // Dismisses without a choice (the caller is told with a null menu).
  void Dismiss();
  // The caller is going away: close without telling it.
  void Abandon(const IControl* caller);

  EPopupState GetState() const { return mState; }
  // Open panels: 0 the root menu, 1 its open submenu, ...
  int NOpenLevels() const { return static_cast<int>(mLevels.size()); }
  IPopupMenu* GetMenuAtLevel(int level) const;
  int GetHighlightedIdx(int level) const;
  // Where an item of an open panel lies (unscaled), empty when not shown.
  IRECT GetItemRect(int level, int itemIdx) const;
  IRECT GetPanelRect(int level) const;
  // The text an item shows and the box it is drawn in (unscaled), in the style ItemText().
  std::string GetItemShownText(int level, int itemIdx) const;
  IRECT GetItemTextRect(int level, int itemIdx) const;
  IText ItemText() const;
  // A panel too small for all its items shows them a page at a time.
  int GetPage(int) const { return 0; }
  int NPages(int) const { return 1; }
  IRECT GetPagerButtonRect(int, int) const { return IRECT(); }
  IRECT GetPagerTrackRect(int) const { return IRECT(); }

  bool IsShown() const override { return mState != kCollapsed; }
  IRECT GetRECT() const override;
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDrag(float x, float y, const IMouseMod& mod) override { return OnMouseOver(x, y, mod); }
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  // What a panel shows, copied when it opens: the menu may change once the choice is reported.
  struct DrawnItem {
    std::string text;
    int flags;
    bool hasSubmenu;
    IRECT rect;
  };
  struct Level {
    IPopupMenu* menu;  // null once the menu has closed
    IRECT panel;
    std::vector<DrawnItem> items;
    std::vector<float> columnEdges;  // x of the lines between columns
    int highlighted = -1;
  };
  Level MakeLevel(IPopupMenu* menu, const IRECT& anchor, bool beside) const;
  void OpenSubmenu(int level, int itemIdx);
  void CloseLevelsFrom(int level);
  void Choose(int level, int itemIdx);
  void Finish(IPopupMenu* chosenMenu);
  bool HitItem(float x, float y, int& level, int& item) const;
  void MoveHighlight(int level, int dir);
  bool Accepting() const { return mState == kExpanding || mState == kExpanded; }
  float Zoom() const;

  IText mStyle;
  EPopupState mState = kCollapsed;
  int mFadeTick = 0;
  IControl* mCaller = nullptr;
  int mValIdx = 0;
  IRECT mAnchor;
  std::vector<Level> mLevels;
  IRECT mDrawnRect;  // what the last frame covered, repainted as it fades out
  bool mPressOnItem = false;
};

}  // namespace iplug
