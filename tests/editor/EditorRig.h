#pragma once
// An instance with its editor on an off-screen window, opened and ticked the way a host's
// window does it, and a bare editor for single controls with bitmaps whose frames tell
// themselves apart by colour.
#include <cairo.h>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Varnolt.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/Resources.h"
#include "tests/editor/EditorTestPlug.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/RecordingHostLink.h"

namespace varnolt::test {

// The host's side of one instance: open and close its editor, run the 20 ms ticks.
struct EditorRig {
  explicit EditorRig(const char* hostName = nullptr) : plug(std::make_unique<EditorTestPlug>()) {
    plug->SetHostLink(&link);
    if (hostName) plug->SetHost(hostName, 0);
  }
  ~EditorRig() { Close(); }

  void Open() {
    Close();
    ui = plug->mMakeGraphicsFunc();
    plug->SetUI(ui);
    ui->SetLayoutFunc(plug->mLayoutFunc);
    ui->AttachWindow(&window);
    plug->OnUIOpen();
  }
  void Close() {
    if (!ui) return;
    plug->OnUIClose();
    ui->DetachWindow();
    plug->SetUI(nullptr);
    delete ui;
    ui = nullptr;
  }
  // One idle tick of the instance, then (with the editor open) one tick of the editor.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      plug->OnIdle();
      if (ui) ui->OnTick();
    }
  }
  void Click(float x, float y, const iplug::IMouseMod& mod = iplug::IMouseMod(true)) {
    ui->OnMouseDown(x, y, mod);
    ui->OnMouseUp(x, y, mod);
  }
  // The host sets a parameter: value, then the change dispatch.
  void HostSets(int param, double value, iplug::EParamSource source = iplug::kHost) {
    test::HostSets(*plug, param, value, source);
  }
  void Command(int cmd) { plug->OnParamChange(cmd, iplug::kUI, -1); }

  RecordingHostLink link;
  std::unique_ptr<EditorTestPlug> plug;
  iplug::OffscreenWindow window;
  iplug::IGraphics* ui = nullptr;
};

// Registers a bitmap resource of n frames stacked (fw x fh unscaled each), stored at double
// resolution like the editor's own; frame i (1-based) is filled with red = i, green = 200, blue = 40.
inline void RegisterFrameStrip(const char* fileName, int n, int fw, int fh) {
  static std::deque<std::vector<unsigned char>> pngs;
  static std::deque<std::string> names;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fw * 2, fh * 2 * n);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < n; ++i) {
    cairo_set_source_rgb(cr, (i + 1) / 255.0, 200 / 255.0, 40 / 255.0);
    cairo_rectangle(cr, 0, i * fh * 2, fw * 2, fh * 2);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::vector<unsigned char>& png = pngs.emplace_back();
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  const std::string& name = names.emplace_back(iplug::ResourceNameForScale(fileName, 2));
  static std::deque<iplug::ResourceData> table;
  table.push_back({name.c_str(), png.data(), png.size()});
  iplug::RegisterResources(&table.back(), 1);
}

// Registers DejaVu Sans Bold under a test resource name and loads it as fontId.
inline void LoadTestFont(iplug::IGraphics& g, const char* fontId) {
  static std::vector<unsigned char> ttf = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }();
  static const iplug::ResourceData entry{"TESTFONT.TTF", ttf.data(), ttf.size()};
  iplug::RegisterResources(&entry, 1);
  g.LoadFont(fontId, "TestFont.ttf");
}

// A plug-in with an editor that holds only the controls a test attaches (no layout).
struct BareEditor {
  BareEditor() : plug(std::make_unique<EditorTestPlug>()), g(std::make_unique<iplug::IGraphics>(*plug, 875, 580)) {
    plug->SetHostLink(&link);
    plug->SetUI(g.get());
    g->AttachWindow(&window);
    g->EnableMouseOver(true);
    // The editor's dialogs draw with a loaded font, as in a laid-out editor.
    LoadTestFont(*g, "Roboto-Regular");
  }
  ~BareEditor() {
    g->DetachWindow();
    plug->SetUI(nullptr);
  }
  void Click(float x, float y, const iplug::IMouseMod& mod = iplug::IMouseMod(true)) {
    g->OnMouseDown(x, y, mod);
    g->OnMouseUp(x, y, mod);
  }
  template <typename T>
  T* Attach(T* control, int tag = iplug::kNoTag) {
    g->AttachControl(control, tag);
    return control;
  }
  // The frame a strip bitmap shows at an unscaled point, from its red channel (0: none of its frames).
  int FrameAt(float x, float y) {
    g->OnTick();
    const unsigned argb = iplug::ReadBackBufferPixel(*g, static_cast<int>(x * g->GetTotalScale()),
                                                     static_cast<int>(y * g->GetTotalScale()));
    if (((argb >> 8) & 0xFF) != 200) return 0;
    return static_cast<int>((argb >> 16) & 0xFF);
  }

  RecordingHostLink link;
  std::unique_ptr<EditorTestPlug> plug;
  iplug::OffscreenWindow window;
  std::unique_ptr<iplug::IGraphics> g;
};

}  // namespace varnolt::test
