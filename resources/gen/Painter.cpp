/*
 * Shared cairo helpers: colour mixing, four FreeType-loaded faces, rounded-rectangle paths, and
 * text placed by its vertical middle with optional spacing between letters.
 */
#include "resources/gen/Painter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace varnolt::resgen {

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Fonts::Fonts(const char* r, const char* m, const char* b, const char* c) {
  // A FreeType failure here or in Load ends the process with status 1, so a constructed Fonts
  // holds all four faces.
  if (FT_Init_FreeType(&mLib)) {
    std::fprintf(stderr, "resgen: FreeType did not start\n");
    std::exit(1);
  }
  regular = Load(r);
  medium = Load(m);
  bold = Load(b);
  condensed = Load(c);
}

Fonts::~Fonts() {
  for (cairo_font_face_t* f : {regular, medium, bold, condensed}) cairo_font_face_destroy(f);
  // The faces stay with the library until the process ends.
}

cairo_font_face_t* Fonts::Load(const char* path) {
  FT_Face face = nullptr;
  if (FT_New_Face(mLib, path, 0, &face)) {
    std::fprintf(stderr, "resgen: cannot read font %s\n", path);
    std::exit(1);
  }
  return cairo_ft_font_face_create_for_ft_face(face, 0);
}

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A new sub-path keeps the first arc from being joined to any earlier current point; the corners
  // then run clockwise from the top right.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

void UseFont(cairo_t* cr, cairo_font_face_t* face, double size) {
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
}

}  // namespace

double TextWidth(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double tracking) {
  UseFont(cr, face, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Tracking goes only between letters: n bytes get n - 1 gaps, so "ABC" at 0.2 adds 0.4, and an
  // empty text adds nothing.
  return e.x_advance + tracking * (text.empty() ? 0 : double(text.size() - 1));
}

void Text(cairo_t* cr, cairo_font_face_t* face, double size, double x, double cy, const std::string& text,
          Align align, Rgb colour, double alpha, double tracking) {
  double w = TextWidth(cr, face, size, text, tracking);
  cairo_text_extents_t cap;
  cairo_text_extents(cr, "H", &cap);
  double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
  // The height of "H" centres capitals on cy: the baseline sits half a cap height below it,
  // whatever letters the text holds.
  double baseline = cy + cap.height / 2;
  SetColour(cr, colour, alpha);
  if (tracking == 0.0) {
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, text.c_str());
    return;
  }
  double pen = left;
  for (char ch : text) {
    char s[2] = {ch, 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, s);
    pen += e.x_advance + tracking;
  }
}

}  // namespace varnolt::resgen
