// IGraphics: painting what changed into the back buffer, the drawing operations, text, and
// resources.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/IGraphicsWindow.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"
#include "platform/graphics/TooltipOverlay.h"
#include "platform/graphics/UpscaledBitmap.h"

namespace iplug {
namespace {

// What shows where nothing is drawn (before the background bitmaps exist).
constexpr double kEmptyR = 0.07, kEmptyG = 0.08, kEmptyB = 0.09;

void SetColor(cairo_t* cr, const IColor& c, const IBlend* blend) {
  const double w = blend ? std::clamp(blend->mWeight, 0.f, 1.f) : 1.0;
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0 * w);
}

// Default composites over, Add sums, and Clobber replaces the destination pixels, alpha included.
void SetOperator(cairo_t* cr, const IBlend* blend) {
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  if (blend && blend->mMethod == EBlend::Add) op = CAIRO_OPERATOR_ADD;
  if (blend && blend->mMethod == EBlend::Clobber) op = CAIRO_OPERATOR_SOURCE;
  cairo_set_operator(cr, op);
}

const cairo_font_options_t* FontOptions() {
  // Unhinted metrics: a text measures the same at every draw scale.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

// Fallback order: the named font, then AnyFontID's face, then cairo's built-in sans-serif. A size
// of zero or less becomes 1.
void SelectFont(cairo_t* cr, const IText& text) {
  if (cairo_font_face_t* face = FindFontFace(text.mFont.c_str())) {
    cairo_set_font_face(cr, face);
  } else {
    const std::string any = AnyFontID();
    if (cairo_font_face_t* f = any.empty() ? nullptr : FindFontFace(any.c_str()))
      cairo_set_font_face(cr, f);
    else
      cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo_set_font_size(cr, text.mSize > 0.f ? text.mSize : 1.0);
  cairo_set_font_options(cr, FontOptions());
}

// Merges overlapping or touching rectangles so each pixel is painted once.
void MergeRects(std::vector<IRECT>& rects) {
  // Above 64 rectangles, their bounding union replaces them, avoiding repeated pairwise scans.
  if (rects.size() > 64) {
    IRECT all;
    for (const IRECT& r : rects) all = all.Union(r);
    rects.assign(1, all);
    return;
  }
  // Repeats until no pair merges; each merge restarts the scan, since the grown rectangle may now
  // reach earlier ones. With the 1-pixel pad, (0,0,10,10) and (10,0,20,10) merge into (0,0,20,10),
  // but (11,0,20,10) stays separate.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (rects[i].GetPadded(1.f).Intersects(rects[j])) {
          rects[i] = rects[i].Union(rects[j]);
          rects.erase(rects.begin() + static_cast<long>(j));
          merged = true;
          break;
        }
      }
    }
  }
}

}  // namespace

// --- Painting

bool IGraphics::HasDirtyAreas() const {
  if (mFullRedraw || !mDamage.empty()) return true;
  if (mCornerResizer && mCornerResizer->IsDirty()) return true;
  for (const auto& c : mControls)
    if (c->IsDirty()) return true;
  return false;
}

// Gathers dirty areas in unscaled units, turns them into whole window-pixel rectangles, paints
// each one, and returns those rectangles for PresentRects.
std::vector<IRECT> IGraphics::PaintDirty() {
  std::vector<IRECT> areas;
  if (mFullRedraw) {
    areas.push_back(GetBounds());
  } else {
    // A hidden control's new value shows nobody anything; hiding one invalidates its area.
    for (const auto& c : mControls)
      if (c->IsDirty() && !c->IsHidden()) areas.push_back(c->GetPaintRECT());
    if (mCornerResizer && mCornerResizer->IsDirty()) areas.push_back(mCornerResizer->GetRECT());
    areas.insert(areas.end(), mDamage.begin(), mDamage.end());
  }
  // Cleared before drawing: a control dirtied while drawing is painted on the next tick.
  for (auto& c : mControls) c->SetClean();
  if (mCornerResizer) mCornerResizer->SetClean();
  mDamage.clear();
  mFullRedraw = false;
  // The flags are already cleared, so with no back buffer these changes are dropped, not kept for
  // later.
  if (!mBackBuffer || areas.empty()) return {};

  const float s = GetTotalScale();
  const IRECT window(0.f, 0.f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()));
  std::vector<IRECT> pixels;
  for (const IRECT& a : areas) {
    // One pixel more on each side: antialiased edges reach into the neighbouring pixel.
    const IRECT p = a.GetScaled(s).GetPixelAligned().GetPadded(1.f).Intersect(window);
    if (!p.Empty()) pixels.push_back(p);
  }
  MergeRects(pixels);
  if (pixels.empty()) return {};
  // Waits until the screen has taken the last present before overwriting the buffer.
  if (mWindow) mWindow->BeforePaint();
  cairo_t* cr = cairo_create(mBackBuffer);
  for (const IRECT& p : pixels) PaintArea(cr, p);
  cairo_destroy(cr);
  cairo_surface_flush(mBackBuffer);
  return pixels;
}

// Clips to the pixel rectangle in device space, clears it to the empty colour, then draws in
// unscaled units. Controls draw in list order, then the corner resizer, then the overlays; the
// later ones land on top.
void IGraphics::PaintArea(cairo_t* cr, const IRECT& pixelRect) {
  const float s = GetTotalScale();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, pixelRect.L, pixelRect.T, pixelRect.W(), pixelRect.H());
  cairo_clip(cr);
  cairo_set_source_rgb(cr, kEmptyR, kEmptyG, kEmptyB);
  cairo_paint(cr);
  cairo_scale(cr, s, s);
  const IRECT area = pixelRect.GetScaled(1.f / s);
  // Drawing calls work only while this is set; outside painting they return at once.
  mDrawCR = cr;
  auto drawControl = [&](IControl& c) {
    // The 1-unit pad matches the pixel padding added in PaintDirty.
    if (c.IsHidden() || !c.GetPaintRECT().GetPadded(1.f).Intersects(area)) return;
    cairo_save(cr);
    c.Draw(*this);
    cairo_restore(cr);
  };
  for (auto& c : mControls) drawControl(*c);
  if (mCornerResizer) drawControl(*mCornerResizer);
  IOverlay* overlays[] = {mTextEntry.get(), mPopupMenu.get(), mFileDialog.get(), mMessageBox.get(), mTooltip.get()};
  for (IOverlay* o : overlays) {
    if (!o || !o->IsShown() || !o->GetRECT().GetPadded(2.f).Intersects(area)) continue;
    cairo_save(cr);
    o->Draw(*this);
    cairo_restore(cr);
  }
  mDrawCR = nullptr;
  cairo_restore(cr);
}

void IGraphics::PaintTo(cairo_t* cr, const IRECT& pixelRect) const {
  if (!mBackBuffer || !cr) return;
  cairo_save(cr);
  // Source operator: the back buffer's pixels replace the destination's rather than blending over
  // them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, mBackBuffer, 0, 0);
  cairo_rectangle(cr, pixelRect.L, pixelRect.T, pixelRect.W(), pixelRect.H());
  cairo_fill(cr);
  cairo_restore(cr);
}

bool IGraphics::SaveAsPNG(const char* path) const {
  // False with no back buffer, a null path, or any cairo write error.
  return mBackBuffer && path && cairo_surface_write_to_png(mBackBuffer, path) == CAIRO_STATUS_SUCCESS;
}

// --- Drawing

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend) {
  if (!bitmap.IsValid()) return;
  // Frames are 1-based and clamped: 0 becomes 1, and 5 in a 3-frame bitmap becomes 3. Frame 3 of a
  // horizontal strip starts at 2 x FW.
  frame = std::clamp(frame, 1, bitmap.N());
  float srcX = 0.f, srcY = 0.f;
  if (bitmap.GetFramesAreHorizontal())
    srcX = static_cast<float>((frame - 1) * bitmap.FW());
  else
    srcY = static_cast<float>((frame - 1) * bitmap.FH());
  DrawBitmap(bitmap, bounds, srcX, srcY, blend);
}

const UpscaledBitmap* IGraphics::UpscaledFrameSource(const IBitmap& bitmap, const IRECT& bounds, float srcX,
                                                     float srcY) {
  // Only used when the total scale is a whole multiple (2 or more) of the bitmap's scale, the
  // bounds are exactly one frame on whole device pixels, and the source starts on a frame edge.
  // Bitmap scale 1 at total 2 gives factor 2; total 1.5 is refused.
  const double total = GetTotalScale();
  const double ratio = total / bitmap.GetScale();
  const int factor = static_cast<int>(std::lround(ratio));
  auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-4; };
  if (factor < 2 || std::fabs(ratio - factor) > 1e-6) return nullptr;
  if (bounds.W() != bitmap.FW() || bounds.H() != bitmap.FH()) return nullptr;
  if (!whole(srcX / bitmap.FW()) || !whole(srcY / bitmap.FH())) return nullptr;
  if (!whole(bounds.L * total) || !whole(bounds.T * total)) return nullptr;
  const HeldUpscaled key{bitmap.GetAPIBitmap(), bitmap.N(), bitmap.GetFramesAreHorizontal(), factor, nullptr};
  // Cached copies are found by linear search on bitmap, frame count, orientation and factor.
  for (const HeldUpscaled& held : mUpscaled)
    if (held.api == key.api && held.nFrames == key.nFrames && held.horizontal == key.horizontal &&
        held.factor == key.factor)
      return held.bitmap.get();
  auto made = UpscaledBitmap::Get(*key.api, factor, key.nFrames, key.horizontal);
  // A failed copy is not recorded, so it is tried again on the next draw.
  if (!made) return nullptr;
  mUpscaled.push_back({key.api, key.nFrames, key.horizontal, factor, made});
  return made.get();
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY, const IBlend* blend) {
  cairo_t* cr = mDrawCR;
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!cr || !api || bounds.Empty()) return;
  // Drawn at no more than single resolution, the half-resolution copy is the source.
  cairo_surface_t* src = api->GetSurface();
  double bs = api->GetScale();
  int pw = api->PixelWidth(), ph = api->PixelHeight();
  // A 2x bitmap drawn at total scale 1 or less samples its half-size surface, with pixel sizes
  // halved to match.
  if (bs == 2.0 && GetTotalScale() <= 1.f + 1e-4f) {
    if (cairo_surface_t* half = api->GetHalfSurface()) {
      src = half;
      bs = 1.0;
      pw /= 2;
      ph /= 2;
    }
  } else if (const UpscaledBitmap* up = UpscaledFrameSource(bitmap, bounds, srcX, srcY)) {
    // A whole frame at a whole multiple of the bitmap's resolution: copied from the frames
    // filtered once, pixel for pixel what filtering it here would give.
    src = up->GetSurface();
    bs *= up->GetFactor();
    pw *= up->GetFactor();
    ph *= up->GetFactor();
  }
  // The source is the part of the bitmap the bounds show, padded at its edges, so filtering
  // never blends in a neighbouring frame.
  const double sx = std::max(0.0, srcX * bs), sy = std::max(0.0, srcY * bs);
  const double sw = std::min<double>(bounds.W() * bs, pw - sx);
  const double sh = std::min<double>(bounds.H() * bs, ph - sy);
  if (sw <= 0.0 || sh <= 0.0) return;
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(src, sx, sy, sw, sh);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(sub);
  // The pattern holds its own reference, so the subsurface can be released here.
  cairo_surface_destroy(sub);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  // User space (unscaled) to bitmap pixels.
  cairo_matrix_t m;
  // Pattern point = bs x (user point - bounds' top-left), so user point bounds.L maps to source
  // pixel 0 of the subsurface.
  cairo_matrix_init_scale(&m, bs, bs);
  cairo_matrix_translate(&m, -bounds.L, -bounds.T);
  cairo_pattern_set_matrix(pat, &m);
  // Screen pixels per source pixel: 1 copies; between 1/2 and 3/2 bilinear looks right.
  const double ratio = GetTotalScale() / bs;
  // Exactly 1 copies pixels unfiltered and below 0.5 uses the better downscaling filter. For
  // example, a 1x bitmap at total 2 with no upscaled copy has ratio 2 and stays bilinear.
  cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
  if (std::fabs(ratio - 1.0) < 1e-6) filter = CAIRO_FILTER_NEAREST;
  else if (ratio < 0.5) filter = CAIRO_FILTER_GOOD;
  cairo_pattern_set_filter(pat, filter);
  cairo_save(cr);
  SetOperator(cr, blend);
  cairo_set_source(cr, pat);
  // Width sw/bs: a source cut at the image edge does not draw padded pixels beyond it.
  cairo_rectangle(cr, bounds.L, bounds.T, sw / bs, sh / bs);
  const float w = blend ? std::clamp(blend->mWeight, 0.f, 1.f) : 1.f;
  // A partial weight goes through paint_with_alpha inside a clip, since fill has no extra alpha
  // for a pattern source.
  if (w < 1.f) {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, w);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_pattern_destroy(pat);
}

// Alignment uses the advance width and the font's ascent and descent, not the ink. Middle puts the
// baseline at MH + (ascent - descent)/2: MH 50, ascent 12, descent 4 give a baseline of 54,
// spanning 42..58. The angle is in degrees around the bounds' centre.
void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {
  cairo_t* cr = mDrawCR;
  if (!cr || !str || !*str) return;
  cairo_save(cr);
  SelectFont(cr, text);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, str, &te);
  double x = bounds.L;
  if (text.mAlign == EAlign::Center) x = bounds.MW() - te.x_advance / 2.0;
  else if (text.mAlign == EAlign::Far) x = bounds.R - te.x_advance;
  double y = bounds.T + fe.ascent;
  if (text.mVAlign == EVAlign::Middle) y = bounds.MH() + (fe.ascent - fe.descent) / 2.0;
  else if (text.mVAlign == EVAlign::Bottom) y = bounds.B - fe.descent;
  if (text.mAngle != 0.f) {
    cairo_translate(cr, bounds.MW(), bounds.MH());
    cairo_rotate(cr, text.mAngle * M_PI / 180.0);
    cairo_translate(cr, -bounds.MW(), -bounds.MH());
  }
  SetOperator(cr, blend);
  SetColor(cr, text.mFGColor, blend);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, str);
  cairo_restore(cr);
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
  // A 1x1 context made on first use and reused; it keeps the surface alive after the local
  // reference is dropped.
  if (!mMeasureCR) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    mMeasureCR = cairo_create(s);
    cairo_surface_destroy(s);
  }
  cairo_t* cr = mMeasureCR;
  SelectFont(cr, text);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te{};
  // An empty or null string measures 0 wide but still one font height tall.
  if (str && *str) cairo_text_extents(cr, str, &te);
  const float w = static_cast<float>(te.x_advance);
  const float h = static_cast<float>(fe.ascent + fe.descent);
  float l = bounds.L, t = bounds.T;
  if (text.mAlign == EAlign::Center) l = bounds.MW() - w / 2.f;
  else if (text.mAlign == EAlign::Far) l = bounds.R - w;
  if (text.mVAlign == EVAlign::Middle) t = bounds.MH() - h / 2.f;
  else if (text.mVAlign == EVAlign::Bottom) t = bounds.B - h;
  // Bounds are replaced by the text's box, placed with the same alignment rules as DrawText.
  bounds = IRECT(l, t, l + w, t + h);
  return w;
}

namespace {
// Every shape is drawn inside its own save/restore, with the blend's operator and the colour set.
void BeginPaint(cairo_t* cr, const IColor& color, const IBlend* blend) {
  // Every caller must cairo_restore after drawing.
  cairo_save(cr);
  SetOperator(cr, blend);
  SetColor(cr, color, blend);
}
void BeginStroke(cairo_t* cr, const IColor& color, const IBlend* blend, float thickness) {
  BeginPaint(cr, color, blend);
  cairo_set_line_width(cr, thickness);
}
}  // namespace

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend) {
  if (!mDrawCR) return;
  BeginPaint(mDrawCR, color, blend);
  cairo_rectangle(mDrawCR, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_fill(mDrawCR);
  cairo_restore(mDrawCR);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness) {
  if (!mDrawCR) return;
  BeginStroke(mDrawCR, color, blend, thickness);
  // The path is inset by half the thickness so the stroke stays inside the bounds. Thickness 2 on
  // (0,0,10,10) strokes the path (1,1,9,9), covering 0..10.
  const double h = thickness / 2.0;
  cairo_rectangle(mDrawCR, bounds.L + h, bounds.T + h, bounds.W() - thickness, bounds.H() - thickness);
  cairo_stroke(mDrawCR);
  cairo_restore(mDrawCR);
}

namespace {
void RoundRectPath(cairo_t* cr, const IRECT& r, double radius) {
  // The radius is capped at half the smaller side: 20x10 with radius 8 gets 5, giving round ends.
  // Zero or less draws a plain rectangle.
  radius = std::min({radius, r.W() / 2.0, r.H() / 2.0});
  if (radius <= 0.0) {
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    return;
  }
  // A new sub-path avoids a line from any current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.R - radius, r.T + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.R - radius, r.B - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.L + radius, r.B - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.L + radius, r.T + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
}  // namespace

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend) {
  if (!mDrawCR) return;
  BeginPaint(mDrawCR, color, blend);
  RoundRectPath(mDrawCR, bounds, radius);
  cairo_fill(mDrawCR);
  cairo_restore(mDrawCR);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend,
                              float thickness) {
  if (!mDrawCR) return;
  BeginStroke(mDrawCR, color, blend, thickness);
  // Inset by half the thickness, as in DrawRect.
  RoundRectPath(mDrawCR, bounds.GetPadded(-thickness / 2.f), radius);
  cairo_stroke(mDrawCR);
  cairo_restore(mDrawCR);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness) {
  if (!mDrawCR) return;
  BeginStroke(mDrawCR, color, blend, thickness);
  // Round caps reach half the thickness beyond each endpoint.
  cairo_set_line_cap(mDrawCR, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(mDrawCR, x1, y1);
  cairo_line_to(mDrawCR, x2, y2);
  cairo_stroke(mDrawCR);
  cairo_restore(mDrawCR);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend) {
  if (!mDrawCR) return;
  BeginPaint(mDrawCR, color, blend);
  cairo_arc(mDrawCR, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(mDrawCR);
  cairo_restore(mDrawCR);
}

// --- Resources

IBitmap IGraphics::LoadBitmap(const char* fileName, int nStates, bool framesAreHorizontal, int targetScale) {
  // Zero or less picks the screen scale rounded up, with a small tolerance: 1.0004 loads 1x and
  // 1.25 loads 2x.
  const int scale = targetScale > 0 ? targetScale : static_cast<int>(std::ceil(mScreenScale - 1e-3f));
  return LoadBitmapFromResources(fileName, nStates, framesAreHorizontal, scale);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& bitmap) {
  // Reloads by name at the current screen scale. Unnamed bitmaps and failed loads return the
  // input.
  if (bitmap.GetName().empty()) return bitmap;
  IBitmap b = LoadBitmap(bitmap.GetName().c_str(), bitmap.N(), bitmap.GetFramesAreHorizontal(), 0);
  return b.IsValid() ? b : bitmap;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID) {
  return RegisterFont(fontID, fileNameOrResID);
}

std::string IGraphics::GetDialogFontID() const {
  // The dialog font is used only when it is registered; otherwise whatever AnyFontID returns.
  if (!mDialogFont.empty() && FindFontFace(mDialogFont.c_str())) return mDialogFont;
  return AnyFontID();
}

}  // namespace iplug
