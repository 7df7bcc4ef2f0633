// The user list of the preset menu with many presets, at the scales a user picks: every entry's
// text inside its own box, no two entries on one spot, no lettering outside the boxes, and every
// entry reachable by the wheel and the mouse and chosen by a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/controls/EditorControls.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/PopupMenuControl.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

using iplug::IMouseMod;
using iplug::IPopupMenu;
using iplug::IPopupMenuControl;
using iplug::IRECT;

constexpr IMouseMod kLeft(true);
constexpr float kWheelDown = -1.f, kWheelUp = 1.f;  // X buttons 5 and 4

// Names as users give them: short and long, some beyond Latin-1, each its own.
std::string PresetName(int i) {
  static const char* const kStems[] = {"Panel",
                                       "Town hall meeting with the council and the press",
                                       "Interview",
                                       "Gespr\u00e4chsrunde im Rathaus mit der Presse",
                                       "WWWWWWWWWWWWWWWWWWWWWWWW",
                                       "Podcast: Ann, Ben and Cat",
                                       "Q&A"};
  return std::string(kStems[i % 7]) + " " + std::to_string(i + 1);
}

// An editor whose preset store holds n user presets, the user list open.
class UserList {
 public:
  UserList(float scale, int n) : ed(scale) {
    ed.plug->OnUIOpen();
    for (int i = 0; i < n; ++i) {
      auto p = std::make_unique<iplug::IPreset>();
      p->SetName(PresetName(i));
      ed.plug->mPresetStore.mUserPresets.push_back(std::move(p));
    }
    preset = dynamic_cast<IBPresetMenuKd*>(ed.g->GetControlWithTag(kCtrlTagPresetMenu));
  }
  ~UserList() { ed.plug->OnUIClose(); }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ed.plug->OnIdle();
      ed.g->OnTick();
    }
  }
  IPopupMenuControl& Popup() { return *ed.g->GetPopupMenuControl(); }
  // Opens the preset menu, then the user list by resting on its entry; returns the list.
  const IPopupMenu* Open() {
    Tick(5);
    preset->BuildPresetMenu();
    Tick(5);
    const IPopupMenu& root = preset->GetMenu();
    for (int i = 0; i < root.NItems(); ++i)
      if (root.GetItem(i)->GetText() == "User") {
        const IRECT r = Popup().GetItemRect(0, i);
        ed.g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
        Tick(3);
        return Popup().NOpenLevels() == 2 ? root.GetItem(i)->GetSubmenu() : nullptr;
      }
    return nullptr;
  }
  // The entries of the list on screen.
  std::vector<int> Shown(int n) {
    std::vector<int> shown;
    for (int i = 0; i < n; ++i)
      if (!Popup().GetItemRect(1, i).Empty()) shown.push_back(i);
    return shown;
  }

  LaidOutEditor ed;
  IBPresetMenuKd* preset = nullptr;
};

// The text shown is the name, or its head and tail around " ... ".
bool ShortenedFrom(const std::string& shown, const std::string& name) {
  if (shown == name) return true;
  const size_t cut = shown.find(" ... ");
  if (cut == std::string::npos || cut == 0) return false;
  const std::string head = shown.substr(0, cut), tail = shown.substr(cut + 5);
  return !tail.empty() && name.compare(0, head.size(), head) == 0 && name.size() >= head.size() + tail.size() &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Lettering on the list's panel that lies outside every text box shown (and outside the pager),
// in window pixels; -1 when there is none.
int StrayInk(UserList& l, const std::vector<int>& shown) {
  const float s = l.ed.g->GetTotalScale();
  std::vector<IRECT> allowed;
  for (int i : shown) allowed.push_back(l.Popup().GetItemTextRect(1, i).GetScaled(s).GetPadded(1.f));
  for (const IRECT& r : {l.Popup().GetPagerButtonRect(1, -1), l.Popup().GetPagerButtonRect(1, 1),
                         l.Popup().GetPagerTrackRect(1)})
    if (!r.Empty()) allowed.push_back(r.GetScaled(s));
  const IRECT panel = l.Popup().GetPanelRect(1).GetScaled(s);
  for (int y = int(panel.T) + 1; y < int(panel.B) - 1; ++y)
    for (int x = int(panel.L) + 1; x < int(panel.R) - 1; ++x) {
      const unsigned p = iplug::ReadBackBufferPixel(*l.ed.g, x, y);
      if (std::min({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}) < 140) continue;
      const float cx = x + 0.5f, cy = y + 0.5f;
      if (std::none_of(allowed.begin(), allowed.end(), [&](const IRECT& r) { return r.Contains(cx, cy); }))
        return y * 100000 + x;
    }
  return -1;
}

TEST(PresetList, EveryEntryFitsItsBoxAndIsReachableByTheWheel) {
  for (int n : {50, 150, 300, 3000, 10000}) {
    for (float scale : {0.5f, 0.75f, 1.f, 2.f, 3.f}) {
      SCOPED_TRACE(std::to_string(n) + " presets at scale " + std::to_string(scale));
      UserList l(scale, n);
      ASSERT_NE(l.Open(), nullptr);
      IPopupMenuControl& popup = l.Popup();
      const IRECT panel = popup.GetPanelRect(1);
      EXPECT_TRUE(l.ed.g->GetBounds().Contains(panel));
      const iplug::IText style = popup.ItemText();
      std::vector<char> seen(size_t(n), 0);
      const int pages = popup.NPages(1);
      // Counted over the whole list, reported once per case.
      int tooWide = 0, overlapping = 0, misshown = 0;
      float worstText = 0.f, worstBox = 0.f;
      for (int page = 0; page < pages; ++page) {
        EXPECT_EQ(popup.GetPage(1), page);
        const std::vector<int> shown = l.Shown(n);
        ASSERT_FALSE(shown.empty()) << "page " << page;
        for (size_t a = 0; a < shown.size(); ++a) {
          const int i = shown[a];
          seen[size_t(i)] = 1;
          const IRECT item = popup.GetItemRect(1, i), box = popup.GetItemTextRect(1, i);
          const std::string text = popup.GetItemShownText(1, i);
          IRECT measured = box;
          const float w = l.ed.g->MeasureText(style, text.c_str(), measured);
          if (w > box.W() + 0.5f || !item.Contains(box) || !panel.Contains(item)) ++tooWide;
          if (w - box.W() > worstText - worstBox) worstText = w, worstBox = box.W();
          if (!ShortenedFrom(text, PresetName(i)) || text.find("  ") != std::string::npos) ++misshown;
          for (size_t b = a + 1; b < shown.size(); ++b) overlapping += item.Intersects(popup.GetItemRect(1, shown[b]));
        }
        if (page == 0 || page == pages - 1) {
          l.Tick(3);
          EXPECT_EQ(StrayInk(l, shown), -1) << "page " << page << ": lettering outside the boxes (y*100000+x)";
        }
        l.ed.g->OnMouseWheel(panel.MW(), panel.MH(), IMouseMod(), kWheelDown);
      }
      EXPECT_EQ(tooWide, 0) << "entries wider than their boxes; the worst: " << worstText << " px in "
                            << worstBox << " px";
      EXPECT_EQ(overlapping, 0) << "pairs of entries on one spot";
      EXPECT_EQ(misshown, 0) << "entries that are not their names, whole or shortened in the middle";
      EXPECT_EQ(popup.GetPage(1), pages - 1) << "the wheel stops at the last page";
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n) << "entries on no page";
      for (int k = 0; k < pages; ++k) l.ed.g->OnMouseWheel(panel.MW(), panel.MH(), IMouseMod(), kWheelUp);
      EXPECT_EQ(popup.GetPage(1), 0) << "the wheel stops at the first page";
    }
  }
}

// First, middle and last entry chosen by the mouse: the pager's buttons and its track lead to the
// page, the entry is a target of a usable size, a click on it chooses it.
TEST(PresetList, EveryEntryIsChosenByTheMouse) {
  for (int n : {50, 3000, 10000}) {
    for (float scale : {0.5f, 1.f, 2.f}) {
      UserList l(scale, n);
      for (int target : {0, n / 2, n - 1}) {
        SCOPED_TRACE(std::to_string(n) + " presets at scale " + std::to_string(scale) + ", entry " +
                     std::to_string(target));
        const IPopupMenu* list = l.Open();
        ASSERT_NE(list, nullptr);
        IPopupMenuControl& popup = l.Popup();
        if (target == n - 1 && popup.NPages(1) > 1) {
          const IRECT track = popup.GetPagerTrackRect(1);  // pressed at its far end
          l.ed.g->OnMouseDown(track.R - 0.5f, track.MH(), kLeft);
          l.ed.g->OnMouseUp(track.R - 0.5f, track.MH(), kLeft);
        }
        for (int clicks = 0; popup.GetItemRect(1, target).Empty() && clicks < popup.NPages(1); ++clicks) {
          const IRECT next = popup.GetPagerButtonRect(1, 1);
          ASSERT_FALSE(next.Empty());
          l.ed.g->OnMouseDown(next.MW(), next.MH(), kLeft);
          l.ed.g->OnMouseUp(next.MW(), next.MH(), kLeft);
        }
        const IRECT r = popup.GetItemRect(1, target);
        ASSERT_FALSE(r.Empty()) << "never shown";
        // A target a hand can hit: at least 10 window pixels high and 60 wide.
        const float total = l.ed.g->GetTotalScale();
        EXPECT_GE(r.H() * total, 10.f);
        EXPECT_GE(r.W() * total, 60.f);
        l.ed.g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
        l.ed.g->OnMouseDown(r.MW(), r.MH(), kLeft);
        l.ed.g->OnMouseUp(r.MW(), r.MH(), kLeft);
        EXPECT_EQ(list->GetChosenItemIdx(), target);
      }
    }
  }
}

// The keys walk the list across its pages: Down past a page's last entry shows the next page,
// Page Up/Down turn pages, End shows the last entry.
TEST(PresetList, KeysWalkAcrossPages) {
  const int n = 300;
  UserList l(1.f, n);
  ASSERT_NE(l.Open(), nullptr);
  IPopupMenuControl& popup = l.Popup();
  ASSERT_GT(popup.NPages(1), 2);
  const int perPage = static_cast<int>(l.Shown(n).size());
  auto press = [&](iplug::EVKey key) { l.ed.g->OnKeyDown(0.f, 0.f, iplug::IKeyPress(key)); };
  for (int i = 0; i <= perPage; ++i) press(iplug::EVKey::Down);  // the first Down lands on the first entry
  EXPECT_EQ(popup.GetHighlightedIdx(1), perPage);
  EXPECT_EQ(popup.GetPage(1), 1);
  press(iplug::EVKey::PageDown);
  EXPECT_EQ(popup.GetPage(1), 2);
  press(iplug::EVKey::PageUp);
  press(iplug::EVKey::PageUp);
  EXPECT_EQ(popup.GetPage(1), 0);
  press(iplug::EVKey::End);
  EXPECT_EQ(popup.GetHighlightedIdx(1), n - 1);
  EXPECT_FALSE(popup.GetItemRect(1, n - 1).Empty());
}

}  // namespace
}  // namespace varnolt::test
