/*
 * Draws the meter bitmaps. A level frame lights segments from the bottom up to its number, a peak
 * frame brightens the top lit segment, a mark frame draws the cyan threshold, and the scale labels
 * 0 to -60 dB beside a meter.
 */
#include <cstdio>
#include <string>

#include "editor/LayoutTable.h"
#include "resources/gen/Pictures.h"

namespace varnolt::resgen {

namespace {

constexpr int kSegments = 60;      // one per dB from -60 to 0
constexpr double kSegPitch = 3.0;  // 180 px / 60 dB
constexpr double kMeterW = layout::bmp::kMeter.frameW;
constexpr double kMeterH = layout::bmp::kMeter.frameH;

// Green up to -18 dB, amber to -6 dB, red above: the usual speech-level zones.
Rgb ZoneColour(int segment) {
  // Segment s tops out at s + 1 - 60 dB: s = 41 reaches -18 and is green, s = 42 is amber, and s =
  // 54, at -5, is the first red.
  int topDb = segment + 1 - kSegments;
  if (topDb <= -18) return col::kGreen;
  if (topDb <= -6) return col::kAmber;
  return col::kRed;
}

void Segment(cairo_t* cr, int s, double inset) {
  // Segment 0 is the bottom one. Each segment takes a 3 px pitch and is drawn 2 px high, with 0.5
  // px clear above and below.
  double y = kMeterH - kSegPitch * (s + 1);
  cairo_rectangle(cr, inset, y + 0.5, kMeterW - 2 * inset, kSegPitch - 1.0);
}

}  // namespace

void DrawMeterLevel(cairo_t* cr, int frame) {
  SetColour(cr, col::kInset);
  RoundedRect(cr, 0, 0, kMeterW, kMeterH, 2);
  cairo_fill(cr);
  for (int s = 0; s < kSegments; ++s) {
    Rgb c = ZoneColour(s);
    bool lit = s < frame;
    SetColour(cr, lit ? c : Mix(col::kInset, c, 0.16));
    Segment(cr, s, 3);
    cairo_fill(cr);
  }
  SetColour(cr, col::kBorder);
  cairo_set_line_width(cr, 1);
  RoundedRect(cr, 0.5, 0.5, kMeterW - 1, kMeterH - 1, 2);
  cairo_stroke(cr);
}

void DrawMeterPeak(cairo_t* cr, int frame) {
  // Frame 0 is an empty meter, so no peak is drawn for it. Frame n brightens segment n - 1, the
  // top segment lit by level frame n.
  if (frame < 1) return;
  Rgb c = Mix(ZoneColour(frame - 1), Hex(0xffffff), 0.45);
  SetColour(cr, c);
  Segment(cr, frame - 1, 2);
  cairo_fill(cr);
}

void DrawMeterMark(cairo_t* cr, int frame) {
  if (frame < 1) return;
  double y = kMeterH - kSegPitch * frame;
  if (y < 1) y = 1;
  SetColour(cr, col::kCyan);
  cairo_rectangle(cr, 0, y - 0.75, kMeterW, 1.5);
  cairo_fill(cr);
  // Arrowheads on both edges so the threshold reads against a lit meter too.
  for (double side : {0.0, kMeterW}) {
    double dir = side == 0.0 ? 1.0 : -1.0;
    cairo_move_to(cr, side, y - 3);
    cairo_line_to(cr, side + dir * 4, y);
    cairo_line_to(cr, side, y + 3);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void DrawMeterScale(cairo_t* cr, const Fonts& f, double x, double y, Align align) {
  for (int db = 0; db <= 60; db += 10) {
    double ty = y + db * kSegPitch;
    // The 0 and -60 labels are kept at least 4 px inside the meter's height.
    if (ty < y + 4) ty = y + 4;
    if (ty > y + kMeterH - 4) ty = y + kMeterH - 4;
    const std::string s = std::to_string(-db);
    Text(cr, f.condensed, 11.5, x, ty, s, align, col::kLabel);
  }
}

}  // namespace varnolt::resgen
