// What the editor's pictures say, measured on screen at scale 1.0: every caption's capitals at
// least 8 px high, each knob's caption plainly its own knob's, the veil over an inactive strip
// printing over nothing, no stray mark in the title panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/LayoutTable.h"
#include "platform/graphics/OffscreenWindow.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

using iplug::IRECT;

constexpr int kInkFloor = 60;  // darker than this is panel, border or body, never lettering

struct Box {
  int l, t, r, b;  // r and b one past
  int W() const { return r - l; }
  int H() const { return b - t; }
  bool Intersects(const IRECT& o) const { return l < o.R && r > o.L && t < o.B && b > o.T; }
};

// The editor at scale 1.0 with only the controls of `shown` drawn.
class Screen {
 public:
  explicit Screen(std::vector<int> shown, int mode = kPluginModeIntMixer) {
    ed.HostSets(kPluginMode, mode);
    ed.plug->OnUIOpen();
    ed.plug->OnIdle();
    for (int i = 0; i < ed.g->NControls(); ++i)
      ed.At(i)->Hide(std::find(shown.begin(), shown.end(), i) == shown.end());
    ed.g->SetAllControlsDirty();
    ed.g->OnTick();
  }
  ~Screen() { ed.plug->OnUIClose(); }
  // The darkest channel: grey and white lettering is bright in all three, coloured marks are not.
  int V(int x, int y) const {
    const unsigned p = iplug::ReadBackBufferPixel(*ed.g, x, y);
    return std::min({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
  }
  bool Ink(int x, int y) const { return V(x, y) >= kInkFloor + 10; }
  // Height of the lettering in a box, partly covered rows counted by their coverage.
  double InkHeight(const Box& b) const {
    int top = 0;
    for (int y = b.t; y < b.b; ++y)
      for (int x = b.l; x < b.r; ++x) top = std::max(top, V(x, y));
    double h = 0;
    for (int y = b.t - 1; y <= b.b; ++y) {
      double row = 0;
      for (int x = b.l; x < b.r; ++x) row = std::max(row, double(V(x, y) - kInkFloor) / (top - kInkFloor));
      h += std::clamp(row, 0.0, 1.0);
    }
    return h;
  }
  // Lines of lettering in an area: touching ink, joined across the gaps between letters and words.
  std::vector<Box> Lines(const IRECT& area) const {
    const int x0 = int(area.L), y0 = int(area.T), w = int(area.W()), h = int(area.H());
    std::vector<char> seen(size_t(w * h), 0);
    std::vector<Box> parts;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (seen[size_t(y * w + x)] || !Ink(x0 + x, y0 + y)) continue;
        Box b{x, y, x + 1, y + 1};
        std::vector<std::pair<int, int>> stack{{x, y}};
        seen[size_t(y * w + x)] = 1;
        while (!stack.empty()) {
          auto [cx, cy] = stack.back();
          stack.pop_back();
          b = {std::min(b.l, cx), std::min(b.t, cy), std::max(b.r, cx + 1), std::max(b.b, cy + 1)};
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = cx + dx, ny = cy + dy;
              if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny * w + nx)]) continue;
              if (!Ink(x0 + nx, y0 + ny)) continue;
              seen[size_t(ny * w + nx)] = 1;
              stack.push_back({nx, ny});
            }
        }
        parts.push_back({b.l + x0, b.t + y0, b.r + x0, b.b + y0});
      }
    // Join parts that share rows and lie within a word gap of each other.
    bool joined = true;
    while (joined) {
      joined = false;
      for (size_t i = 0; i < parts.size() && !joined; ++i)
        for (size_t k = i + 1; k < parts.size() && !joined; ++k) {
          const Box &a = parts[i], &c = parts[k];
          const int overlap = std::min(a.b, c.b) - std::max(a.t, c.t);
          const int gap = std::max(a.l, c.l) - std::min(a.r, c.r);
          if (overlap * 2 >= std::min(a.H(), c.H()) && gap <= 10) {
            parts[i] = {std::min(a.l, c.l), std::min(a.t, c.t), std::max(a.r, c.r), std::max(a.b, c.b)};
            parts.erase(parts.begin() + long(k));
            joined = true;
          }
        }
    }
    return parts;
  }
  LaidOutEditor ed;
};

std::string Where(const Box& b) {
  char text[80];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", b.l, b.t, b.r, b.b);
  return text;
}

TEST(Legibility, EveryCaptionOnTheBackgroundsIsEightPixelsHigh) {
  const struct {
    const char* name;
    int control, mode;
  } backgrounds[] = {{"mixer", 38, kPluginModeIntMixer}, {"send", 39, kPluginModeSendCh1 + 2}};
  for (const auto& bg : backgrounds) {
    Screen s({bg.control}, bg.mode);
    const auto lines = s.Lines(s.ed.g->GetBounds());
    EXPECT_GT(lines.size(), 8u) << bg.name;
    for (const Box& line : lines) {
      if (line.H() <= 2 && line.W() <= 2) continue;  // a lone bright pixel of a gradient
      EXPECT_GE(s.InkHeight(line), 7.9) << bg.name << " background, lettering at " << Where(line);
    }
  }
}

TEST(Legibility, EveryLabelOnAControlIsEightPixelsHigh) {
  // Switches and selectors as a new instance shows them (switches off).
  std::vector<int> controls;
  for (int k : {0, 1, 2, 3, 4}) controls.push_back(layout::StripControlIdx(0, k));  // MOD, mono, mute, solo, bypass
  for (int g = 0; g < layout::kNumGlobalControls; ++g) {
    const layout::Kind kind = layout::kGlobalControls[g].kind;
    if (kind == layout::Kind::Popup) controls.push_back(layout::kFirstGlobalIdx + g);
  }
  for (int idx : controls) {
    Screen s({idx});
    const IRECT r = s.ed.At(idx)->GetRECT();
    const Box b{int(r.L) + 1, int(r.T) + 1, int(r.R) - 1, int(r.B) - 1};
    EXPECT_GE(s.InkHeight(b), 7.9) << "control " << idx << " at " << Where(b);
  }
}

// Each strip knob's caption touches its own knob and keeps clear of the next one.
TEST(Legibility, EachKnobsCaptionNamesItsOwnKnob) {
  Screen s({38});
  const int knobs[] = {5, 6, 7};  // pre gain, weight, pan
  for (int strip = 0; strip < 8; ++strip) {
    std::vector<IRECT> rects;
    for (int k : knobs) rects.push_back(s.ed.At(layout::StripControlIdx(strip, k))->GetRECT());
    const IRECT column(rects[0].L - 14, rects[0].T - 10, rects[0].R + 14, rects[2].B + 12);
    int captions = 0;
    for (const Box& line : s.Lines(column)) {
      if (line.l <= int(column.L) || line.r >= int(column.R)) continue;  // reaches beyond the column: not a caption
      ++captions;
      std::vector<float> gaps;
      for (const IRECT& k : rects)
        gaps.push_back(std::max({0.f, k.T - float(line.b), float(line.t) - k.B}));
      std::sort(gaps.begin(), gaps.end());
      EXPECT_LE(gaps[0], 1.f) << "strip " << strip << ", caption at " << Where(line);
      EXPECT_GE(gaps[1], 8.f) << "strip " << strip << ", caption at " << Where(line);
    }
    EXPECT_EQ(captions, 3) << "strip " << strip;
  }
}

// The captions under a strip's two meters read as two words: a clear gap between "IN" and "OUT",
// wider than the gaps between letters.
TEST(Legibility, MeterCaptionsStandApart) {
  Screen s({38});
  const layout::StripControl &in = layout::kStripControls[8], &out = layout::kStripControls[11];
  const int top = in.y + in.bitmap->frameH + 1, bottom = top + 12;
  for (int strip = 0; strip < 8; ++strip) {
    const int x0 = layout::StripX(strip);
    const int l = x0 + in.dx - 4, r = x0 + out.dx + out.bitmap->frameW + 8;
    std::vector<int> inkColumns;
    for (int x = l; x < r; ++x)
      for (int y = top; y < bottom; ++y)
        if (s.Ink(x, y)) {
          inkColumns.push_back(x);
          break;
        }
    ASSERT_GE(inkColumns.size(), 2u) << "strip " << strip;
    int gap = 0, gapEnd = 0;
    for (size_t i = 1; i < inkColumns.size(); ++i)
      if (inkColumns[i] - inkColumns[i - 1] - 1 > gap) gap = inkColumns[i] - inkColumns[i - 1] - 1, gapEnd = inkColumns[i];
    EXPECT_GE(gap, 6) << "strip " << strip;
    // The gap is the one between the captions: under the space between the meters' middles.
    EXPECT_GT(gapEnd, x0 + in.dx + in.bitmap->frameW / 2) << "strip " << strip;
    EXPECT_LT(gapEnd, x0 + out.dx + out.bitmap->frameW / 2) << "strip " << strip;
  }
}

// The veil of a strip without input: its lettering covers no control of the strip and no caption.
TEST(Legibility, TheInactiveVeilPrintsOverNothing) {
  const int overlay = layout::StripControlIdx(0, 15);
  Screen veil({overlay});
  const IRECT strip = veil.ed.At(overlay)->GetRECT();
  const auto words = veil.Lines(strip);
  ASSERT_FALSE(words.empty());
  Screen background({38});
  const auto captions = background.Lines(strip);
  for (const Box& w : words) {
    for (int k = 0; k < 15; ++k) {
      const IRECT c = veil.ed.At(layout::StripControlIdx(0, k))->GetRECT();
      EXPECT_FALSE(w.Intersects(c)) << "lettering at " << Where(w) << " over control " << k;
    }
    for (const Box& c : captions)
      EXPECT_FALSE(w.Intersects(IRECT(float(c.l), float(c.t), float(c.r), float(c.b))))
          << "lettering at " << Where(w) << " over the caption at " << Where(c);
  }
}

// The title panels carry lettering only: no lone coloured mark that reads as a text cursor.
TEST(Legibility, NoStrayMarkInTheTitlePanels) {
  Screen s({38});
  for (int y = 10; y < 40; ++y)
    for (int x = 592; x < 866; ++x) {
      const unsigned p = iplug::ReadBackBufferPixel(*s.ed.g, x, y);
      const int r = int((p >> 16) & 255), b = int(p & 255);
      EXPECT_LT(b - r, 60) << "a coloured mark at " << x << "," << y;
      if (b - r >= 60) return;
    }
}

}  // namespace
}  // namespace varnolt::test
