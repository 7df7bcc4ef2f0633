#pragma once
// An instance with its editor open on an off-screen window, laid out as a host opens it.
#include <memory>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "tests/editor/EditorTestPlug.h"
#include "tests/support/PluginFixture.h"

namespace varnolt::test {

struct LaidOutEditor {
  explicit LaidOutEditor(float scale = 1.f, int width = 875, int height = 580)
      : plug(std::make_unique<EditorTestPlug>()),
        g(std::make_unique<iplug::IGraphics>(*plug, width, height, 60, scale)) {
    g->SetLayoutFunc([p = plug.get()](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
    plug->SetUI(g.get());
    g->AttachWindow(&window);
  }
  ~LaidOutEditor() {
    plug->SetUI(nullptr);
    g->DetachWindow();
  }
  iplug::IControl* At(int idx) const { return g->GetControl(idx); }
  // The host (or the editor) sets a parameter: value, then the change dispatch.
  void HostSets(int param, double value, iplug::EParamSource source = iplug::kHost) {
    test::HostSets(*plug, param, value, source);
  }

  std::unique_ptr<EditorTestPlug> plug;
  iplug::OffscreenWindow window;
  std::unique_ptr<iplug::IGraphics> g;
};

}  // namespace varnolt::test
