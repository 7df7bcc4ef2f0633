// The editor's graphics layer on the off-screen window, with an editor of the plug-in's size:
// a background, 18 knobs of 101 frames, 32 channel strips of 12 controls (meters, switches,
// knobs), like the real editor's 576 controls.
//   full redraw at draw scale 1.0 and 2.0;
//   an idle tick in which the 64 meters of the 32 shown channels move (only they repaint).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/Resources.h"

namespace {

using namespace iplug;

class NullDelegate : public IEditorDelegate {
 public:
  IParam* GetParamForUI(int) override { return nullptr; }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int, double) override {}
  void SendCommandFromUI(int) override {}
};

// A bitmap control as the plug-in's own: the frame for its value.
class FrameControl : public IControl, public IBitmapBase {
 public:
  FrameControl(float x, float y, const IBitmap& b) : IControl(FrameRectAt(x, y, b)), IBitmapBase(b) {
    AttachIControl(this);
  }
  void Draw(IGraphics& g) override { DrawBitmapFrameForValue(g); }
};

std::vector<std::vector<unsigned char>> gFiles;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Frames stacked, drawn at double resolution with gradients and arcs like real artwork.
const std::vector<unsigned char>& MakeBitmap(int frames, int fw, int fh) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fw * 2, fh * 2 * frames);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 2, 2);
  for (int i = 0; i < frames; ++i) {
    const double t = frames > 1 ? double(i) / (frames - 1) : 0.0;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, fh * i, 0, fh * (i + 1));
    cairo_pattern_add_color_stop_rgb(p, 0, 0.12, 0.13, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.2 + 0.5 * t, 0.22, 0.25);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, fh * i, fw, fh);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.3 + 0.6 * t, 0.8, 0.4);
    cairo_arc(cr, fw / 2.0, fh * i + fh / 2.0, std::min(fw, fh) / 3.0, 0, 2 * M_PI * (0.1 + 0.9 * t));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  gFiles.emplace_back();
  cairo_surface_write_to_png_stream(s, Append, &gFiles.back());
  cairo_surface_destroy(s);
  return gFiles.back();
}

void RegisterBenchResources() {
  static bool done = false;
  if (done) return;
  done = true;
  gFiles.reserve(8);
  static std::vector<ResourceData> table;
  table.push_back({"BENCH_BG@2X.PNG", nullptr, 0});
  table.push_back({"BENCH_KNOB@2X.PNG", nullptr, 0});
  table.push_back({"BENCH_METER@2X.PNG", nullptr, 0});
  table.push_back({"BENCH_SWITCH@2X.PNG", nullptr, 0});
  const std::vector<unsigned char>* files[] = {&MakeBitmap(1, 875, 580), &MakeBitmap(101, 42, 42),
                                                &MakeBitmap(61, 9, 150), &MakeBitmap(2, 26, 26)};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].data = files[i]->data();
    table[i].size = files[i]->size();
  }
  RegisterResources(table.data(), table.size());
}

struct Editor {
  NullDelegate dlg;
  IGraphics g{dlg, 875, 580, 60, 1.f};
  OffscreenWindow window;
  std::vector<IControl*> meters;

  explicit Editor(float scale) {
    RegisterBenchResources();
    g.Resize(875, 580, scale);
    g.AttachWindow(&window);
    const IBitmap bg = g.LoadBitmap("bench_bg.png", 1), knob = g.LoadBitmap("bench_knob.png", 101),
                  meter = g.LoadBitmap("bench_meter.png", 61), sw = g.LoadBitmap("bench_switch.png", 2);
    g.AttachControl(new FrameControl(0, 0, bg));
    for (int i = 0; i < 18; ++i) g.AttachControl(new FrameControl(20.f + i * 46.f, 61.f, knob))->SetValue(0.5);
    // 32 strips: 8 shown (one group), the other 24 hidden, as the editor shows one group.
    for (int ch = 0; ch < 32; ++ch) {
      const float x = 67.f + (ch % 8) * 88.f;
      std::vector<IControl*> strip;
      strip.push_back(g.AttachControl(new FrameControl(x, 360.f, knob)));
      strip.push_back(g.AttachControl(new FrameControl(x + 44.f, 360.f, knob)));
      strip.push_back(g.AttachControl(new FrameControl(x, 410.f, knob)));
      for (int s = 0; s < 5; ++s) strip.push_back(g.AttachControl(new FrameControl(x + s * 16.f, 460.f, sw)));
      for (int m = 0; m < 4; ++m) {
        IControl* c = g.AttachControl(new FrameControl(x + 44.f + m * 10.f, 160.f, meter));
        strip.push_back(c);
        if (m == 0 || m == 2) meters.push_back(c);  // the moving levels; peaks move rarely
      }
      if (ch >= 8)
        for (IControl* c : strip) c->Hide(true);
    }
    g.OnTick();
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  for (auto _ : state) {
    e.g.SetAllControlsDirty();
    benchmark::DoNotOptimize(e.g.PaintDirty());
  }
  state.counters["controls"] = e.g.NControls();
}
BENCHMARK(BM_FullRedraw)->Arg(50)->Arg(75)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// All 32 channels' meters move each tick; only the shown group's 16 are drawn.
void BM_IdleTickMovingMeters(benchmark::State& state) {
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  int tick = 0;
  for (auto _ : state) {
    ++tick;
    for (size_t i = 0; i < e.meters.size(); ++i) {
      e.meters[i]->SetValue(0.5 + 0.4 * std::sin(0.3 * tick + static_cast<double>(i)));
      e.meters[i]->SetDirty(false);
    }
    e.g.OnTick();
  }
  state.counters["painted_rects"] = static_cast<double>(e.window.mLastPresented.size());
}
BENCHMARK(BM_IdleTickMovingMeters)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_IdleTickNothingChanged(benchmark::State& state) {
  Editor e(1.f);
  for (auto _ : state) e.g.OnTick();
}
BENCHMARK(BM_IdleTickNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
