/*
 * Paints single frames of the control bitmaps with cairo, each drawn from the context's origin:
 * knob positions, selectors, toggles, buttons and a priority lamp. Icon and text buttons share one
 * gradient body. Labels that may not fit are measured first and then scaled only horizontally
 * between a save and a restore, so they keep their height and later drawing is not distorted.
 */
#include <cmath>

#include "resources/gen/Pictures.h"

namespace varnolt::resgen {

namespace {

// Cairo's y axis points down, so angles turn clockwise: 0.75π lies down-left of the centre and the
// sweep ends at 2.25π, down-right, which leaves the quarter below the centre open.
constexpr double kStartAngle = 0.75 * M_PI;  // 7:30, the knob's minimum
constexpr double kSweep = 1.5 * M_PI;        // 270 degrees to 4:30

// Fills a rounded body with a gradient from the fill lightened 10% at the top to the fill darkened
// 18% at the bottom, then strokes its edge. The 1 px inset keeps the 1 px stroke inside the w by h
// frame.
void ButtonBody(cairo_t* cr, double w, double h, Rgb fill, Rgb edge) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  Rgb top = Mix(fill, Hex(0xffffff), 0.10), bottom = Mix(fill, Hex(0x000000), 0.18);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  RoundedRect(cr, 1, 1, w - 2, h - 2, 3);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, edge);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

const Rgb kButtonOff = Hex(0x262b32);
const Rgb kButtonEdge = Hex(0x3a414b);

}  // namespace

void DrawKnob(cairo_t* cr, double v, bool bipolar) {
  // The arc leaves its bottom open for the caption on the background below.
  const double c = 21, rArc = 17, rBody = 13;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 3);
  SetColour(cr, Hex(0x2b3139));
  cairo_arc(cr, c, c, rArc, kStartAngle, kStartAngle + kSweep);
  cairo_stroke(cr);

  double angle = kStartAngle + kSweep * v;
  double from = bipolar ? 1.5 * M_PI : kStartAngle;
  // cairo_arc runs towards growing angles, so the two ends are ordered first. A bipolar knob at v
  // = 0.25 points at 1.125π and fills from there up to 1.5π.
  double a0 = std::min(from, angle), a1 = std::max(from, angle);
  // A near-empty fill is skipped, so v = 0, or v = 0.5 on a bipolar knob, leaves no lone
  // round-capped accent dot.
  if (a1 - a0 > 0.01) {
    SetColour(cr, col::kAccent);
    cairo_arc(cr, c, c, rArc, a0, a1);
    cairo_stroke(cr);
  }
  if (bipolar) {  // the centre detent
    SetColour(cr, col::kLabel);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, c, c - rArc - 2.5);
    cairo_line_to(cr, c, c - rArc + 1.5);
    cairo_stroke(cr);
  }

  // Body: a soft shadow, then a lit dome.
  SetColour(cr, Hex(0x000000), 0.55);
  cairo_arc(cr, c, c + 1, rBody + 0.8, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(c - 4, c - 5, 1, c, c, rBody);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.29, 0.32, 0.36);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.16, 0.19);
  cairo_arc(cr, c, c, rBody, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Hex(0x444c57));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Pointer.
  SetColour(cr, Hex(0xf2f5f8));
  cairo_set_line_width(cr, 2.2);
  cairo_move_to(cr, c + std::cos(angle) * 4.5, c + std::sin(angle) * 4.5);
  cairo_line_to(cr, c + std::cos(angle) * (rBody - 2), c + std::sin(angle) * (rBody - 2));
  cairo_stroke(cr);
}

void DrawSelector(cairo_t* cr, const Fonts& f, double w, double h, const char* text, double size) {
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
  SetColour(cr, col::kInset);
  cairo_fill_preserve(cr);
  SetColour(cr, Hex(0x39414b));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The drop-down arrow says "click for a list".
  double ax = w - 8, ay = h / 2;
  SetColour(cr, col::kAccent);
  cairo_move_to(cr, ax - 3.5, ay - 2);
  cairo_line_to(cr, ax + 3.5, ay - 2);
  cairo_line_to(cr, ax, ay + 2.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The text keeps 4 px clear of the arrow: a text too wide is narrowed, never made smaller.
  const double left = 3, right = ax - 3.5 - 4, width = TextWidth(cr, f.medium, size, text);
  const double squeeze = width > right - left ? (right - left) / width : 1.0;
  cairo_save(cr);
  // The text is centred at x = 0 after moving to the room's middle, so scaling x alone narrows it
  // about that middle.
  cairo_translate(cr, (left + right) / 2, 0);
  cairo_scale(cr, squeeze, 1.0);
  Text(cr, f.medium, size, 0, h / 2, text, Align::Centre, Hex(0xe9eef3));
  cairo_restore(cr);
}

// A fixed 39 by 18 px toggle; the 8.5 px corner radius is half of the 17 px stroked height, which
// makes both ends fully round.
void DrawPill(cairo_t* cr, const Fonts& f, bool on) {
  const double w = 39, h = 18;
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 8.5);
  SetColour(cr, on ? Mix(col::kGreen, Hex(0x000000), 0.35) : col::kInset);
  cairo_fill_preserve(cr);
  SetColour(cr, on ? col::kGreen : Hex(0x39414b));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The knob of the toggle sits left when off, right when on.
  double kx = on ? w - 9.5 : 9.5;
  cairo_arc(cr, kx, h / 2, 6, 0, 2 * M_PI);
  SetColour(cr, on ? Hex(0xeafff2) : Hex(0x59626d));
  cairo_fill(cr);
  Text(cr, f.condensed, 11.3, on ? 14 : 26.5, h / 2, on ? "ON" : "OFF", Align::Centre,
       on ? Hex(0xffffff) : col::kLabel);
}

void DrawIconButton(cairo_t* cr, Icon icon, bool on) {
  const double s = 26;
  Rgb fill = on ? (icon == Icon::Automation ? col::kRed : col::kAccent) : kButtonOff;
  ButtonBody(cr, s, s, fill, on ? Mix(fill, Hex(0xffffff), 0.3) : kButtonEdge);
  SetColour(cr, on ? Hex(0xffffff) : col::kLabel);
  cairo_set_line_width(cr, 1.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (icon == Icon::Automation) {
    // An automation lane: a line with breakpoints.
    const double px[] = {6, 10.5, 15.5, 20}, py[] = {17, 9.5, 14, 8};
    cairo_move_to(cr, px[0], py[0]);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, px[i], py[i]);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
      cairo_arc(cr, px[i], py[i], 1.7, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else {
    // One input fanned out to several outputs.
    cairo_move_to(cr, 5.5, 13);
    cairo_line_to(cr, 11, 13);
    cairo_stroke(cr);
    // Each branch leaves the stem's end at (11, 13) and ends at x = 18, with a dot just past it at
    // x = 19.5.
    for (double y : {7.5, 13.0, 18.5}) {
      cairo_move_to(cr, 11, 13);
      cairo_line_to(cr, 18, y);
      cairo_stroke(cr);
      cairo_arc(cr, 19.5, y, 1.8, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
}

void DrawTextButton(cairo_t* cr, const Fonts& f, double w, double h, const char* text, Rgb onColour, bool on) {
  ButtonBody(cr, w, h, on ? onColour : kButtonOff, on ? Mix(onColour, Hex(0xffffff), 0.35) : kButtonEdge);
  // The ink of an on button follows the brightness of onColour, weighted 0.3, 0.59 and 0.11. White
  // gives 1.0, which is above 0.6, so it gets dark ink; darker colours get white ink. Off buttons
  // use the label colour.
  double luminance = 0.3 * onColour.r + 0.59 * onColour.g + 0.11 * onColour.b;
  Rgb ink = on ? (luminance > 0.6 ? Hex(0x15181c) : Hex(0xffffff)) : col::kLabel;
  // Capitals at least 8 px high: a word too wide for the button is narrowed, never made smaller.
  const double size = h > 26 ? 12.5 : 12;
  cairo_font_face_t* face = h > 26 ? f.bold : f.condensed;
  const double room = w - 5, width = TextWidth(cr, face, size, text);
  const double squeeze = width > room ? room / width : 1.0;
  cairo_save(cr);
  cairo_translate(cr, w / 2, 0);
  cairo_scale(cr, squeeze, 1.0);
  Text(cr, face, size, 0, h / 2, text, Align::Centre, ink);
  cairo_restore(cr);
}

void DrawGlyphButton(cairo_t* cr, Glyph glyph, double w, double h, bool hover) {
  Rgb ink = hover ? Hex(0xffffff) : col::kLabel;
  // Resize and Update draw only their strokes with no box behind them; every other glyph gets a
  // framed box whose fill and edge brighten on hover.
  if (glyph != Glyph::Resize && glyph != Glyph::Update) {
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    SetColour(cr, hover ? Hex(0x2a3440) : Hex(0x1d2228));
    cairo_fill_preserve(cr);
    SetColour(cr, hover ? col::kAccent : Hex(0x39414b));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  SetColour(cr, ink);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (glyph) {
    case Glyph::Previous:
    case Glyph::Next: {
      // dir mirrors one triangle: for Next the tip is at cx + 4, right of centre, and for Previous
      // it is at cx - 4.
      double dir = glyph == Glyph::Next ? 1 : -1, cx = w / 2, cy = h / 2;
      cairo_move_to(cr, cx - dir * 3.5, cy - 5);
      cairo_line_to(cr, cx + dir * 4, cy);
      cairo_line_to(cr, cx - dir * 3.5, cy + 5);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case Glyph::Menu:
      cairo_set_line_width(cr, 1.8);
      for (double y : {7.0, 11.0, 15.0}) {
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, 16, y);
      }
      cairo_stroke(cr);
      break;
    case Glyph::Update: {
      // An arrow down onto a tray: "get the newer version".
      const double cx = w / 2, top = h / 2 - 7, tip = h / 2 + 3, tray = h / 2 + 7;
      // Update sets its own ink here, the accent on hover, in place of the white hover ink set
      // above.
      SetColour(cr, hover ? col::kAccent : col::kLabel);
      cairo_set_line_width(cr, 1.6);
      cairo_move_to(cr, cx, top);
      cairo_line_to(cr, cx, tip - 1);
      cairo_stroke(cr);
      cairo_move_to(cr, cx - 3.6, tip - 3.6);
      cairo_line_to(cr, cx, tip);
      cairo_line_to(cr, cx + 3.6, tip - 3.6);
      cairo_stroke(cr);
      cairo_move_to(cr, cx - 4.5, tray - 2.5);
      cairo_line_to(cr, cx - 4.5, tray);
      cairo_line_to(cr, cx + 4.5, tray);
      cairo_line_to(cr, cx + 4.5, tray - 2.5);
      cairo_stroke(cr);
      break;
    }
    case Glyph::Resize:
      SetColour(cr, hover ? col::kAccent : col::kDim);
      cairo_set_line_width(cr, 1.3);
      for (double d : {4.0, 8.0, 12.0}) {
        cairo_move_to(cr, w - 1.5, h - 1.5 - d);
        cairo_line_to(cr, w - 1.5 - d, h - 1.5);
      }
      cairo_stroke(cr);
      break;
  }
}

// The lamp follows level. At 0 there is no glow and the lens is dark. As level grows, the glow's
// inner alpha (0.55 × level) rises, the lens moves towards amber and its highlight grows from 25%
// to 60% white. The glow reaches radius 12 around (12, 12).
void DrawPrioLed(cairo_t* cr, double level) {
  const double c = 12, r = 6.5;
  if (level > 0) {  // glow grows with the gain
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.5, c, c, 12);
    cairo_pattern_add_color_stop_rgba(g, 0, col::kAmber.r, col::kAmber.g, col::kAmber.b, 0.55 * level);
    cairo_pattern_add_color_stop_rgba(g, 1, col::kAmber.r, col::kAmber.g, col::kAmber.b, 0);
    cairo_arc(cr, c, c, 12, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  cairo_arc(cr, c, c, r + 1.5, 0, 2 * M_PI);
  SetColour(cr, Hex(0x0a0b0d));
  cairo_fill(cr);
  Rgb lens = Mix(Hex(0x2e2716), col::kAmber, level);
  cairo_pattern_t* g = cairo_pattern_create_radial(c - 2, c - 2, 0.5, c, c, r);
  Rgb hi = Mix(lens, Hex(0xffffff), 0.25 + 0.35 * level);
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lens.r, lens.g, lens.b);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

}  // namespace varnolt::resgen
