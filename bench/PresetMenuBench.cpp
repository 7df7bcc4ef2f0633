// Opening the preset menu with a full data folder: 3,000 or 10,000 user presets and four files of
// about 1 MB. The user list is rebuilt at every opening, on the host's GUI thread. A pair in one
// run: the menu as the click opens it, and the menu with the user list open and drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "editor/LayoutTable.h"
#include "editor/controls/IBPresetMenuKd.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/PopupMenuControl.h"
#include "ResidentMemory.h"

namespace {

using namespace varnolt;

constexpr int kLargeFiles = 4;

class BenchPlug : public Varnolt {
 public:
  BenchPlug() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

using varnolt::bench::ResidentKb;

// A data folder of its own under /tmp per preset count, filled once for the whole run.
struct DataFolder {
  explicit DataFolder(int presets) {
    char tmpl[] = "/tmp/varnolt-bench-XXXXXX";
    home = mkdtemp(tmpl);
    Use();
    BenchPlug source;
    const std::string folder = source.DataPath();
    for (int i = 0; i < presets; ++i) {
      source.GetParam(kNoiseGate_db)->Set(-60.0 + i % 50);
      char name[32];
      std::snprintf(name, sizeof name, "Preset %05d", i);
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
  // Instances made from now on keep their data here.
  void Use() const { setenv("XDG_DATA_HOME", home.c_str(), 1); }
  std::string home;
};

const DataFolder& FolderOf(int presets) {
  static std::map<int, std::unique_ptr<DataFolder>> folders;
  auto& f = folders[presets];
  if (!f) f = std::make_unique<DataFolder>(presets);
  f->Use();
  return *f;
}

int EntryOf(const iplug::IPopupMenu& menu, const char* text) {
  for (int i = 0; i < menu.NItems(); ++i)
    if (menu.GetItem(i)->GetText() == text) return i;
  return -1;
}

// state.range(0): user presets; withList: the user list is opened and drawn too.
void OpenPresetMenu(benchmark::State& state, bool withList) {
  FolderOf(static_cast<int>(state.range(0)));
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
  iplug::IPopupMenuControl* popup = g->GetPopupMenuControl();
  const auto* presetMenu = dynamic_cast<IBPresetMenuKd*>(g->GetControlWithTag(kCtrlTagPresetMenu));
  const long residentBefore = ResidentKb();
  int levels = 0;
  for (auto _ : state) {
    g->OnMouseDown(x, y, iplug::IMouseMod(true));
    g->OnMouseUp(x, y, iplug::IMouseMod(true));
    if (withList) {
      const iplug::IRECT r = popup->GetItemRect(0, EntryOf(presetMenu->GetMenu(), "User"));
      g->OnMouseOver(r.MW(), r.MH(), iplug::IMouseMod());
      g->OnTick();
    }
    levels = popup->NOpenLevels();
    state.PauseTiming();
    popup->Dismiss();
    g->OnTick();
    state.ResumeTiming();
  }
  state.counters["user_presets"] = double(plug->mPresetStore.mUserPresets.size());
  state.counters["open_panels"] = levels;  // 2 when the user list opened
  state.counters["resident_growth_MB"] = double(ResidentKb() - residentBefore) / 1024.0;
  plug->OnUIClose();
  plug->SetUI(nullptr);
  g->DetachWindow();
}

void BM_OpenPresetMenu(benchmark::State& state) { OpenPresetMenu(state, false); }
void BM_OpenUserList(benchmark::State& state) { OpenPresetMenu(state, true); }
BENCHMARK(BM_OpenPresetMenu)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(3000)->Arg(10000);
BENCHMARK(BM_OpenUserList)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(3000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
