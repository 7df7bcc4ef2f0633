/*
 * Loads PNG bitmaps from the embedded resources through Cairo and keeps each decode for the
 * process. LoadBitmapFromResources picks a scale, FindOrDecode looks the resource name up in the
 * locked cache and decodes only on a miss, and IBitmap wraps the shared APIBitmap with a frame
 * count and a size in points. APIBitmap owns its Cairo surface and builds a half-size copy only
 * when first asked.
 */
#include "platform/graphics/IBitmap.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/graphics/Resources.h"

namespace iplug {

APIBitmap::APIBitmap(cairo_surface_t* surface, int scale, std::string resourceName)
    : mSurface(surface),
      mPixelW(cairo_image_surface_get_width(surface)),
      mPixelH(cairo_image_surface_get_height(surface)),
      mScale(scale),
      mResourceName(std::move(resourceName)) {}

APIBitmap::~APIBitmap() {
  if (mHalf) cairo_surface_destroy(mHalf);
  cairo_surface_destroy(mSurface);
}

cairo_surface_t* APIBitmap::GetHalfSurface() const {
  // Only bitmaps of scale 2 or more get a half copy; call_once builds it at most once across
  // threads, and a failed build leaves mHalf null without retrying.
  if (mScale < 2) return nullptr;
  std::call_once(mHalfOnce, [this] {
    // Integer halving drops an odd last pixel: 201 pixels wide gives 100.
    cairo_surface_t* half = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mPixelW / 2, mPixelH / 2);
    cairo_t* cr = cairo_create(half);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, mSurface, 0, 0);
    // At exactly one half, bilinear samples the corner of each 2 x 2 block: their average.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // SOURCE writes the scaled pixels over the new surface instead of blending them onto it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(half);
    if (cairo_surface_status(half) == CAIRO_STATUS_SUCCESS) mHalf = half;
    else cairo_surface_destroy(half);
  });
  return mHalf;
}

IBitmap::IBitmap(std::shared_ptr<const APIBitmap> api, int nFrames, bool framesAreHorizontal, std::string name)
    : mAPI(std::move(api)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
      mName(std::move(name)) {
  if (mAPI) {
    // Pixels divided by scale give points: 200 x 100 pixels at scale 2 make 100 x 50.
    mW = mAPI->PixelWidth() / mAPI->GetScale();
    mH = mAPI->PixelHeight() / mAPI->GetScale();
  }
}

namespace {

struct PngReader {
  const unsigned char* data;
  size_t size, pos;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // The check is written as size minus pos so it cannot overflow, since pos never passes size.
  if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Decoded bitmaps of the process, by resource name (which carries the scale). Entries stay for
// the life of the process, so every editor of every instance shares one decode.
struct BitmapCache {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const APIBitmap>> byName;
  int decodes = 0;
};

BitmapCache& TheCache() {
  static BitmapCache c;
  return c;
}

std::shared_ptr<const APIBitmap> Decode(const ResourceData& res, int scale) {
  PngReader reader{res.data, res.size, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  // On failure Cairo returns an error surface rather than null, so the status is checked and the
  // surface still destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return std::make_shared<const APIBitmap>(s, scale, res.name);
}

std::shared_ptr<const APIBitmap> FindOrDecode(const std::string& resName, int scale) {
  BitmapCache& c = TheCache();
  std::lock_guard<std::mutex> hold(c.lock);
  if (auto it = c.byName.find(resName); it != c.byName.end()) return it->second;
  const ResourceData* res = FindResource(resName.c_str());
  if (!res) return nullptr;
  auto api = Decode(*res, scale);
  // Failed decodes are counted but not cached, so a bad resource is decoded again on every call.
  ++c.decodes;
  if (api) c.byName.emplace(resName, api);
  return api;
}

}  // namespace

IBitmap LoadBitmapFromResources(const char* fileName, int nFrames, bool framesAreHorizontal, int targetScale) {
  if (!fileName || !*fileName) return IBitmap();
  const int first = targetScale > 0 ? targetScale : 1;
  // The wanted scale first, then 4 .. 1 without repeating it.
  const int order[5] = {first, 4, 3, 2, 1};
  for (int i = 0; i < 5; ++i) {
    const int scale = order[i];
    // For targetScale 2 the order is 2, 4, 3, 1; for 0 or below it is 1, 4, 3, 2.
    if (i > 0 && scale == first) continue;
    if (auto api = FindOrDecode(ResourceNameForScale(fileName, scale), scale))
      return IBitmap(std::move(api), nFrames, framesAreHorizontal, fileName);
  }
  return IBitmap();
}

int BitmapCacheSize() {
  BitmapCache& c = TheCache();
  std::lock_guard<std::mutex> hold(c.lock);
  return static_cast<int>(c.byName.size());
}

int BitmapDecodeCount() {
  BitmapCache& c = TheCache();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.decodes;
}

void ClearBitmapCacheForTesting() {
  BitmapCache& c = TheCache();
  std::lock_guard<std::mutex> hold(c.lock);
  // Bitmaps already handed out keep their APIBitmap alive through their shared_ptr.
  c.byName.clear();
  c.decodes = 0;
}

}  // namespace iplug
