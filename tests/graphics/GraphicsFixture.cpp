/*
 * Builds the shared test setup: a recording delegate with four parameters, bitmaps drawn with
 * cairo and encoded as PNG in memory, font files read from disk, and a fixture that drives one
 * IGraphics on an off-screen window. Resources are made and registered once per process, and their
 * bytes stay in a static store because the registry points into it. SetUp registers the resources
 * before it constructs the graphics. TearDown destroys the graphics before the fixture's other
 * members go.
 */
#include "GraphicsFixture.h"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>

#include "platform/graphics/Resources.h"
#include "platform/graphics/URLLauncher.h"

namespace gfxtest {

RecordingDelegate::RecordingDelegate() {
  for (int i = 0; i < kNumTestParams; ++i) params.push_back(std::make_unique<IParam>());
  params[kParamSwitch]->InitEnum("Switch", 0, 2);
  // Index 1 of three is the default, shown as "Mid".
  params[kParamChoice]->InitEnum("Choice", 1, 3);
  params[kParamChoice]->SetDisplayText(0, "Low");
  params[kParamChoice]->SetDisplayText(1, "Mid");
  params[kParamChoice]->SetDisplayText(2, "High");
  // Starts at -20 dB within -60 .. 0 in steps of 0.1. Only the bottom value gets the "-INF" label.
  params[kParamLevel]->InitDouble("Level", -20.0, -60.0, 0.0, 0.1, "dB");
  params[kParamLevel]->SetDisplayText(-60.0, "-INF");
  params[kParamPercent]->InitDouble("Percent", 50.0, 0.0, 100.0, 1.0, "%");
}

// Red is twice the frame number in the top byte, with green 0x80 and blue 0x40 fixed, so frame 2
// gives 0x048040. Frames above 127 would spill red out of its byte; KNOB's 101 frames stay below
// that.
unsigned FrameColor(int frame) { return (static_cast<unsigned>(2 * frame) << 16) | 0x8040; }

namespace {

// Encoded files live for the process, as the resources of a plug-in file do.
std::vector<std::vector<unsigned char>>& Storage() {
  static std::vector<std::vector<unsigned char>> s;
  return s;
}

// Cairo's PNG stream callback: it appends each chunk to the vector passed as closure and never
// reports an error.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// frames of fw x fh unscaled pixels, drawn at `scale` pixels per unscaled pixel.
const std::vector<unsigned char>& MakePng(int frames, int fw, int fh, bool horizontal, int scale, bool flat = false) {
  // Horizontal strips put the frames side by side; the others stack them downwards. For example,
  // KNOB has 101 frames of 20 x 40 at scale 2, which gives a 40 x 8080 surface.
  const int w = (horizontal ? fw * frames : fw) * scale, h = (horizontal ? fh : fh * frames) * scale;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Frames are 1-based so that frame i gets FrameColor(i). With flat set, every frame gets
  // kBackgroundColor instead.
  for (int i = 1; i <= frames; ++i) {
    const unsigned c = flat ? kBackgroundColor : FrameColor(i);
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
    const int x = horizontal ? (i - 1) * fw * scale : 0, y = horizontal ? 0 : (i - 1) * fh * scale;
    cairo_rectangle(cr, x, y, fw * scale, fh * scale);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // The entry is appended before encoding and filled in place, so the returned reference points
  // into the long-lived store.
  Storage().emplace_back();
  cairo_surface_write_to_png_stream(s, Append, &Storage().back());
  cairo_surface_destroy(s);
  return Storage().back();
}

// An unreadable path leaves an empty entry, which is registered with size zero and raises no
// error.
const std::vector<unsigned char>& ReadFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  Storage().emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return Storage().back();
}

}  // namespace

void RegisterTestResources() {
  static std::once_flag once;
  // Every SetUp calls this, and so do tests without the fixture, but registration happens only
  // once.
  std::call_once(once, [] {
    Storage().reserve(32);  // entries are referenced by the registry: no reallocation
    // Static so that the array handed to RegisterResources outlives this lambda.
    static std::vector<ResourceData> table;
    auto add = [](const char* name, const std::vector<unsigned char>& bytes) {
      table.push_back({name, bytes.data(), bytes.size()});
    };
    add("SW2@2X.PNG", MakePng(2, 20, 10, false, 2));
    add("SW3@2X.PNG", MakePng(3, 20, 10, false, 2));
    add("KNOB@2X.PNG", MakePng(101, 20, 40, false, 2));
    add("STRIP@2X.PNG", MakePng(4, 10, 10, true, 2));
    add("BG@2X.PNG", MakePng(1, 200, 150, false, 2, true));
    add("PLAIN.PNG", MakePng(1, 8, 8, false, 1));
    add("ROBOTO-REGULAR.TTF", ReadFile("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"));
    add("VERDANA.TTF", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    add("VERDANAB.TTF", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    RegisterResources(table.data(), table.size());
  });
}

void GraphicsFixture::SetUp() {
  RegisterTestResources();
  g = std::make_unique<IGraphics>(dlg, 200, 150, 60, 1.f);
  // Each idle callback increments idleCalls, which tests can read.
  g->SetIdleFunc([this] { ++idleCalls; });
  g->AttachWindow(&window);
  g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g->LoadFont("Verdana Bold", "verdanab.ttf");
}

void GraphicsFixture::TearDown() {
  // The graphics is destroyed here while window and dlg still exist. Otherwise members die in
  // reverse order, and window would go before g. Clearing the global URL launcher keeps one
  // installed by a test from reaching the next test.
  g.reset();
  SetURLLauncher(nullptr);
}

void GraphicsFixture::Click(float x, float y, const IMouseMod& mod) {
  g->OnMouseDown(x, y, mod);
  g->OnMouseUp(x, y, mod);
}

void GraphicsFixture::DoubleClick(float x, float y, const IMouseMod& mod) {
  Click(x, y, mod);
  // The double-click event stands in for the second press, so the sequence is press, release,
  // double-click, release.
  g->OnMouseDblClick(x, y, mod);
  g->OnMouseUp(x, y, mod);
}

void GraphicsFixture::Drag(float x, float y, float dx, float dy, int steps, const IMouseMod& mod) {
  g->OnMouseDown(x, y, mod);
  // Each step moves by dx/steps and reports that as the delta. For example, dx 20 in 4 steps drags
  // to x+5, x+10, x+15 and x+20. With steps 0, only the press and the release at the end point are
  // sent.
  for (int i = 1; i <= steps; ++i)
    g->OnMouseDrag(x + dx * i / steps, y + dy * i / steps, dx / steps, dy / steps, mod);
  g->OnMouseUp(x + dx, y + dy, mod);
}

void GraphicsFixture::Ticks(int n) {
  for (int i = 0; i < n; ++i) g->OnTick();
}

void GraphicsFixture::Type(const std::string& text) {
  for (char c : text) {
    const char s[2] = {c, 0};
    // One key press per byte, sent at (0, 0). A space goes as the Space key, and any other byte as
    // a one-byte character.
    g->OnKeyDown(0.f, 0.f, c == ' ' ? IKeyPress(EVKey::Space, " ") : IKeyPress::Char(s));
  }
}

void GraphicsFixture::Key(EVKey key) { g->OnKeyDown(0.f, 0.f, IKeyPress(key)); }

unsigned GraphicsFixture::Pixel(float x, float y) const {
  const float s = g->GetTotalScale();
  // Unscaled coordinates are multiplied by the total scale and floored to a back-buffer pixel, and
  // the alpha byte is masked off. At scale 1.5, (110, 105) reads pixel (165, 157).
  return ReadBackBufferPixel(*g, static_cast<int>(std::floor(x * s)), static_cast<int>(std::floor(y * s))) & 0xFFFFFF;
}

std::string GraphicsFixture::SavePNG(const char* name) const {
  // The directory is made on demand. The result of mkdir is ignored, including when the directory
  // already exists; only SaveAsPNG's result is checked.
  mkdir(VARNOLT_TEST_PNG_DIR, 0755);
  const std::string path = std::string(VARNOLT_TEST_PNG_DIR) + "/" + name;
  EXPECT_TRUE(g->SaveAsPNG(path.c_str()));
  return path;
}

}  // namespace gfxtest
