#pragma once
// A graphics on the off-screen window with a recording plug-in stand-in, and small resources
// made here: bitmaps whose frames have known colours, and the fonts of the system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"

namespace gfxtest {

using namespace iplug;

// Records what the controls send.
class RecordingDelegate : public IEditorDelegate {
 public:
  RecordingDelegate();
  IParam* GetParamForUI(int idx) override {
    return idx >= 0 && idx < static_cast<int>(params.size()) ? params[idx].get() : nullptr;
  }
  void BeginInformHostOfParamChangeFromUI(int idx) override { events.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChangeFromUI(int idx) override { events.push_back("end " + std::to_string(idx)); }
  void SendParameterValueFromUI(int idx, double v) override {
    events.push_back("value " + std::to_string(idx));
    sent.push_back({idx, v});
    params[idx]->SetNormalized(v);
  }
  void SendCommandFromUI(int id) override { commands.push_back(id); }

  struct Sent {
    int param;
    double value;
  };
  std::vector<std::unique_ptr<IParam>> params;
  std::vector<Sent> sent;
  std::vector<int> commands;
  std::vector<std::string> events;
};

// Parameters of the stand-in: 0 a switch (enum of 2), 1 an enum of 3 ("Low", "Mid", "High"),
// 2 a level -60 .. 0 dB step 0.1 with "-INF" at the bottom, 3 a percentage 0 .. 100 step 1.
enum { kParamSwitch = 0, kParamChoice = 1, kParamLevel = 2, kParamPercent = 3, kNumTestParams };

// Colour (xRGB) of frame i (1-based) of the test bitmaps: red = 2 * i, green and blue fixed.
unsigned FrameColor(int frame);
constexpr unsigned kBackgroundColor = 0x203040;

// Registers the test bitmaps ("SW2.png" 2 frames 20 x 10, "SW3.png" 3 frames 20 x 10,
// "KNOB.png" 101 frames 20 x 40, "STRIP.png" 4 frames side by side 10 x 10 each, "BG.png"
// 200 x 150 one frame; all at double resolution; "PLAIN.png" only at scale 1, 8 x 8) and the
// fonts "ROBOTO-REGULAR.TTF", "VERDANA.TTF", "VERDANAB.TTF" from the system's font files.
void RegisterTestResources();

class GraphicsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Mouse gestures in unscaled coordinates.
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void DoubleClick(float x, float y, const IMouseMod& mod = IMouseMod(true));
  // Press at (x, y), move by (dx, dy) in `steps` equal drags, release.
  void Drag(float x, float y, float dx, float dy, int steps = 4, const IMouseMod& mod = IMouseMod(true));
  void Ticks(int n);
  void Type(const std::string& text);
  void Key(EVKey key);
  unsigned Pixel(float x, float y) const;  // xRGB at an unscaled point
  std::string SavePNG(const char* name) const;

  RecordingDelegate dlg;
  std::unique_ptr<IGraphics> g;
  OffscreenWindow window;
  int idleCalls = 0;
};

}  // namespace gfxtest
