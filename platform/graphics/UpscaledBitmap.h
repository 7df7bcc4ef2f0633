#pragma once
// A bitmap's frames at a whole multiple of their resolution (a 2x picture in a 4x window),
// each frame filtered on its own exactly as a draw at that scale filters it. Drawing from it is
// then a plain copy instead of a filtered scale of every pixel. Made on first use and shared by
// every editor that draws at that multiple; freed when the last of them lets go (a change of
// scale, a closed editor), so a large window costs this memory only while it is open.
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug {

class APIBitmap;

class UpscaledBitmap {
 public:
  // GUI thread. Null when the frames do not divide the pixels evenly or memory runs out.
  static std::shared_ptr<const UpscaledBitmap> Get(const APIBitmap& api, int factor, int nFrames,
                                                   bool framesAreHorizontal);
  UpscaledBitmap(cairo_surface_t* surface, int factor) : mSurface(surface), mFactor(factor) {}
  ~UpscaledBitmap();
  UpscaledBitmap(const UpscaledBitmap&) = delete;
  UpscaledBitmap& operator=(const UpscaledBitmap&) = delete;

  // Tests draw with and without the copies to compare them; on by default.
  static void SetEnabled(bool enabled);

  cairo_surface_t* GetSurface() const { return mSurface; }
  int GetFactor() const { return mFactor; }

 private:
  cairo_surface_t* mSurface;
  int mFactor;
};

}  // namespace iplug
