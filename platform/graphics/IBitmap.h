#pragma once
// A bitmap of frames, decoded once per process and shared by every editor instance.
#include <memory>
#include <mutex>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug {

// Decoded pixels of one resource at one resolution: immutable after decoding, shared.
class APIBitmap {
 public:
  APIBitmap(cairo_surface_t* surface, int scale, std::string resourceName);
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;
  cairo_surface_t* GetSurface() const { return mSurface; }
  int PixelWidth() const { return mPixelW; }
  int PixelHeight() const { return mPixelH; }
  int GetScale() const { return mScale; }  // pixels per unscaled pixel
  const std::string& GetResourceName() const { return mResourceName; }
  // Any thread. The same pixels at half the resolution (each 2 x 2 block averaged), made once
  // on first use and shared like the original; null for a bitmap of scale 1. Drawing below
  // double resolution takes it, so small scales need no costly filtering at every draw.
  cairo_surface_t* GetHalfSurface() const;

 private:
  cairo_surface_t* mSurface;
  mutable std::once_flag mHalfOnce;
  mutable cairo_surface_t* mHalf = nullptr;
  int mPixelW, mPixelH, mScale;
  std::string mResourceName;
};

// A bitmap as controls hold it: sizes in unscaled pixels, N frames side by side or stacked.
// An invalid bitmap (missing resource) has no frames and size 0.
class IBitmap {
 public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> api, int nFrames, bool framesAreHorizontal, std::string name);

  bool IsValid() const { return mAPI != nullptr; }
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  // One frame: W / N x H when side by side, else W x H / N.
  int FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mFramesAreHorizontal ? mH : mH / mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  int GetScale() const { return mAPI ? mAPI->GetScale() : 1; }
  const std::string& GetName() const { return mName; }  // the file name it was loaded under
  const APIBitmap* GetAPIBitmap() const { return mAPI.get(); }

 private:
  std::shared_ptr<const APIBitmap> mAPI;
  int mW = 0, mH = 0, mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

// Any thread. Decodes the resource of a file name at the wanted scale, looking first at
// targetScale (0: 1) and then at the scales 4, 3, 2, 1, through the process-wide cache by
// resource name and scale. An invalid bitmap when no scale has the resource or it does not decode.
IBitmap LoadBitmapFromResources(const char* fileName, int nFrames, bool framesAreHorizontal, int targetScale);

// Tests and benchmarks: how many decoded bitmaps the process holds, and how many decodes ran.
int BitmapCacheSize();
int BitmapDecodeCount();
void ClearBitmapCacheForTesting();

}  // namespace iplug
