// Opening the preset menu with a full data folder: 3,000 user presets and four files of about
// 1 MB. The user list is rebuilt at every opening, on the host's GUI thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "editor/LayoutTable.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/PopupMenuControl.h"
#include "ResidentMemory.h"

namespace {

using namespace varnolt;

constexpr int kUserPresets = 3000;
constexpr int kLargeFiles = 4;

class BenchPlug : public Varnolt {
 public:
  BenchPlug() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

using varnolt::bench::ResidentKb;

// A data folder of its own under /tmp, filled once for the whole run.
struct DataFolder {
  DataFolder() {
    char tmpl[] = "/tmp/varnolt-bench-XXXXXX";
    home = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    BenchPlug source;
    const std::string folder = source.DataPath();
    for (int i = 0; i < kUserPresets; ++i) {
      source.GetParam(kNoiseGate_db)->Set(-60.0 + i % 50);
      char name[32];
      std::snprintf(name, sizeof name, "Preset %04d", i);
      source.SavePresetXML(source, folder + "/" + name + ".kds", name, false, false, nullptr);
    }
    // Presets grown to about 1 MB by blank lines inside the parameter list.
    std::string text;
    {
      const std::string probe = folder + "/probe.kds";
      source.SavePresetXML(source, probe, "Large", false, false, nullptr);
      std::ifstream in(probe, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
      std::filesystem::remove(probe);
    }
    text.insert(text.find("<Param "), std::string(1000000, ' '));
    for (int i = 0; i < kLargeFiles; ++i) std::ofstream(folder + "/large " + std::to_string(i) + ".kds") << text;
  }
  ~DataFolder() { std::filesystem::remove_all(home); }
  std::string home;
};

void BM_OpenPresetMenu(benchmark::State& state) {
  static DataFolder folder;
  auto plug = std::make_unique<BenchPlug>();
  iplug::OffscreenWindow window;
  auto g = std::make_unique<iplug::IGraphics>(*plug, 875, 580, 60, 1.f);
  g->SetLayoutFunc([p = plug.get()](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
  plug->SetUI(g.get());
  g->AttachWindow(&window);
  plug->OnUIOpen();
  g->PaintDirty();
  using layout::kPresetTextRect;
  const float x = (kPresetTextRect.l + kPresetTextRect.r) / 2.f, y = (kPresetTextRect.t + kPresetTextRect.b) / 2.f;
  const long residentBefore = ResidentKb();
  for (auto _ : state) {
    g->OnMouseDown(x, y, iplug::IMouseMod(true));
    g->OnMouseUp(x, y, iplug::IMouseMod(true));
    state.PauseTiming();
    g->GetPopupMenuControl()->Dismiss();
    g->OnTick();
    state.ResumeTiming();
  }
  state.counters["user_presets"] = double(plug->mPresetStore.mUserPresets.size());
  state.counters["resident_growth_MB"] = double(ResidentKb() - residentBefore) / 1024.0;
  plug->OnUIClose();
  plug->SetUI(nullptr);
  g->DetachWindow();
}
BENCHMARK(BM_OpenPresetMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
