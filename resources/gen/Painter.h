#pragma once
// Small drawing helpers over Cairo for the resource generator: colours, rounded boxes and
// text from font files, all in unscaled pixels (the surfaces are drawn at scale 2).
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace varnolt::resgen {

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
Rgb Mix(Rgb a, Rgb b, double t);

// The console's palette.
namespace col {
constexpr Rgb kWindow = Hex(0x101317);
constexpr Rgb kPanel = Hex(0x181c21);
constexpr Rgb kPanelTop = Hex(0x1d2228);
constexpr Rgb kBorder = Hex(0x2a3038);
constexpr Rgb kInset = Hex(0x0b0d10);
constexpr Rgb kLabel = Hex(0x9aa4ae);
constexpr Rgb kHeading = Hex(0xd9dee4);
constexpr Rgb kDim = Hex(0x5d6670);
constexpr Rgb kAccent = Hex(0x3aa8f0);
constexpr Rgb kGreen = Hex(0x33d17a);
constexpr Rgb kAmber = Hex(0xffb224);
constexpr Rgb kRed = Hex(0xff4d42);
constexpr Rgb kYellow = Hex(0xffd84a);
constexpr Rgb kViolet = Hex(0xc06cf0);
constexpr Rgb kCyan = Hex(0x52e0ff);
}  // namespace col

enum class Align { Left, Centre, Right };

class Fonts {
 public:
  Fonts(const char* regular, const char* medium, const char* bold, const char* condensedBold);
  ~Fonts();
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* medium = nullptr;
  cairo_font_face_t* bold = nullptr;
  cairo_font_face_t* condensed = nullptr;

 private:
  cairo_font_face_t* Load(const char* path);
  FT_Library mLib = nullptr;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Text whose capitals are centred vertically on cy; x is the left, centre or right end.
void Text(cairo_t* cr, cairo_font_face_t* face, double size, double x, double cy, const std::string& text,
          Align align, Rgb colour, double alpha = 1.0, double tracking = 0.0);
double TextWidth(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double tracking = 0.0);

}  // namespace varnolt::resgen
