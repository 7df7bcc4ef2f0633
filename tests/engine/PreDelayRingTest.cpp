// The pre-delay lines share one ring and step through it row by row while their lengths
// and positions agree; a line whose length differs (a length change reaching the lines one
// by one) must still delay by its own length, and so must every line once the lengths
// agree again but the positions no longer do.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

TEST(PreDelayRing, EachLineKeepsItsOwnDelayWhenLengthsDiffer) {
  constexpr int kChannels = 6;
  EngineRig rig(2 * kChannels, 2 * kChannels);
  EngineSettings& s = rig.settings;
  s.preFilterActive = 0;
  s.mixMode = kMixModeOff;
  s.attack = 0.0;
  s.multiChannelOutput = 1;
  s.preDelayMode = kPreDelayShort;
  rig.UpdateTimes();
  s.channelCount = kChannels - 1;
  // Gains exactly 1 from the first sample: bypassed, instant attack, mute/solo factor at 1.
  for (int k = 0; k < kChannels; ++k) {
    s.channels[k].bypass = 1;
    SetEnvelopeValue(rig.engine.mMuteSoloSmoothers[k], 1.0);
  }

  // Plain lines stepped sample by sample with the same lengths.
  std::vector<DelayLine> ref(2 * kChannels);
  for (DelayLine& line : ref) {
    ASSERT_TRUE(AllocateDelayLine(line, rig.engine.mPreDelayL[0].mCapacity));
    SetDelayLength(line, PreDelaySamples(kPreDelayShort));
  }
  auto setLength = [&](int side, int k, int32_t samples) {
    SetDelayLength(side == 0 ? rig.engine.mPreDelayL[k] : rig.engine.mPreDelayR[k], samples);
    SetDelayLength(ref[2 * k + side], samples);
  };
  auto input = [](int c, int t) { return ((t * 7 + c * 13) % 101) / 101.0 - 0.5; };

  int t = 0;
  const int blocks[] = {512, 512, 333, 77, 512, 1, 640, 512, 256, 512, 1000};
  for (int b = 0; b < 40; ++b) {
    const int frames = blocks[b % 11];
    if (b == 10) setLength(0, 2, 100);  // one line shorter: the lines step one by one
    if (b == 20) setLength(1, 4, 700);
    if (b == 30) {  // the same lengths again, but the lines' positions now differ
      setLength(0, 2, PreDelaySamples(kPreDelayShort));
      setLength(1, 4, PreDelaySamples(kPreDelayShort));
    }
    rig.Run(frames, [&](int c, int j) { return input(c, t + j); });
    for (int j = 0; j < frames; ++j) {
      for (int c = 0; c < 2 * kChannels; ++c) {
        const double expected = ProcessDelayLine(ref[c], input(c, t + j));
        ASSERT_EQ(rig.out[c][j], expected) << "output " << c << " block " << b << " frame " << j;
      }
    }
    t += frames;
  }
  EXPECT_NE(rig.engine.mPreDelayL[2].mPos, rig.engine.mPreDelayL[0].mPos);  // the per-line path ran
}

}  // namespace
}  // namespace varnolt::test
