/*
 * Shows an IPopupMenu as a stack of panels, one Level per open menu: the root beside its anchor
 * control, each submenu beside the item that opened it. MakeLevel turns a menu into panel and item
 * rectangles, splitting long menus into balanced columns and, when even those do not fit, into
 * pages turned by a pager; FitPage fills the shown texts lazily for the page in view. Pointer and
 * key handlers find items with HitItem, move highlights, open submenus or call Choose, which ends
 * in Finish. Finish reports to the caller's OnPopupMenuSelection with the menu chosen in, or null
 * when dismissed, and OnTick fades panels in and out across the four states.
 */
#include "platform/graphics/PopupMenuControl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ShortenMiddle.h"
#include "platform/graphics/Theme.h"

namespace iplug {

namespace {
constexpr float kMargin = 4.f;      // kept free at the editor's edges
constexpr float kPanelPad = 4.f;    // above the first and below the last item
constexpr float kCheckSpace = 22.f; // left of the text: the check mark
constexpr float kArrowSpace = 22.f; // right of the text: the submenu arrow
constexpr float kMinWidth = 110.f;
constexpr float kMaxColumnWidth = 200.f;  // about the preset field's 19 characters
constexpr int kMeasureAllItems = 500;     // more items never fit without pages

using Item = IPopupMenu::Item;
}  // namespace

float IPopupMenuControl::Zoom() const { return theme::DialogZoom(mGraphics); }

IPopupMenu* IPopupMenuControl::GetMenuAtLevel(int level) const {
  return level >= 0 && level < NOpenLevels() ? mLevels[level].menu : nullptr;
}

int IPopupMenuControl::GetHighlightedIdx(int level) const {
  return level >= 0 && level < NOpenLevels() ? mLevels[level].highlighted : -1;
}

IRECT IPopupMenuControl::GetItemRect(int level, int itemIdx) const {
  if (level < 0 || level >= NOpenLevels() || itemIdx < 0 || itemIdx >= static_cast<int>(mLevels[level].items.size()))
    return IRECT();
  const DrawnItem& it = mLevels[level].items[itemIdx];
  // Items on a page not shown give an empty rect, and so an empty shown text below.
  return it.page == mLevels[level].page ? it.rect : IRECT();
}

std::string IPopupMenuControl::GetItemShownText(int level, int itemIdx) const {
  return GetItemRect(level, itemIdx).Empty() ? std::string() : mLevels[level].items[itemIdx].shown;
}

IRECT IPopupMenuControl::GetItemTextRect(int level, int itemIdx) const {
  const float z = Zoom();
  const IRECT r = GetItemRect(level, itemIdx);
  // Leaves the check space on the left and the arrow space on the right, as Draw does.
  return r.Empty() ? r : r.GetPadded(-kCheckSpace * z, 0.f, -kArrowSpace * z, 0.f);
}

IText IPopupMenuControl::ItemText() const {
  return theme::DialogText(mGraphics.GetDialogFontID(), theme::kFontSize * Zoom(), theme::kText);
}

IRECT IPopupMenuControl::GetPanelRect(int level) const {
  return level >= 0 && level < NOpenLevels() ? mLevels[level].panel : IRECT();
}

IRECT IPopupMenuControl::GetRECT() const {
  IRECT r;
  // Padded right and down so repaints cover each panel's shadow.
  for (const Level& l : mLevels) r = r.Union(l.panel.GetPadded(0.f, 0.f, 4.f, 5.f));  // with its shadow
  return r;
}

IPopupMenuControl::Level IPopupMenuControl::MakeLevel(IPopupMenu* menu, const IRECT& anchor, bool beside) const {
  const float z = Zoom();
  const float itemH = theme::kItemHeight * z, sepH = theme::kSeparatorHeight * z, pad = kPanelPad * z;
  const IRECT area = mGraphics.GetBounds().GetPadded(-kMargin);
  const IText text = ItemText();
  Level level{menu, IRECT(), {}, {}, {}, -1, 0, IRECT(), IRECT(), IRECT()};

  // A column is as wide as its widest text. Where columns that wide do not fit, they narrow to
  // kMaxColumnWidth and wider texts are shortened. A list too long to fit at all is measured only
  // until a text reaches that width, which keeps long lists quick to open.
  const float sideSpace = (kCheckSpace + kArrowSpace) * z;
  // The narrow column width: 200 units at this zoom, capped by the area.
  const float widest = std::min(area.W(), kMaxColumnWidth * z);
  const bool measureAll = menu->NItems() <= kMeasureAllItems;
  float textW = 0.f, totalH = 0.f;
  for (int i = 0; i < menu->NItems(); ++i) {
    const Item* item = menu->GetItem(i);
    totalH += item->GetIsSeparator() ? sepH : itemH;
    IRECT r;
    // Past kMeasureAllItems items, texts are measured only until one reaches widest with its side
    // space, so textW can then be below the true widest text.
    if (measureAll || textW + sideSpace < widest)
      textW = std::max(textW, mGraphics.MeasureText(text, item->GetText().c_str(), r));
  }
  // Root menus are at least as wide as their control; submenus only kMinWidth.
  const float leastW = std::max(kMinWidth * z, beside ? 0.f : anchor.W());
  const float naturalW = std::min(area.W(), std::max(leastW, textW + sideSpace));
  // Example at zoom 1 with texts up to 300 wide: naturalW is 344 (text plus 44 of side space) if
  // the area allows, narrowW 200 unless leastW is larger.
  const float narrowW = std::min(naturalW, std::max(leastW, widest));
  float colW = naturalW;
  // Items fill columns of about equal height. A root menu first tries the room under its
  // control, then the room above it, then the whole editor; the first that takes all columns
  // side by side wins. A menu no room takes fills the editor a page at a time.
  std::vector<int> columnOf, pageOf;
  std::vector<float> yOf;
  float tallest = 0.f;
  int nColumns = 1;
  auto fill = [&](float maxColumnH) {
    maxColumnH = std::max(maxColumnH, itemH);
    // The epsilon keeps an exact fit from adding a column through rounding error.
    nColumns = std::max(1, static_cast<int>(std::ceil(totalH / maxColumnH - 1e-4f)));
    // Columns aim at an equal share of the height plus half an item of slack. Example: 500 of
    // items in 300 of room gives 2 columns aiming at 250 + itemH/2.
    const float target = std::min(maxColumnH, totalH / static_cast<float>(nColumns) + itemH * 0.5f);
    columnOf.clear();
    yOf.clear();
    tallest = 0.f;
    int column = 0;
    float y = 0.f;
    for (int i = 0; i < menu->NItems(); ++i) {
      const float h = menu->GetItem(i)->GetIsSeparator() ? sepH : itemH;
      // y > 0 puts at least one item in each column, even one taller than the target.
      if (y > 0.f && y + h > target) {
        ++column;
        y = 0.f;
      }
      columnOf.push_back(column);
      yOf.push_back(y);
      y += h;
      tallest = std::max(tallest, y);
    }
    nColumns = column + 1;
    // The count used can differ from the estimate, so both the total width and the tallest column
    // are checked.
    return colW * static_cast<float>(nColumns) <= area.W() + 0.01f && tallest <= maxColumnH + 0.5f;
  };
  // Room under and over the anchor, less a 2-unit gap and the panel's top and bottom padding.
  const float below = area.B - anchor.B - 2.f - 2.f * pad, above = anchor.T - 2.f - area.T - 2.f * pad;
  bool placeAbove = false;
  auto place = [&]() {
    placeAbove = false;
    if (!beside && fill(below)) return true;
    // Above is tried only when it has more room than below; the assignment also returns true.
    if (!beside && above > below && fill(above)) return placeAbove = true;
    // Submenus go straight to the whole editor height; their position comes later from the anchor.
    return fill(area.H() - 2.f * pad);
  };
  bool paged = !place();
  // Before paging, columns narrowed to narrowW are tried, shortening the wider texts instead.
  if (paged && narrowW < naturalW) {
    colW = narrowW;
    paged = !place();
  }
  int nPages = 1;
  float columnW = colW;
  // Pages take the editor's width under the item or control that opened them, so it stays in
  // sight and the mouse can go back to it; where that leaves less than half the editor's height,
  // the whole editor.
  const float under = anchor.B + 2.f;
  // Example: anchor bottom at 100 in an area from 0 to 600 leaves 498, at least 300, so pages use
  // the band under the anchor.
  const IRECT pageArea = area.B - under >= area.H() * 0.5f ? IRECT(area.L, under, area.R, area.B) : area;
  if (paged) {
    // Full columns side by side, the pager under them.
    const float columnH = std::max(itemH, pageArea.H() - 2.f * pad - itemH);
    // As many columns of colW as fit the editor width, widened to share it evenly.
    nColumns = std::max(1, static_cast<int>(area.W() / colW));
    columnW = area.W() / static_cast<float>(nColumns);
    columnOf.clear();
    yOf.clear();
    tallest = 0.f;
    int page = 0, column = 0;
    float y = 0.f;
    for (int i = 0; i < menu->NItems(); ++i) {
      const float h = menu->GetItem(i)->GetIsSeparator() ? sepH : itemH;
      // Same break rule as fill, against the fixed height; after nColumns columns a page ends.
      // Example: 130 items 20 high, columnH 400, 3 columns give 20 per column and pageColumns {3,
      // 3, 1}.
      if (y > 0.f && y + h > columnH) {
        y = 0.f;
        if (++column == nColumns) {
          column = 0;
          ++page;
          level.pageColumns.push_back(nColumns);
        }
      }
      pageOf.push_back(page);
      columnOf.push_back(column);
      yOf.push_back(y);
      y += h;
      tallest = std::max(tallest, y);
    }
    level.pageColumns.push_back(column + 1);
    nPages = page + 1;
  } else {
    pageOf.assign(static_cast<size_t>(menu->NItems()), 0);
    level.pageColumns.push_back(nColumns);
    // Columns keep colW unless together they exceed the area; then they share its width.
    columnW = std::min(colW * static_cast<float>(nColumns), area.W()) / static_cast<float>(nColumns);
  }
  const float w = columnW * static_cast<float>(nColumns);
  const float h = std::min(tallest + 2.f * pad + (paged ? itemH : 0.f), area.H());

  float x, top;
  if (paged) {
    x = pageArea.L;
    top = pageArea.T;
  } else if (beside) {
    // A submenu opens to the right of its item, else to the left of its panel, else on the
    // side with more room (pushed inside the editor, leaving the item's middle uncovered).
    x = anchor.R - 2.f;
    // anchor.L is the parent panel's left edge (see OpenSubmenu), so the left choice overlaps that
    // edge by 2 units.
    if (x + w > area.R) {
      const float left = anchor.L - w + 2.f;
      if (left >= area.L || anchor.L - area.L > area.R - anchor.R) x = left;
    }
    top = anchor.T - pad;
  } else {
    // The root menu opens under its control, else above it, else wherever it fits.
    x = anchor.L;
    top = placeAbove ? anchor.T - 2.f - h : anchor.B + 2.f;
  }
  // The max keeps the clamp's bounds in order when the panel is wider or taller than the area,
  // which then starts at its left or top.
  x = std::clamp(x, area.L, std::max(area.L, area.R - w));
  top = std::clamp(top, area.T, std::max(area.T, area.B - h));
  level.panel = IRECT(x, top, x + w, top + h);
  // Edges for every column of the widest page; Draw uses only as many as the page shown has.
  for (int c = 1; c < nColumns; ++c) level.columnEdges.push_back(x + columnW * static_cast<float>(c));
  if (nPages > 1) {
    // The pager exists only with more than one page: buttons two items wide at the bottom row's
    // ends, the track between.
    const IRECT bar(x + pad, level.panel.B - pad - itemH, level.panel.R - pad, level.panel.B - pad);
    const float buttonW = 2.f * itemH, gap = 4.f * z;
    level.prev = IRECT(bar.L, bar.T, bar.L + buttonW, bar.B);
    level.next = IRECT(bar.R - buttonW, bar.T, bar.R, bar.B);
    level.track = IRECT(level.prev.R + gap, bar.T, level.next.L - gap, bar.B);
  }
  level.items.reserve(static_cast<size_t>(menu->NItems()));
  for (int i = 0; i < menu->NItems(); ++i) {
    const Item* item = menu->GetItem(i);
    const float ih = item->GetIsSeparator() ? sepH : itemH;
    // Edges as the neighbours compute theirs, so adjacent items meet without overlapping.
    const float l = x + columnW * static_cast<float>(columnOf[i]);
    const float r = x + columnW * static_cast<float>(columnOf[i] + 1);
    const float t = top + pad + yOf[i], b = top + pad + (yOf[i] + ih);
    // shown stays empty here; FitPage fills it when the item's page is first shown.
    level.items.push_back({item->GetText(), std::string(), item->GetFlags(), item->GetSubmenu() != nullptr, pageOf[i],
                           IRECT(l, t, r, b)});
  }
  return level;
}

void IPopupMenuControl::PushLevel(IPopupMenu* menu, const IRECT& anchor, bool beside) {
  mLevels.push_back(MakeLevel(menu, anchor, beside));
  // Only the page shown is fitted, so opening a long paged menu does not measure every text.
  FitPage(mLevels.back());
}

void IPopupMenuControl::FitPage(Level& l) const {
  const float z = Zoom();
  const IText text = ItemText();
  for (DrawnItem& it : l.items) {
    // Each item is fitted once; later visits to its page reuse its shown text.
    if (it.page != l.page || it.fitted) continue;
    const float boxW = it.rect.W() - (kCheckSpace + kArrowSpace) * z;
    it.shown = ShortenMiddleToFit(it.text, static_cast<int>(it.text.size()) + 1, [&](const std::string& s) {
      IRECT r;
      return mGraphics.MeasureText(text, s.c_str(), r) <= boxW;
    });
    it.fitted = true;
  }
}

void IPopupMenuControl::ShowPage(int level, int page) {
  Level& l = mLevels[level];
  // The clamp makes turns past either end do nothing, so wheel and keys never wrap.
  page = std::clamp(page, 0, static_cast<int>(l.pageColumns.size()) - 1);
  if (page == l.page) return;
  // Submenus opened from the old page, and the highlight, go with its items.
  CloseLevelsFrom(level + 1);
  l.page = page;
  l.highlighted = -1;
  FitPage(l);
  Invalidate();
}

int IPopupMenuControl::PageAtTrack(const Level& l, float x) const {
  const int n = static_cast<int>(l.pageColumns.size());
  // The track is split into n equal parts; max avoids dividing by zero. Example: 4 pages, 100
  // wide, x 60 in gives f = 0.6 and page 2.
  const float f = (x - l.track.L) / std::max(l.track.W(), 1.f);
  return std::clamp(static_cast<int>(f * static_cast<float>(n)), 0, n - 1);
}

bool IPopupMenuControl::OnPager(int level, float x, float y) {
  Level& l = mLevels[level];
  if (l.prev.Contains(x, y)) ShowPage(level, l.page - 1);
  else if (l.next.Contains(x, y)) ShowPage(level, l.page + 1);
  else if (l.track.Contains(x, y)) {
    // Remembered so OnMouseDrag keeps turning pages while the press moves along the track.
    mTrackDragLevel = level;
    ShowPage(level, PageAtTrack(l, x));
  } else {
    return false;
  }
  return true;
}

int IPopupMenuControl::GetPage(int level) const {
  return level >= 0 && level < NOpenLevels() ? mLevels[level].page : 0;
}

int IPopupMenuControl::NPages(int level) const {
  return level >= 0 && level < NOpenLevels() ? static_cast<int>(mLevels[level].pageColumns.size()) : 0;
}

IRECT IPopupMenuControl::GetPagerButtonRect(int level, int dir) const {
  if (level < 0 || level >= NOpenLevels()) return IRECT();
  return dir < 0 ? mLevels[level].prev : mLevels[level].next;
}

IRECT IPopupMenuControl::GetPagerTrackRect(int level) const {
  return level >= 0 && level < NOpenLevels() ? mLevels[level].track : IRECT();
}

void IPopupMenuControl::Open(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx) {
  // Repaints the old panels' area before they are cleared; the second call paints the new one.
  Invalidate();
  mLevels.clear();
  mCaller = &caller;
  mValIdx = valIdx;
  mAnchor = anchor;
  mPressOnItem = false;
  mTrackDragLevel = -1;
  // The menu holds no chosen index while open.
  menu.SetChosenItemIdx(-1);
  PushLevel(&menu, anchor, false);
  mState = kExpanding;
  mFadeTick = kFadeTicks;
  Invalidate();
}

void IPopupMenuControl::OpenSubmenu(int level, int itemIdx) {
  IPopupMenu* menu = GetMenuAtLevel(level);
  const Item* item = menu ? menu->GetItem(itemIdx) : nullptr;
  if (!item || !item->GetSubmenu() || !item->GetEnabled()) return;
  // Hovering an item whose submenu is already open does not rebuild it.
  if (level + 1 < NOpenLevels() && mLevels[level + 1].menu == item->GetSubmenu()) return;
  CloseLevelsFrom(level + 1);
  mLevels[level].highlighted = itemIdx;
  item->GetSubmenu()->SetChosenItemIdx(-1);
  // Parent panel's left edge, item's top, right and bottom; MakeLevel opens right from R, left
  // from L.
  const IRECT anchor(mLevels[level].panel.L, mLevels[level].items[itemIdx].rect.T,
                     mLevels[level].items[itemIdx].rect.R, mLevels[level].items[itemIdx].rect.B);
  PushLevel(item->GetSubmenu(), anchor, true);
  Invalidate();
}

void IPopupMenuControl::CloseLevelsFrom(int level) {
  if (level >= NOpenLevels()) return;
  Invalidate();
  // Level 0 or below closes every panel.
  mLevels.resize(static_cast<size_t>(std::max(level, 0)));
}

void IPopupMenuControl::Choose(int level, int itemIdx) {
  IPopupMenu* menu = GetMenuAtLevel(level);
  const Item* item = menu ? menu->GetItem(itemIdx) : nullptr;
  if (!item) return;
  // A submenu item opens its submenu instead of ending the menu.
  if (item->GetSubmenu()) {
    OpenSubmenu(level, itemIdx);
    return;
  }
  if (!item->GetIsChoosable()) return;
  // Set on the menu that holds the item, possibly a submenu; that menu is what the caller
  // receives.
  menu->SetChosenItemIdx(itemIdx);
  Finish(menu);
}

void IPopupMenuControl::Dismiss() {
  if (Accepting()) Finish(nullptr);
}

void IPopupMenuControl::Finish(IPopupMenu* chosenMenu) {
  // Copied and cleared before the callback, so state the callback sets up is not overwritten
  // afterwards.
  IControl* caller = mCaller;
  const int valIdx = mValIdx;
  mCaller = nullptr;
  mPressOnItem = false;
  // Panels stay drawn while fading out, but with null menus Choose and OpenSubmenu find nothing
  // and return.
  for (Level& l : mLevels) l.menu = nullptr;
  mState = kCollapsing;
  mFadeTick = kFadeTicks;
  Invalidate();
  // The caller may open another menu from here; that one starts afresh.
  if (caller) caller->OnPopupMenuSelection(chosenMenu, valIdx);
}

void IPopupMenuControl::Abandon(const IControl* caller) {
  // Ends at once with no callback or fade; a null caller abandons whatever is open, another
  // caller's request is ignored.
  if (mState == kCollapsed || (caller && caller != mCaller)) return;
  Invalidate();
  mCaller = nullptr;
  mLevels.clear();
  mState = kCollapsed;
}

void IPopupMenuControl::OnTick() {
  if (mState == kExpanding) {
    Invalidate();
    if (--mFadeTick <= 0) mState = kExpanded;
  } else if (mState == kCollapsing) {
    Invalidate();
    if (--mFadeTick <= 0) {
      mState = kCollapsed;
      // Panels are dropped only once fully faded.
      mLevels.clear();
    }
  }
}

bool IPopupMenuControl::HitItem(float x, float y, int& level, int& item) const {
  // Deepest level first, since submenu panels can overlap parents. Inside a panel but on no item
  // of the page shown, item stays -1: padding or pager row.
  for (int l = NOpenLevels() - 1; l >= 0; --l) {
    if (!mLevels[l].panel.Contains(x, y)) continue;
    level = l;
    item = -1;
    for (int i = 0; i < static_cast<int>(mLevels[l].items.size()); ++i)
      if (mLevels[l].items[i].page == mLevels[l].page && mLevels[l].items[i].rect.Contains(x, y)) item = i;
    return true;
  }
  return false;
}

bool IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&) {
  if (!Accepting()) return false;
  int level = -1, item = -1;
  if (!HitItem(x, y, level, item)) {
    // A click outside closes the menu and goes no further.
    Dismiss();
    return true;
  }
  // A press on the pager turns pages and is used up.
  if (item < 0 && OnPager(level, x, y)) return true;
  if (item >= 0) {
    CloseLevelsFrom(level + 1);
    // A submenu opens on the press; other items wait for the release in OnMouseUp.
    if (mLevels[level].items[item].hasSubmenu) OpenSubmenu(level, item);
    else mPressOnItem = true;
    // Highlighted whatever its flags; Choose later refuses items that cannot be chosen.
    mLevels[level].highlighted = item;
    Invalidate();
  }
  return true;
}

bool IPopupMenuControl::OnMouseUp(float x, float y, const IMouseMod&) {
  if (!Accepting()) return false;
  mTrackDragLevel = -1;
  int level = -1, item = -1;
  // Needs a press that began on an item, but chooses the item under the release, so press, drag
  // and release works across items.
  if (mPressOnItem && HitItem(x, y, level, item) && item >= 0 && !mLevels[level].items[item].hasSubmenu)
    Choose(level, item);
  mPressOnItem = false;
  return true;
}

bool IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&) {
  if (!Accepting()) return false;
  int level = -1, item = -1;
  if (!HitItem(x, y, level, item)) {
    // Off the panels: the deepest panel loses its highlight, open submenus stay.
    Level& last = mLevels.back();
    if (last.highlighted >= 0) {
      last.highlighted = -1;
      Invalidate();
    }
    return true;
  }
  const int old = mLevels[level].highlighted;
  // Separators, disabled items and titles take no highlight.
  const bool usable = item >= 0 && !(mLevels[level].items[item].flags & (Item::kSeparator | Item::kDisabled | Item::kTitle));
  mLevels[level].highlighted = usable ? item : -1;
  if (usable && mLevels[level].items[item].hasSubmenu) OpenSubmenu(level, item);
  else if (item >= 0) CloseLevelsFrom(level + 1);
  if (old != mLevels[level].highlighted) Invalidate();
  return true;
}

bool IPopupMenuControl::OnMouseDrag(float x, float y, const IMouseMod& mod) {
  if (!Accepting()) return false;
  if (mTrackDragLevel >= 0 && mTrackDragLevel < NOpenLevels()) {
    ShowPage(mTrackDragLevel, PageAtTrack(mLevels[mTrackDragLevel], x));
    return true;
  }
  // Without a track drag, dragging acts like hovering.
  return OnMouseOver(x, y, mod);
}

bool IPopupMenuControl::OnMouseWheel(float x, float y, const IMouseMod&, float d) {
  if (!Accepting()) return false;
  // The panel under the pointer turns its pages, else the deepest one; a notch towards the
  // user shows the next page, the ends do not wrap.
  int level = NOpenLevels() - 1, item = -1;
  HitItem(x, y, level, item);
  // d below zero shows the next page.
  if (d != 0.f && level >= 0) ShowPage(level, mLevels[level].page + (d < 0.f ? 1 : -1));
  return true;
}

void IPopupMenuControl::MoveHighlight(int level, int dir) {
  Level& l = mLevels[level];
  const int n = static_cast<int>(l.items.size());
  int i = l.highlighted;
  if (i < 0 && l.pageColumns.size() > 1) {
    // From the edge of the page shown, not of the whole menu.
    auto first = std::find_if(l.items.begin(), l.items.end(), [&](const DrawnItem& it) { return it.page == l.page; });
    auto last = std::find_if(l.items.rbegin(), l.items.rend(), [&](const DrawnItem& it) { return it.page == l.page; });
    // One step before the page's first item or after its last, so the first step lands on the page
    // shown. Example: page items 60 to 119 of 130: dir > 0 gives 59, then 60; dir < 0 gives 120,
    // then 119.
    i = dir > 0 ? static_cast<int>(first - l.items.begin()) - 1 : n - static_cast<int>(last - l.items.rbegin());
    // Wraps -1 to n-1 so the step below lands on item 0.
    i = (i + n) % n;
  }
  // At most n steps, wrapping round the menu and skipping unusable items; with none usable nothing
  // changes.
  for (int step = 0; step < n; ++step) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (!(l.items[i].flags & (Item::kSeparator | Item::kDisabled | Item::kTitle))) {
      // The page turns first because ShowPage clears the highlight.
      ShowPage(level, l.items[i].page);
      l.highlighted = i;
      Invalidate();
      return;
    }
  }
}

bool IPopupMenuControl::OnKeyDown(const IKeyPress& key) {
  if (!Accepting()) return false;
  // Keys act on the deepest open panel.
  const int level = NOpenLevels() - 1;
  const int hl = mLevels[level].highlighted;
  switch (key.mKey) {
    case EVKey::Up: MoveHighlight(level, -1); break;
    case EVKey::Down: MoveHighlight(level, +1); break;
    case EVKey::Home:
      ShowPage(level, 0);
      // ShowPage clears the highlight only when the page changes, so it is cleared here and
      // MoveHighlight starts from the page's edge.
      mLevels[level].highlighted = -1;
      MoveHighlight(level, +1);
      break;
    case EVKey::End:
      ShowPage(level, NPages(level) - 1);
      mLevels[level].highlighted = -1;
      MoveHighlight(level, -1);
      break;
    case EVKey::PageUp: ShowPage(level, mLevels[level].page - 1); break;
    case EVKey::PageDown: ShowPage(level, mLevels[level].page + 1); break;
    case EVKey::Right:
      if (hl >= 0 && mLevels[level].items[hl].hasSubmenu) {
        OpenSubmenu(level, hl);
        // Highlights the first usable item of the newly opened submenu.
        MoveHighlight(level + 1, +1);
      }
      break;
    case EVKey::Enter:
    case EVKey::Space:
      if (hl >= 0) {
        if (mLevels[level].items[hl].hasSubmenu) {
          OpenSubmenu(level, hl);
          MoveHighlight(level + 1, +1);
        } else {
          Choose(level, hl);
        }
      }
      break;
    case EVKey::Left:
      if (level > 0) CloseLevelsFrom(level);
      break;
    case EVKey::Escape:
      if (level > 0) CloseLevelsFrom(level);
      else Dismiss();
      break;
    default:
      break;
  }
  // Every key is used while the menu takes input, handled or not.
  return true;
}

void IPopupMenuControl::DrawPager(IGraphics& g, const Level& l) const {
  const float z = Zoom();
  const int n = static_cast<int>(l.pageColumns.size());
  // The buttons: chevrons pointing the way they turn, dimmed at the ends.
  for (int dir : {-1, 1}) {
    const IRECT& b = dir < 0 ? l.prev : l.next;
    // Dimmed at the first or last page; d's sign turns the chevron the way it pages.
    const bool usable = dir < 0 ? l.page > 0 : l.page < n - 1;
    g.FillRoundRect(theme::kButton, b.GetPadded(0.f, -1.f * z, 0.f, -1.f * z), 3.f * z);
    const IColor& c = usable ? theme::kText : theme::kTextDisabled;
    const float cx = b.MW(), cy = b.MH(), d = 2.5f * z * static_cast<float>(dir);
    g.DrawLine(c, cx - d, cy - 4.5f * z, cx + d, cy, nullptr, 1.6f * z);
    g.DrawLine(c, cx + d, cy, cx - d, cy + 4.5f * z, nullptr, 1.6f * z);
  }
  // The track: where the page shown lies among all, and its number.
  const IRECT t = l.track.GetPadded(0.f, -1.f * z, 0.f, -1.f * z);
  g.FillRoundRect(theme::kField, t, 3.f * z);
  // The thumb is 1/n of the track, at least twice its height wide, sliding from the left end on
  // the first page to the right end on the last.
  const float thumbW = std::max(t.W() / static_cast<float>(n), 2.f * t.H());
  const float thumbL = t.L + (t.W() - thumbW) * static_cast<float>(l.page) / static_cast<float>(std::max(n - 1, 1));
  g.FillRoundRect(theme::kButtonHover, IRECT(thumbL, t.T, thumbL + thumbW, t.B), 3.f * z);
  const std::string label = "Page " + std::to_string(l.page + 1) + " of " + std::to_string(n);
  g.DrawText(theme::DialogText(g.GetDialogFontID(), theme::kFontSize * z, theme::kText, EAlign::Center), label.c_str(),
             t);
}

void IPopupMenuControl::Draw(IGraphics& g) {
  cairo_t* cr = g.GetDrawContext();
  if (!cr || mLevels.empty()) return;
  const float z = Zoom();
  // Fades in and out over a few ticks.
  const float steps = static_cast<float>(kFadeTicks + 1);
  float alpha = 1.f;
  // With kFadeTicks at N, the fade-in draws at 1/(N+1), 2/(N+1) and on as mFadeTick counts down;
  // the fade-out runs from N/(N+1) down.
  if (mState == kExpanding) alpha = (steps - static_cast<float>(mFadeTick)) / steps;
  else if (mState == kCollapsing) alpha = static_cast<float>(mFadeTick) / steps;
  // All panels go into one group painted with a single alpha, so overlapping panels do not show
  // through each other while fading.
  cairo_push_group(cr);
  const IText base = theme::DialogText(g.GetDialogFontID(), theme::kFontSize * z, theme::kText);
  for (const Level& l : mLevels) {
    const float r = theme::kCornerRadius * z;
    g.FillRoundRect(theme::kShadow, l.panel.GetTranslated(1.5f * z, 2.5f * z), r);
    g.FillRoundRect(theme::kPanel, l.panel, r);
    g.DrawRoundRect(theme::kPanelBorder, l.panel, r, nullptr, 1.f);
    // Dividers follow the page shown, one fewer than its columns, ending above the pager when
    // there is one.
    const int columns = l.pageColumns[static_cast<size_t>(l.page)];
    const float linesEnd = l.track.Empty() ? l.panel.B - 6.f * z : l.track.T - 3.f * z;
    for (int c = 0; c + 1 < columns; ++c) {
      const float x = l.columnEdges[static_cast<size_t>(c)];
      g.DrawLine(theme::kSeparator, x, l.panel.T + 6.f * z, x, linesEnd);
    }
    if (!l.track.Empty()) DrawPager(g, l);
    for (int i = 0; i < static_cast<int>(l.items.size()); ++i) {
      const DrawnItem& it = l.items[i];
      if (it.page != l.page) continue;
      const IRECT& ir = it.rect;
      if (it.flags & Item::kSeparator) {
        g.DrawLine(theme::kSeparator, ir.L + 8.f * z, ir.MH(), ir.R - 8.f * z, ir.MH());
        continue;
      }
      const bool hl = i == l.highlighted;
      if (hl) g.FillRoundRect(theme::kHighlight, ir.GetPadded(-3.f * z, 0.f, -3.f * z, 0.f), 3.f * z);
      IText t = base;
      // Disabled wins over title, and both over the highlight colour.
      if (it.flags & Item::kDisabled) t.mFGColor = theme::kTextDisabled;
      else if (it.flags & Item::kTitle) t.mFGColor = theme::kTextMuted;
      else if (hl) t.mFGColor = theme::kHighlightText;
      g.DrawText(t, it.shown.c_str(), ir.GetPadded(-kCheckSpace * z, 0.f, -kArrowSpace * z, 0.f));
      if (it.flags & Item::kChecked) {
        // A drawn tick, so it needs no glyph from the font.
        const float cx = ir.L + 11.f * z, cy = ir.MH();
        const IColor& c = hl ? theme::kHighlightText : theme::kCheck;
        g.DrawLine(c, cx - 4.f * z, cy, cx - 1.2f * z, cy + 3.f * z, nullptr, 1.6f * z);
        g.DrawLine(c, cx - 1.2f * z, cy + 3.f * z, cx + 4.5f * z, cy - 3.5f * z, nullptr, 1.6f * z);
      }
      if (it.hasSubmenu) {
        const float ax = ir.R - 12.f * z, ay = ir.MH();
        const IColor& c = hl ? theme::kHighlightText : theme::kTextMuted;
        g.DrawLine(c, ax - 2.f * z, ay - 4.f * z, ax + 2.f * z, ay, nullptr, 1.4f * z);
        g.DrawLine(c, ax + 2.f * z, ay, ax - 2.f * z, ay + 4.f * z, nullptr, 1.4f * z);
      }
    }
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

}  // namespace iplug
