// A window at four times the size (host scale 2, GUI Scale 2) draws its bitmaps from frames
// filtered once at that size: the picture must be pixel for pixel the one that filtering each
// frame at every draw gives, for every frame shown (knobs, meters, switches at other values).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>

#include "editor/LayoutTable.h"
#include "platform/graphics/UpscaledBitmap.h"
#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

struct Picture {
  int w = 0, h = 0, stride = 0;
  std::vector<unsigned char> bytes;
};

Picture DrawAtFourTimes(bool upscaledCopies) {
  iplug::UpscaledBitmap::SetEnabled(upscaledCopies);
  LaidOutEditor ed(2.f);
  ed.g->SetScreenScale(2.f);
  ed.HostSets(kPluginMode, kPluginModeIntMixer);
  ed.HostSets(kChannelCount, 5);
  // Frames other than the first: knobs and switches off their defaults, meters with levels.
  ed.HostSets(kNoiseGate_db, -40);
  ed.HostSets(kAttack_pct, 1.3);
  ed.HostSets(ChannelParam(1, kChPan), 40);
  ed.HostSets(ChannelParam(2, kChMute), 1);
  for (int k = 0; k < 4; ++k) {
    const int* ctrls = ed.plug->mChannels[k].mChannelCtrls;
    for (int slot : {kChCtrlInMeter, kChCtrlOutPeak, kChCtrlPrioLed})
      if (iplug::IControl* c = ed.At(ctrls[slot])) c->SetValue(0.2 + 0.15 * k + 0.01 * slot);
  }
  ed.plug->OnIdle();
  ed.g->SetAllControlsDirty();
  ed.g->PaintDirty();
  cairo_surface_t* s = ed.g->GetBackBuffer();
  cairo_surface_flush(s);
  Picture p;
  p.w = cairo_image_surface_get_width(s);
  p.h = cairo_image_surface_get_height(s);
  p.stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  p.bytes.assign(data, data + size_t(p.stride) * size_t(p.h));
  iplug::UpscaledBitmap::SetEnabled(true);
  return p;
}

TEST(UpscaledDraw, FramesFilteredOnceDrawExactlyAsFilteredAtEveryDraw) {
  const Picture filtered = DrawAtFourTimes(false);
  const Picture copied = DrawAtFourTimes(true);
  ASSERT_EQ(filtered.w, 3500);
  ASSERT_EQ(filtered.h, 2320);
  ASSERT_EQ(copied.w, filtered.w);
  ASSERT_EQ(copied.h, filtered.h);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < filtered.h; ++y)
    for (int x = 0; x < filtered.w; ++x) {
      const size_t at = size_t(y) * size_t(filtered.stride) + size_t(x) * 4;
      if (std::memcmp(&filtered.bytes[at], &copied.bytes[at], 3) != 0) {
        if (differing++ == 0) firstX = x, firstY = y;
      }
    }
  EXPECT_EQ(differing, 0) << "first differing pixel at " << firstX << "," << firstY;
}

}  // namespace
}  // namespace varnolt::test
