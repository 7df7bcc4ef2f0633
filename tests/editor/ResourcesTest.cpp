// The embedded bitmaps and fonts: every picture the layout names, at double resolution, with
// frames that say what they show.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>

#include "editor/LayoutTable.h"
#include "resources/EmbeddedResources.h"

namespace varnolt::test {
namespace {

using layout::BitmapSpec;
namespace bmp = layout::bmp;

const iplug::ResourceData* Find(const std::string& name) {
  for (const iplug::ResourceData& r : res::EmbeddedResources())
    if (name == r.name) return &r;
  return nullptr;
}

struct Reader {
  const unsigned char* data;
  std::size_t left;
};

cairo_status_t Read(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (length > r->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data, length);
  r->data += length;
  r->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

// A decoded sheet; frame pixels are read in stored (double-resolution) pixels.
class Sheet {
 public:
  explicit Sheet(const BitmapSpec& spec) : mSpec(spec) {
    const iplug::ResourceData* r = Find(iplug::ResourceNameForScale(spec.file, 2));
    if (!r) return;
    Reader reader{r->data, r->size};
    mSurface = cairo_image_surface_create_from_png_stream(Read, &reader);
  }
  ~Sheet() {
    if (mSurface) cairo_surface_destroy(mSurface);
  }
  bool Ok() const { return mSurface && cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(mSurface); }
  int Height() const { return cairo_image_surface_get_height(mSurface); }
  // Premultiplied ARGB of frame f at (x, y) in unscaled pixels of the frame.
  uint32_t Pixel(int f, double x, double y) const {
    int px = int(2 * x) + (mSpec.sideBySide ? 2 * mSpec.frameW * f : 0);
    int py = int(2 * y) + (mSpec.sideBySide ? 0 : 2 * mSpec.frameH * f);
    cairo_surface_flush(mSurface);
    const unsigned char* row = cairo_image_surface_get_data(mSurface) + py * cairo_image_surface_get_stride(mSurface);
    return reinterpret_cast<const uint32_t*>(row)[px];
  }
  // True when two frames differ anywhere.
  bool FramesDiffer(int a, int b) const {
    for (int y = 0; y < 2 * mSpec.frameH; ++y)
      for (int x = 0; x < 2 * mSpec.frameW; ++x)
        if (Pixel(a, x / 2.0, y / 2.0) != Pixel(b, x / 2.0, y / 2.0)) return true;
    return false;
  }
  bool FrameTransparent(int f) const {
    for (int y = 0; y < 2 * mSpec.frameH; ++y)
      for (int x = 0; x < 2 * mSpec.frameW; ++x)
        if (Pixel(f, x / 2.0, y / 2.0) >> 24) return false;
    return true;
  }

 private:
  const BitmapSpec& mSpec;
  cairo_surface_t* mSurface = nullptr;
};

TEST(EditorResources, EveryBitmapIsStoredAtDoubleSizeWithItsFrames) {
  for (const BitmapSpec* spec : layout::kAllBitmaps) {
    SCOPED_TRACE(spec->file);
    Sheet s(*spec);
    ASSERT_TRUE(s.Ok());
    const int cols = spec->sideBySide ? spec->frames : 1, rows = spec->sideBySide ? 1 : spec->frames;
    EXPECT_EQ(s.Width(), 2 * spec->frameW * cols);
    EXPECT_EQ(s.Height(), 2 * spec->frameH * rows);
  }
}

TEST(EditorResources, NamesAreUpperCaseAtScaleTwo) {
  for (const iplug::ResourceData& r : res::EmbeddedResources())
    for (const char* c = r.name; *c; ++c) EXPECT_FALSE(*c >= 'a' && *c <= 'z') << r.name;
  EXPECT_NE(Find("BACKGROUND@2X.PNG"), nullptr);
  EXPECT_EQ(Find("BACKGROUND.PNG"), nullptr);  // only the double size is stored
  EXPECT_EQ(res::EmbeddedResources().size(), std::size(layout::kAllBitmaps) + 3);
}

TEST(EditorResources, TheThreeFontsAreTrueTypeFiles) {
  for (const char* name : {"ROBOTO-REGULAR.TTF", "VERDANA.TTF", "VERDANAB.TTF"}) {
    SCOPED_TRACE(name);
    const iplug::ResourceData* r = Find(name);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->size, 10000u);
    EXPECT_EQ(std::memcmp(r->data, "\x00\x01\x00\x00", 4), 0);
  }
  EXPECT_NE(Find("VERDANA.TTF")->size, Find("VERDANAB.TTF")->size);
}

// Frames that must tell states apart, and frames that must show nothing.
TEST(EditorResources, FramesShowTheirState) {
  struct Case {
    const BitmapSpec* spec;
    int a, b;
  };
  const Case differ[] = {
      {&bmp::kSpeech, 0, 1},   {&bmp::kAutomation, 0, 1}, {&bmp::kMultiChannel, 0, 1}, {&bmp::kModButton, 0, 1},
      {&bmp::kMono, 0, 1},     {&bmp::kMute, 0, 1},       {&bmp::kSolo, 0, 1},         {&bmp::kBypass, 0, 1},
      {&bmp::kKnobUni, 0, 1},  {&bmp::kKnobUni, 99, 100}, {&bmp::kKnobBi, 49, 51},     {&bmp::kPrioLed, 0, 100},
      {&bmp::kPrioLed, 50, 51}, {&bmp::kMeter, 0, 1},     {&bmp::kMeter, 59, 60},      {&bmp::kGroupLabel, 0, 3},
      {&bmp::kPluginMode, 0, 1}, {&bmp::kPluginMode, 32, 33}, {&bmp::kChannelNr, 0, 31}, {&bmp::kMixerMode, 2, 3},
      {&bmp::kPreDelay, 1, 2}, {&bmp::kGroup, 0, 3},       {&bmp::kPluginMenu, 0, 1},   {&bmp::kUpdateIcon, 0, 1},
      {&bmp::kResize, 0, 1},   {&bmp::kPrevious, 0, 1},   {&bmp::kNext, 0, 1},
  };
  for (const Case& c : differ) {
    SCOPED_TRACE(std::string(c.spec->file) + " " + std::to_string(c.a) + "/" + std::to_string(c.b));
    Sheet s(*c.spec);
    ASSERT_TRUE(s.Ok());
    EXPECT_TRUE(s.FramesDiffer(c.a, c.b));
  }
  // The bottom frames of the layers over a meter are empty, so a marker at 0 (the output
  // marker, a gate below -60 dB) and a silent peak hold draw nothing over the level.
  EXPECT_TRUE(Sheet(bmp::kMeterPeak).FrameTransparent(0));
  EXPECT_TRUE(Sheet(bmp::kMeterMark).FrameTransparent(0));
  EXPECT_FALSE(Sheet(bmp::kMeterMark).FrameTransparent(30));
}

TEST(EditorResources, MeterLevelLightsUpFromTheBottom) {
  Sheet s(bmp::kMeter);
  ASSERT_TRUE(s.Ok());
  auto brightness = [&](int f, double y) {
    uint32_t p = s.Pixel(f, 8, y);
    return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
  };
  const double bottomSeg = 180 - 1.5, topSeg = 1.5;  // middle of the -60 dB and the 0 dB segment
  EXPECT_GT(brightness(1, bottomSeg), 3 * brightness(0, bottomSeg));
  EXPECT_GT(brightness(60, topSeg), 3 * brightness(59, topSeg));
  EXPECT_EQ(brightness(30, topSeg), brightness(0, topSeg));
}

TEST(EditorResources, OverlayDimsWhatLiesBelow) {
  Sheet s(bmp::kOverlay);
  ASSERT_TRUE(s.Ok());
  const uint32_t alpha = s.Pixel(0, 46, 400) >> 24;
  EXPECT_GT(alpha, 128u);
  EXPECT_LT(alpha, 255u);
}

}  // namespace
}  // namespace varnolt::test
