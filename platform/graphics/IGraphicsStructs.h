#pragma once
// Plain value types of the editor's graphics: colours, rectangles, blends, text styles,
// mouse modifiers and key presses. Geometry is in unscaled pixels of the editor area;
// the graphics applies the draw scale.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace iplug {

constexpr int kNoParameter = -1;
constexpr int kNoValIdx = -1;
constexpr int kNoTag = -1;

// Colour with alpha, each component 0 .. 255.
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;
  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
  IColor WithOpacity(float alpha) const { return IColor(static_cast<int>(alpha * 255.f + 0.5f), R, G, B); }
};

constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
constexpr IColor COLOR_BLACK(255, 0, 0, 0);
constexpr IColor COLOR_WHITE(255, 255, 255, 255);
constexpr IColor COLOR_GRAY(255, 127, 127, 127);

enum class EBlend { Default, Clobber, Add };

// How a drawing is composited: weight 1 is opaque, 0.25 is how disabled controls draw.
struct IBlend {
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;
  constexpr IBlend() = default;
  constexpr IBlend(EBlend method, float weight) : mMethod(method), mWeight(weight) {}
};

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

// A text style. mFont names a font loaded with IGraphics::LoadFont.
struct IText {
  float mSize = 14.f;
  IColor mFGColor = COLOR_BLACK;
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = COLOR_WHITE;
  IColor mTextEntryFGColor = COLOR_BLACK;

  IText() = default;
  IText(float size, const IColor& color, const char* font = "Roboto-Regular", EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& teBG = COLOR_WHITE,
        const IColor& teFG = COLOR_BLACK)
      : mSize(size), mFGColor(color), mFont(font ? font : ""), mAlign(align), mVAlign(valign), mAngle(angle),
        mTextEntryBGColor(teBG), mTextEntryFGColor(teFG) {}
};

// The framework's default label style (what an editor passes when it has no style of its own).
inline IText DefaultLabelText() { return IText(19.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Top); }

// Rectangle: left, top, right, bottom. Contains() is half-open (left <= x < right).
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;
  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  float Area() const { return Empty() ? 0.f : W() * H(); }
  bool Empty() const { return !(R > L && B > T); }
  bool AllZero() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  bool Contains(const IRECT& o) const { return o.L >= L && o.R <= R && o.T >= T && o.B <= B; }
  bool Intersects(const IRECT& o) const { return !Empty() && !o.Empty() && L < o.R && o.L < R && T < o.B && o.T < B; }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  IRECT Intersect(const IRECT& o) const {
    IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
    return r.Empty() ? IRECT() : r;
  }
  IRECT Union(const IRECT& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  IRECT GetTranslated(float dx, float dy) const { return IRECT(L + dx, T + dy, R + dx, B + dy); }
  // Positive padding grows the rectangle (on every side, or on each side by its own amount).
  IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L - l, T - t, R + r, B + b); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // The smallest rectangle of whole numbers that covers this one.
  IRECT GetPixelAligned() const { return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)); }
  // A w x h rectangle centred on this one.
  IRECT GetCentredInside(float w, float h) const {
    const float l = MW() - 0.5f * w, t = MH() - 0.5f * h;
    return IRECT(l, t, l + w, t + h);
  }
  // The w x h square/rectangle in the bottom-right corner.
  IRECT GetFromBRHC(float w, float h) const { return IRECT(R - w, B - h, R, B); }
  IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  IRECT GetFromLeft(float w) const { return IRECT(L, T, L + w, B); }
  IRECT GetFromRight(float w) const { return IRECT(R - w, T, R, B); }
};

// Mouse buttons and modifier keys held during an event.
struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false;
  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
      : L(l), R(r), S(s), C(c), A(a) {}
};

// Keys the editor's own dialogs understand; printable input arrives as UTF-8 text.
enum class EVKey {
  None, Char, Backspace, Tab, Enter, Escape, Space, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown
};

struct IKeyPress {
  EVKey mKey = EVKey::None;
  std::string mUTF8;  // the character typed (for EVKey::Char and EVKey::Space)
  bool S = false, C = false, A = false;
  IKeyPress() = default;
  IKeyPress(EVKey key, const char* utf8 = "", bool shift = false, bool ctrl = false, bool alt = false)
      : mKey(key), mUTF8(utf8 ? utf8 : ""), S(shift), C(ctrl), A(alt) {}
  static IKeyPress Char(const char* utf8) { return IKeyPress(EVKey::Char, utf8); }
};

// Drag direction of a knob.
enum EDirection : int { kVertical = 0, kHorizontal = 1, kVerticalInverted = 2 };

// What a corner-resize drag changes: the draw scale or the unscaled size.
enum class EUIResizerMode : int { Scale = 0, Size = 1 };

enum class ECursor { Arrow, SizeNWSE, IBeam, Hand };

enum EMsgBoxType { kMB_OK = 0, kMB_OKCANCEL = 1, kMB_YESNO = 2 };
enum EMsgBoxResult { kNoResult = 0, kOK = 1, kCANCEL = 2, kYES = 3, kNO = 4 };
enum class EFileAction { Open, Save };

}  // namespace iplug
