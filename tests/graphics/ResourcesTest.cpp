// Resources by name, the process-wide bitmap cache, fonts and text measurement.
#include <atomic>
#include <thread>

#include "GraphicsFixture.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Resources.h"

namespace gfxtest {
namespace {

TEST(ResourceNames, ScaleFormInUpperCase) {
  struct Case {
    const char* file;
    int scale;
    const char* name;
  } cases[] = {
      {"KnobCntrl2.png", 2, "KNOBCNTRL2@2X.PNG"},
      {"background.png", 1, "BACKGROUND.PNG"},
      {"button_resize.png", 3, "BUTTON_RESIZE@3X.PNG"},
      {"Roboto-Regular.ttf", 1, "ROBOTO-REGULAR.TTF"},
      {"res/dir/x.png", 2, "X@2X.PNG"},
      {"noext", 2, "NOEXT@2X"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResourceNameForScale(c.file, c.scale), c.name) << c.file;
}

// Registration treats names without regard to case, so the second table's upper-case spelling
// replaces the first entry's data. Looking up a name never registered yields null.
TEST(ResourceLookup, IgnoresCaseAndLaterEntriesWin) {
  RegisterTestResources();
  static const unsigned char a[] = {1}, b[] = {2};
  static const ResourceData first[] = {{"Zz-Lookup.bin", a, 1}};
  static const ResourceData second[] = {{"ZZ-LOOKUP.BIN", b, 1}};
  RegisterResources(first, 1);
  ASSERT_NE(FindResource("zz-lookup.BIN"), nullptr);
  EXPECT_EQ(FindResource("zz-lookup.BIN")->data[0], 1);
  RegisterResources(second, 1);
  EXPECT_EQ(FindResource("Zz-Lookup.bin")->data[0], 2);
  RegisterResources(first, 1);  // the same table again changes nothing
  EXPECT_EQ(FindResource("Zz-Lookup.bin")->data[0], 2);
  EXPECT_EQ(FindResource("missing.png"), nullptr);
}

// W and H cover the whole strip in unscaled pixels, and FW and FH cover one frame: 101 vertical
// frames of 40 give H 4040, and 4 horizontal frames of 10 give W 40. Each case loaded with scale 0
// and listed at scale 2 expects the 2x resource to be the one loaded.
TEST(Bitmaps, SizesInUnscaledPixelsAndFrames) {
  RegisterTestResources();
  struct Case {
    const char* file;
    int frames;
    bool horizontal;
    int w, h, fw, fh, scale;
  } cases[] = {
      {"SW2.png", 2, false, 20, 20, 20, 10, 2},
      {"sw3.png", 3, false, 20, 30, 20, 10, 2},
      {"KNOB.png", 101, false, 20, 4040, 20, 40, 2},
      {"STRIP.png", 4, true, 40, 10, 10, 10, 2},
      {"PLAIN.png", 1, false, 8, 8, 8, 8, 1},  // only at scale 1: found after the others
  };
  for (const Case& c : cases) {
    const IBitmap b = LoadBitmapFromResources(c.file, c.frames, c.horizontal, 0);
    ASSERT_TRUE(b.IsValid()) << c.file;
    EXPECT_EQ(b.W(), c.w) << c.file;
    EXPECT_EQ(b.H(), c.h) << c.file;
    EXPECT_EQ(b.N(), c.frames) << c.file;
    EXPECT_EQ(b.FW(), c.fw) << c.file;
    EXPECT_EQ(b.FH(), c.fh) << c.file;
    EXPECT_EQ(b.GetScale(), c.scale) << c.file;
  }
  // A missing name and a resource that is not a PNG both come back as an invalid bitmap.
  EXPECT_FALSE(LoadBitmapFromResources("nothere.png", 2, false, 0).IsValid());
  EXPECT_FALSE(LoadBitmapFromResources("VERDANA.TTF", 1, false, 0).IsValid());  // not a PNG
}

TEST(Bitmaps, OneDecodePerProcessSharedByEditors) {
  RegisterTestResources();
  RecordingDelegate d1, d2;
  IGraphics g1(d1, 100, 100), g2(d2, 100, 100, 60, 2.f);
  const IBitmap a = g1.LoadBitmap("SW3.png", 3);
  // The count is taken after the first load. The next two loads, one from an editor at scale 2 and
  // one with a different spelling, must then reuse the cached bitmap without a second decode.
  const int decodes = BitmapDecodeCount();
  const IBitmap b = g2.LoadBitmap("sw3.PNG", 3);
  const IBitmap c = g1.LoadBitmap("SW3.png", 3, false, 0);
  EXPECT_EQ(a.GetAPIBitmap(), b.GetAPIBitmap());
  EXPECT_EQ(a.GetAPIBitmap(), c.GetAPIBitmap());
  EXPECT_EQ(BitmapDecodeCount(), decodes);
}

TEST(Bitmaps, ConcurrentLoadsDecodeOnce) {
  RegisterTestResources();
  // Emptying the cache first means the KNOB strip must be decoded during this test, and the test
  // expects that to happen exactly once across all threads.
  ClearBitmapCacheForTesting();
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<const APIBitmap*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread announces itself and spins until all eight have, so their first loads race for
      // the empty cache.
      ++ready;
      while (ready < kThreads) {
      }
      for (int i = 0; i < 50; ++i) {
        const IBitmap b = LoadBitmapFromResources("KNOB.png", 101, false, 0);
        if (i == 0) seen[t] = b.GetAPIBitmap();
        EXPECT_EQ(b.GetAPIBitmap(), seen[t]);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(BitmapDecodeCount(), 1);
  for (const APIBitmap* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Fonts, LoadFromResourcesOncePerFile) {
  RegisterTestResources();
  RecordingDelegate d;
  IGraphics g(d, 100, 100);
  EXPECT_TRUE(g.LoadFont("Verdana Normal", "verdana.ttf"));
  EXPECT_TRUE(g.LoadFont("Verdana Normal", "verdana.ttf"));  // again: same font
  // The face count is read after the repeated load, so only the alias load is checked for adding
  // no face.
  const int faces = FontFaceCount();
  EXPECT_TRUE(g.LoadFont("Verdana Alias", "VERDANA.TTF"));    // same file, new id: same face
  EXPECT_EQ(FontFaceCount(), faces);
  EXPECT_EQ(FindFontFace("Verdana Alias"), FindFontFace("Verdana Normal"));
  // A missing file and a PNG both fail, and a failed load leaves its id unregistered.
  EXPECT_FALSE(g.LoadFont("Nothing", "nothing.ttf"));
  EXPECT_FALSE(g.LoadFont("Not a font", "SW2@2x.png"));
  EXPECT_EQ(FindFontFace("Nothing"), nullptr);
}

TEST(Fonts, ConcurrentRegistrationIsSafe) {
  RegisterTestResources();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i) {
        // Every thread uses its own ids, and the threads alternate between two font files, so
        // registrations of the same file overlap across threads.
        const std::string id = "Concurrent " + std::to_string(t) + "-" + std::to_string(i);
        EXPECT_TRUE(RegisterFont(id.c_str(), (t % 2) ? "VERDANAB.TTF" : "Roboto-Regular.ttf"));
        EXPECT_NE(FindFontFace(id.c_str()), nullptr);
      }
    });
  for (auto& th : threads) th.join();
}

TEST(Fonts, MeasureTextFollowsTextSizeAndAlignment) {
  RegisterTestResources();
  RecordingDelegate d;
  IGraphics g(d, 100, 100);
  ASSERT_TRUE(g.LoadFont("Verdana Bold", "verdanab.ttf"));
  const IText style(13.f, COLOR_WHITE, "Verdana Bold", EAlign::Center, EVAlign::Middle);
  const IRECT box(10.f, 10.f, 110.f, 50.f);
  IRECT r4 = box, r6 = box;
  const float w4 = g.MeasureText(style, "0000", r4);
  const float w6 = g.MeasureText(style, "000000", r6);
  // Six equal-width digits measure 1.5 times four. The rectangle is rewritten to the text's
  // extent: its width equals the returned value, it is centred on the box, and its height lies
  // between 13 and 20 for 13-point text.
  EXPECT_GT(w4, 20.f);
  EXPECT_NEAR(w6 / w4, 1.5f, 0.01f);  // digits of one width
  EXPECT_NEAR(r6.W(), w6, 1e-3f);
  EXPECT_NEAR(r6.MW(), box.MW(), 1e-3f);
  EXPECT_NEAR(r6.MH(), box.MH(), 1e-3f);
  EXPECT_GT(r6.H(), 13.f);
  EXPECT_LT(r6.H(), 20.f);
  IText bigger = style;
  bigger.mSize = 26.f;
  IRECT rb = box;
  // Doubling the size from 13 to 26 doubles the width, within 0.05.
  EXPECT_NEAR(g.MeasureText(bigger, "0000", rb), 2.f * w4, 0.05f);
  // Top and bottom alignment place the line at the box's edges.
  IText top = style;
  top.mVAlign = EVAlign::Top;
  IRECT rt = box;
  g.MeasureText(top, "0", rt);
  EXPECT_FLOAT_EQ(rt.T, box.T);
  IText far = style;
  far.mAlign = EAlign::Far;
  far.mVAlign = EVAlign::Bottom;
  IRECT rf = box;
  g.MeasureText(far, "0", rf);
  EXPECT_FLOAT_EQ(rf.R, box.R);
  EXPECT_FLOAT_EQ(rf.B, box.B);
}

}  // namespace
}  // namespace gfxtest
