/*
 * Builds and caches enlarged copies of bitmaps. Get looks up a key of bitmap address, factor,
 * frame count and direction under a mutex. A live copy is shared; otherwise Upscale draws each
 * frame bilinearly into a new surface of the same format. The cache holds only weak references, so
 * a copy lives as long as some caller keeps its shared pointer, and SetEnabled(false) makes Get
 * return null.
 */
#include "platform/graphics/UpscaledBitmap.h"

#include <cairo.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/graphics/IBitmap.h"

namespace iplug {

namespace {

using Key = std::tuple<const APIBitmap*, int, int, bool>;

struct Shared {
  std::mutex lock;
  bool enabled = true;
  std::map<Key, std::weak_ptr<const UpscaledBitmap>> byKey;
};

Shared& TheShared() {
  static Shared s;
  return s;
}

cairo_surface_t* Upscale(const APIBitmap& api, int factor, int nFrames, bool horizontal) {
  cairo_surface_t* src = api.GetSurface();
  const int pw = api.PixelWidth(), ph = api.PixelHeight();
  // Frames must split the strip evenly: 6 frames across 300 pixels give 50-pixel frames, while
  // across 301 pixels they are refused.
  if (nFrames < 1 || (horizontal ? pw : ph) % nFrames != 0) return nullptr;
  const int fw = horizontal ? pw / nFrames : pw, fh = horizontal ? ph : ph / nFrames;
  cairo_surface_t* dst = cairo_image_surface_create(cairo_image_surface_get_format(src), pw * factor, ph * factor);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    return nullptr;
  }
  cairo_t* cr = cairo_create(dst);
  // SOURCE writes the filtered pixels as they are, alpha included, instead of blending them over
  // the new surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int k = 0; k < nFrames; ++k) {
    const int fx = horizontal ? k * fw : 0, fy = horizontal ? 0 : k * fh;
    // As a draw filters one frame: padded at the frame's own edges, never a neighbour's pixels.
    cairo_surface_t* frame = cairo_surface_create_for_rectangle(src, fx, fy, fw, fh);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(frame);
    cairo_surface_destroy(frame);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / factor, 1.0 / factor);
    // Maps a destination pixel back into the frame: at factor 2 with fx 64, destination x 130
    // reads frame x (130 - 128) / 2 = 1.
    cairo_matrix_translate(&m, -fx * factor, -fy * factor);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    cairo_rectangle(cr, fx * factor, fy * factor, fw * factor, fh * factor);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
  }
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    return nullptr;
  }
  return dst;
}

}  // namespace

std::shared_ptr<const UpscaledBitmap> UpscaledBitmap::Get(const APIBitmap& api, int factor, int nFrames,
                                                          bool framesAreHorizontal) {
  if (factor < 2) return nullptr;
  Shared& s = TheShared();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.enabled) return nullptr;
  const Key key{&api, factor, nFrames, framesAreHorizontal};
  if (auto it = s.byKey.find(key); it != s.byKey.end()) {
    if (auto held = it->second.lock()) return held;
    // The last holder has let go, so the stale entry is dropped and a new copy is made.
    s.byKey.erase(it);
  }
  cairo_surface_t* surface = Upscale(api, factor, nFrames, framesAreHorizontal);
  if (!surface) return nullptr;
  auto made = std::make_shared<const UpscaledBitmap>(surface, factor);
  // A weak reference, so the cache itself never keeps the copy alive.
  s.byKey[key] = made;
  return made;
}

void UpscaledBitmap::SetEnabled(bool enabled) {
  Shared& s = TheShared();
  std::lock_guard<std::mutex> hold(s.lock);
  s.enabled = enabled;
}

UpscaledBitmap::~UpscaledBitmap() { cairo_surface_destroy(mSurface); }

}  // namespace iplug
