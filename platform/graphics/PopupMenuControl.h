#pragma once
// In-editor pop-up menu: a panel of items under (or above) the caller, submenus to the side,
// check marks, separators; tall menus wrap into columns, texts too wide for a column are
// shortened in the middle, and a menu the editor cannot hold shows a page at a time with a pager
// at its foot (its buttons, or its track pressed or dragged, or the wheel turn the pages).
// Mouse: hover highlights and opens a submenu, a click on an item chooses it, a click outside
// dismisses. Keys: Up/Down move (across pages), Page Up/Down turn a page, Home/End, Right/Enter
// open a submenu, Left/Escape close one level, Enter chooses.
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
  // Pages of an open panel: the one shown, how many; the pager's previous (dir < 0) and next
  // buttons and its track (unscaled), empty with a single page.
  int GetPage(int level) const;
  int NPages(int level) const;
  IRECT GetPagerButtonRect(int level, int dir) const;
  IRECT GetPagerTrackRect(int level) const;

  bool IsShown() const override { return mState != kCollapsed; }
  IRECT GetRECT() const override;
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDrag(float x, float y, const IMouseMod& mod) override;
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  // What a panel shows, copied when it opens: the menu may change once the choice is reported.
  struct DrawnItem {
    std::string text;
    std::string shown;  // as drawn, fitted to its box when its page is first shown
    int flags;
    bool hasSubmenu;
    int page;
    IRECT rect;         // where it lies when its page is shown
    bool fitted = false;
  };
  struct Level {
    IPopupMenu* menu;  // null once the menu has closed
    IRECT panel;
    std::vector<DrawnItem> items;
    std::vector<float> columnEdges;  // x of the lines between columns
    std::vector<int> pageColumns;    // columns each page fills
    int highlighted = -1;
    int page = 0;
    IRECT prev, next, track;  // the pager; empty with one page
  };
  Level MakeLevel(IPopupMenu* menu, const IRECT& anchor, bool beside) const;
  void PushLevel(IPopupMenu* menu, const IRECT& anchor, bool beside);
  void FitPage(Level& l) const;
  void ShowPage(int level, int page);
  int PageAtTrack(const Level& l, float x) const;
  bool OnPager(int level, float x, float y);
  void DrawPager(IGraphics& g, const Level& l) const;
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
  int mTrackDragLevel = -1;  // the level whose pager track the mouse drags
};

}  // namespace iplug
