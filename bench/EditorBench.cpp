// The editor's drawing cost: a full redraw at scales 1 and 2, an idle tick in which the
// meters of 32 active channels move (the meter update and the repaint of what changed), and
// the tick after a host-side change that the editor shows (Reverse Mixing, Channel Count).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/EditorWindow.h"

#include <X11/Xlib.h>

namespace {

using namespace varnolt;

class BenchPlug : public Varnolt {
 public:
  BenchPlug() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

struct OpenEditor {
  explicit OpenEditor(float scale, int mode = kPluginModeExtMixer)
      : plug(std::make_unique<BenchPlug>()), g(std::make_unique<iplug::IGraphics>(*plug, 875, 580, 60, scale)) {
    plug->GetParam(kPluginMode)->Set(mode);
    plug->OnParamChange(kPluginMode, iplug::kHost, 0);
    plug->GetParam(kChannelCount)->Set(31);
    plug->OnParamChange(kChannelCount, iplug::kHost, 0);
    g->SetLayoutFunc([p = plug.get()](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
    plug->SetUI(g.get());
    g->AttachWindow(&window);
    g->PaintDirty();
  }
  ~OpenEditor() {
    plug->SetUI(nullptr);
    g->DetachWindow();
  }
  std::unique_ptr<BenchPlug> plug;
  iplug::OffscreenWindow window;
  std::unique_ptr<iplug::IGraphics> g;
};

void BM_FullRedraw(benchmark::State& state) {
  OpenEditor ed(float(state.range(0)) / 100.f);
  for (auto _ : state) {
    ed.g->SetAllControlsDirty();
    benchmark::DoNotOptimize(ed.g->PaintDirty());
  }
  state.counters["bitmaps_decoded"] = iplug::BitmapDecodeCount();
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// Speech-like levels: every channel's envelopes and gains move a little every tick.
void MoveLevels(Varnolt& p, int tick) {
  for (int k = 0; k < kNumChannels; ++k) {
    const double phase = 0.37 * tick + 0.9 * k;
    const double level = 0.02 + 0.3 * (0.5 + 0.5 * std::sin(phase));
    SetEnvelopeValue(p.mInputDetectors[k].mEnvelope, level);
    SetEnvelopeValue(p.mInputDetectors[k].mPeakHold, level * 1.4);
    SetEnvelopeValue(p.mOutputDetectors[k].mEnvelope, level * 0.7);
    SetEnvelopeValue(p.mOutputDetectors[k].mPeakHold, level);
    SetEnvelopeValue(p.mGainSmoothers[k], 0.5 + 0.5 * std::sin(phase * 0.5));
    p.mChannels[k].mInputPresent = 1;
  }
  SetEnvelopeValue(p.mMainDetectorL.mEnvelope, 0.3 + 0.1 * std::sin(0.2 * tick));
  SetEnvelopeValue(p.mMainDetectorR.mEnvelope, 0.3 + 0.1 * std::cos(0.2 * tick));
}

void BM_IdleTickMovingMeters(benchmark::State& state) {
  OpenEditor ed(float(state.range(0)) / 100.f);
  int tick = 0;
  double paintedPixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MoveLevels(*ed.plug, tick++);
    state.ResumeTiming();
    ed.plug->UpdateMeters();
    for (const iplug::IRECT& r : ed.g->PaintDirty()) paintedPixels += r.Area();
  }
  const double windowPixels = double(ed.g->WindowWidth()) * ed.g->WindowHeight();
  state.counters["painted_share"] = paintedPixels / (windowPixels * double(state.iterations()));
}
BENCHMARK(BM_IdleTickMovingMeters)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The meter update alone: 32 channels' values compared and set, no painting.
void BM_UpdateMetersOnly(benchmark::State& state) {
  OpenEditor ed(1.f);
  int tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MoveLevels(*ed.plug, tick++);
    state.ResumeTiming();
    ed.plug->UpdateMeters();
    state.PauseTiming();
    ed.g->PaintDirty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UpdateMetersOnly)->Unit(benchmark::kMicrosecond);

// The host changes a parameter from its own thread while the editor is open; the next idle
// tick (instance and editor, as the window's timer runs them) shows the change.
enum HostChange { kToggleReverse, kStepChannelCount, kStepGroup, kReloadSameState };

void HostSetsFromItsThread(Varnolt& p, int param, double value) {
  std::thread host([&] {
    p.GetParam(param)->Set(value);
    p.OnParamChange(param, iplug::kHost, 0);
    p.SendParameterValueFromDelegate(param, value, false);
  });
  host.join();
}

// The host loads the state it saved a moment ago (a project reload, an undo): nothing changes.
void HostReloadsItsState(Varnolt& p) {
  iplug::IByteChunk saved;
  p.SerializeState(saved);
  std::thread host([&] {  // as a format wrapper loads a state
    p.UnserializeState(saved, 0);
    p.OnRestoreState();
  });
  host.join();
}

void MakeHostChange(Varnolt& p, HostChange change, int tick) {
  switch (change) {
    case kToggleReverse: HostSetsFromItsThread(p, kReverseMixing, tick % 2 == 0 ? 1 : 0); break;
    case kStepChannelCount: HostSetsFromItsThread(p, kChannelCount, tick % 2 == 0 ? 2 : 31); break;
    case kStepGroup: HostSetsFromItsThread(p, kGroupNumber, tick % 4); break;
    case kReloadSameState: HostReloadsItsState(p); break;
  }
}

void BM_IdleTickAfterHostChange(benchmark::State& state) {
  OpenEditor ed(float(state.range(0)) / 100.f);
  ed.plug->OnUIOpen();
  const auto change = static_cast<HostChange>(state.range(1));
  int tick = 0;
  double paintedPixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MoveLevels(*ed.plug, tick);
    MakeHostChange(*ed.plug, change, tick);
    ++tick;
    ed.plug->mMeterUpdatePending = true;
    state.ResumeTiming();
    ed.plug->OnIdle();
    ed.g->OnTick();
    for (const iplug::IRECT& r : ed.window.mLastPresented) paintedPixels += r.Area();
    ed.window.mLastPresented.clear();
  }
  const double windowPixels = double(ed.g->WindowWidth()) * ed.g->WindowHeight();
  state.counters["painted_share"] = paintedPixels / (windowPixels * double(state.iterations()));
}
BENCHMARK(BM_IdleTickAfterHostChange)
    ->ArgNames({"scale", "change"})
    ->ArgsProduct({{100, 200}, {kToggleReverse, kStepChannelCount, kStepGroup, kReloadSameState}})
    ->Unit(benchmark::kMillisecond);

// The same ticks in a real window on the X server of DISPLAY (e.g. under xvfb-run): the tick
// also hands the repainted areas to the server, as it does in a host. Ticks come one period
// (20 ms) apart, as the host's timer runs them: the server draws a tick's areas meanwhile.
void BM_IdleTickAfterHostChangeOnScreen(benchmark::State& state) {
  // One connection for the whole run: the host's side of the window.
  static Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  const float scale = float(state.range(0)) / 100.f;
  const double guiScale = double(state.range(2)) / 100.0;
  BenchPlug plug;
  plug.GetParam(kPluginMode)->Set(kPluginModeExtMixer);
  plug.OnParamChange(kPluginMode, iplug::kHost, 0);
  plug.GetParam(kChannelCount)->Set(31);
  plug.OnParamChange(kChannelCount, iplug::kHost, 0);
  plug.GetParam(kGUIScale)->Set(guiScale);
  plug.OnParamChange(kGUIScale, iplug::kPresetRecall, 0);  // not automatable: as a state load sets it
  const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 875 * scale * guiScale,
                                            580 * scale * guiScale, 0, 0, 0);
  XMapWindow(d, parent);
  XSync(d, False);
  {
    iplug::EditorWindow editor(plug);
    editor.SetHostScale(scale);
    if (!editor.Open(parent)) {
      state.SkipWithError("the editor did not open");
    } else {
      for (int i = 0; i < 5; ++i) {
        plug.OnIdle();  // applies the GUI Scale
        editor.Tick();
      }
      int w = 0, h = 0;
      editor.GetSize(w, h);
      state.counters["window_px"] = double(w) * h;
      const auto change = static_cast<HostChange>(state.range(1));
      int tick = 0;
      auto nextTick = std::chrono::steady_clock::now();
      for (auto _ : state) {
        state.PauseTiming();
        MoveLevels(plug, tick);
        MakeHostChange(plug, change, tick);
        ++tick;
        plug.mMeterUpdatePending = true;
        std::this_thread::sleep_until(nextTick);
        state.ResumeTiming();
        nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        plug.OnIdle();
        editor.Tick();
      }
    }
  }
  XDestroyWindow(d, parent);
  XSync(d, False);
}
BENCHMARK(BM_IdleTickAfterHostChangeOnScreen)
    ->ArgNames({"scale", "change", "gui"})
    ->ArgsProduct({{100, 200}, {kToggleReverse, kStepChannelCount, kStepGroup, kReloadSameState}, {100}})
    // The largest window: host scale 2 times GUI Scale 2 (3500 x 2320).
    ->ArgsProduct({{200}, {kToggleReverse, kStepChannelCount, kStepGroup, kReloadSameState}, {200}})
    ->Unit(benchmark::kMillisecond);

// A second editor of the process decodes no bitmap again.
void BM_SecondEditorOpens(benchmark::State& state) {
  OpenEditor first(1.f);
  const int decodedBefore = iplug::BitmapDecodeCount();
  for (auto _ : state) {
    OpenEditor another(1.f);
    benchmark::DoNotOptimize(another.g->NControls());
  }
  state.counters["decodes_after_first"] = iplug::BitmapDecodeCount() - decodedBefore;
  state.counters["bitmaps_held"] = iplug::BitmapCacheSize();
}
BENCHMARK(BM_SecondEditorOpens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
