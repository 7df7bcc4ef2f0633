#include "platform/graphics/PopupMenuControl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"

namespace iplug {

namespace {
constexpr float kMargin = 4.f;      // kept free at the editor's edges
constexpr float kPanelPad = 4.f;    // above the first and below the last item
constexpr float kCheckSpace = 22.f; // left of the text: the check mark
constexpr float kArrowSpace = 22.f; // right of the text: the submenu arrow
constexpr float kMinWidth = 110.f;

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
  return mLevels[level].items[itemIdx].rect;
}

std::string IPopupMenuControl::GetItemShownText(int level, int itemIdx) const {
  return GetItemRect(level, itemIdx).Empty() ? std::string() : mLevels[level].items[itemIdx].text;
}

IRECT IPopupMenuControl::GetItemTextRect(int level, int itemIdx) const {
  const float z = Zoom();
  const IRECT r = GetItemRect(level, itemIdx);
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
  for (const Level& l : mLevels) r = r.Union(l.panel.GetPadded(0.f, 0.f, 4.f, 5.f));  // with its shadow
  return r;
}

IPopupMenuControl::Level IPopupMenuControl::MakeLevel(IPopupMenu* menu, const IRECT& anchor, bool beside) const {
  const float z = Zoom();
  const float itemH = theme::kItemHeight * z, sepH = theme::kSeparatorHeight * z, pad = kPanelPad * z;
  const IRECT area = mGraphics.GetBounds().GetPadded(-kMargin);
  const IText text = theme::DialogText(mGraphics.GetDialogFontID(), theme::kFontSize * z, theme::kText);
  Level level{menu, IRECT(), {}, {}, -1};

  float textW = 0.f, totalH = 0.f;
  for (int i = 0; i < menu->NItems(); ++i) {
    const Item* item = menu->GetItem(i);
    totalH += item->GetIsSeparator() ? sepH : itemH;
    IRECT r;
    textW = std::max(textW, mGraphics.MeasureText(text, item->GetText().c_str(), r));
  }
  const float colW = std::max(std::max(kMinWidth * z, beside ? 0.f : anchor.W()),
                              textW + (kCheckSpace + kArrowSpace) * z);
  // Items fill columns of about equal height. A root menu first tries the room under its
  // control, then the room above it, then the whole editor; the first that takes all columns
  // side by side wins.
  std::vector<int> columnOf;
  std::vector<float> yOf;
  float tallest = 0.f;
  int nColumns = 1;
  auto fill = [&](float maxColumnH) {
    maxColumnH = std::max(maxColumnH, itemH);
    nColumns = std::max(1, static_cast<int>(std::ceil(totalH / maxColumnH - 1e-4f)));
    const float target = std::min(maxColumnH, totalH / static_cast<float>(nColumns) + itemH * 0.5f);
    columnOf.clear();
    yOf.clear();
    tallest = 0.f;
    int column = 0;
    float y = 0.f;
    for (int i = 0; i < menu->NItems(); ++i) {
      const float h = menu->GetItem(i)->GetIsSeparator() ? sepH : itemH;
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
    return colW * static_cast<float>(nColumns) <= area.W() && tallest <= maxColumnH + 0.5f;
  };
  const float below = area.B - anchor.B - 2.f - 2.f * pad, above = anchor.T - 2.f - area.T - 2.f * pad;
  bool placeAbove = false;
  if (beside || !fill(below)) {
    if (!beside && above > below && fill(above)) placeAbove = true;
    else fill(area.H() - 2.f * pad);
  }
  const float w = std::min(colW * static_cast<float>(nColumns), area.W());
  const float columnW = w / static_cast<float>(nColumns);
  const float h = std::min(tallest + 2.f * pad, area.H());

  float x, top;
  if (beside) {
    // A submenu opens to the right of its item, else to the left of its panel, else on the
    // side with more room (pushed inside the editor, leaving the item's middle uncovered).
    x = anchor.R - 2.f;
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
  x = std::clamp(x, area.L, std::max(area.L, area.R - w));
  top = std::clamp(top, area.T, std::max(area.T, area.B - h));
  level.panel = IRECT(x, top, x + w, top + h);
  for (int c = 1; c < nColumns; ++c) level.columnEdges.push_back(x + columnW * static_cast<float>(c));
  for (int i = 0; i < menu->NItems(); ++i) {
    const Item* item = menu->GetItem(i);
    const float ih = item->GetIsSeparator() ? sepH : itemH;
    const float l = x + columnW * static_cast<float>(columnOf[i]);
    const float t = top + pad + yOf[i];
    level.items.push_back({item->GetText(), item->GetFlags(), item->GetSubmenu() != nullptr,
                           IRECT(l, t, l + columnW, t + ih)});
  }
  return level;
}

void IPopupMenuControl::Open(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx) {
  Invalidate();
  mLevels.clear();
  mCaller = &caller;
  mValIdx = valIdx;
  mAnchor = anchor;
  mPressOnItem = false;
  menu.SetChosenItemIdx(-1);
  mLevels.push_back(MakeLevel(&menu, anchor, false));
  mState = kExpanding;
  mFadeTick = kFadeTicks;
  Invalidate();
}

void IPopupMenuControl::OpenSubmenu(int level, int itemIdx) {
  IPopupMenu* menu = GetMenuAtLevel(level);
  const Item* item = menu ? menu->GetItem(itemIdx) : nullptr;
  if (!item || !item->GetSubmenu() || !item->GetEnabled()) return;
  if (level + 1 < NOpenLevels() && mLevels[level + 1].menu == item->GetSubmenu()) return;
  CloseLevelsFrom(level + 1);
  mLevels[level].highlighted = itemIdx;
  item->GetSubmenu()->SetChosenItemIdx(-1);
  const IRECT anchor(mLevels[level].panel.L, mLevels[level].items[itemIdx].rect.T,
                     mLevels[level].items[itemIdx].rect.R, mLevels[level].items[itemIdx].rect.B);
  mLevels.push_back(MakeLevel(item->GetSubmenu(), anchor, true));
  Invalidate();
}

void IPopupMenuControl::CloseLevelsFrom(int level) {
  if (level >= NOpenLevels()) return;
  Invalidate();
  mLevels.resize(static_cast<size_t>(std::max(level, 0)));
}

void IPopupMenuControl::Choose(int level, int itemIdx) {
  IPopupMenu* menu = GetMenuAtLevel(level);
  const Item* item = menu ? menu->GetItem(itemIdx) : nullptr;
  if (!item) return;
  if (item->GetSubmenu()) {
    OpenSubmenu(level, itemIdx);
    return;
  }
  if (!item->GetIsChoosable()) return;
  menu->SetChosenItemIdx(itemIdx);
  Finish(menu);
}

void IPopupMenuControl::Dismiss() {
  if (Accepting()) Finish(nullptr);
}

void IPopupMenuControl::Finish(IPopupMenu* chosenMenu) {
  IControl* caller = mCaller;
  const int valIdx = mValIdx;
  mCaller = nullptr;
  mPressOnItem = false;
  for (Level& l : mLevels) l.menu = nullptr;
  mState = kCollapsing;
  mFadeTick = kFadeTicks;
  Invalidate();
  // The caller may open another menu from here; that one starts afresh.
  if (caller) caller->OnPopupMenuSelection(chosenMenu, valIdx);
}

void IPopupMenuControl::Abandon(const IControl* caller) {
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
      mLevels.clear();
    }
  }
}

bool IPopupMenuControl::HitItem(float x, float y, int& level, int& item) const {
  for (int l = NOpenLevels() - 1; l >= 0; --l) {
    if (!mLevels[l].panel.Contains(x, y)) continue;
    level = l;
    item = -1;
    for (int i = 0; i < static_cast<int>(mLevels[l].items.size()); ++i)
      if (mLevels[l].items[i].rect.Contains(x, y)) item = i;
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
  if (item >= 0) {
    CloseLevelsFrom(level + 1);
    if (mLevels[level].items[item].hasSubmenu) OpenSubmenu(level, item);
    else mPressOnItem = true;
    mLevels[level].highlighted = item;
    Invalidate();
  }
  return true;
}

bool IPopupMenuControl::OnMouseUp(float x, float y, const IMouseMod&) {
  if (!Accepting()) return false;
  int level = -1, item = -1;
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
  const bool usable = item >= 0 && !(mLevels[level].items[item].flags & (Item::kSeparator | Item::kDisabled | Item::kTitle));
  mLevels[level].highlighted = usable ? item : -1;
  if (usable && mLevels[level].items[item].hasSubmenu) OpenSubmenu(level, item);
  else if (item >= 0) CloseLevelsFrom(level + 1);
  if (old != mLevels[level].highlighted) Invalidate();
  return true;
}

void IPopupMenuControl::MoveHighlight(int level, int dir) {
  Level& l = mLevels[level];
  const int n = static_cast<int>(l.items.size());
  int i = l.highlighted;
  for (int step = 0; step < n; ++step) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (!(l.items[i].flags & (Item::kSeparator | Item::kDisabled | Item::kTitle))) {
      l.highlighted = i;
      Invalidate();
      return;
    }
  }
}

bool IPopupMenuControl::OnKeyDown(const IKeyPress& key) {
  if (!Accepting()) return false;
  const int level = NOpenLevels() - 1;
  const int hl = mLevels[level].highlighted;
  switch (key.mKey) {
    case EVKey::Up: MoveHighlight(level, -1); break;
    case EVKey::Down: MoveHighlight(level, +1); break;
    case EVKey::Home:
      mLevels[level].highlighted = -1;
      MoveHighlight(level, +1);
      break;
    case EVKey::End:
      mLevels[level].highlighted = -1;
      MoveHighlight(level, -1);
      break;
    case EVKey::Right:
      if (hl >= 0 && mLevels[level].items[hl].hasSubmenu) {
        OpenSubmenu(level, hl);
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
  return true;
}

void IPopupMenuControl::Draw(IGraphics& g) {
  cairo_t* cr = g.GetDrawContext();
  if (!cr || mLevels.empty()) return;
  const float z = Zoom();
  // Fades in and out over a few ticks.
  const float steps = static_cast<float>(kFadeTicks + 1);
  float alpha = 1.f;
  if (mState == kExpanding) alpha = (steps - static_cast<float>(mFadeTick)) / steps;
  else if (mState == kCollapsing) alpha = static_cast<float>(mFadeTick) / steps;
  cairo_push_group(cr);
  const IText base = theme::DialogText(g.GetDialogFontID(), theme::kFontSize * z, theme::kText);
  for (const Level& l : mLevels) {
    const float r = theme::kCornerRadius * z;
    g.FillRoundRect(theme::kShadow, l.panel.GetTranslated(1.5f * z, 2.5f * z), r);
    g.FillRoundRect(theme::kPanel, l.panel, r);
    g.DrawRoundRect(theme::kPanelBorder, l.panel, r, nullptr, 1.f);
    for (float x : l.columnEdges) g.DrawLine(theme::kSeparator, x, l.panel.T + 6.f * z, x, l.panel.B - 6.f * z);
    for (int i = 0; i < static_cast<int>(l.items.size()); ++i) {
      const DrawnItem& it = l.items[i];
      const IRECT& ir = it.rect;
      if (it.flags & Item::kSeparator) {
        g.DrawLine(theme::kSeparator, ir.L + 8.f * z, ir.MH(), ir.R - 8.f * z, ir.MH());
        continue;
      }
      const bool hl = i == l.highlighted;
      if (hl) g.FillRoundRect(theme::kHighlight, ir.GetPadded(-3.f * z, 0.f, -3.f * z, 0.f), 3.f * z);
      IText t = base;
      if (it.flags & Item::kDisabled) t.mFGColor = theme::kTextDisabled;
      else if (it.flags & Item::kTitle) t.mFGColor = theme::kTextMuted;
      else if (hl) t.mFGColor = theme::kHighlightText;
      g.DrawText(t, it.text.c_str(), ir.GetPadded(-kCheckSpace * z, 0.f, -kArrowSpace * z, 0.f));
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
