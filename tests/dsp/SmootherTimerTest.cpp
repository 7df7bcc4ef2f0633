/*
 * Tests the one-pole smoother and the sample timer. The smoother has separate coefficients for
 * rising and falling input and keeps a peak value set by ResetSmoother. With TimeCoefficient it
 * closes 20 dB of the distance to its target per time constant. The timer derives a 50 ms period
 * in whole samples from the sample rate. Each advance adds a block of samples and reports whether
 * a period elapsed, carrying the remainder into the next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/dsp/OnePoleSmoother.h"
#include "engine/dsp/SampleTimer.h"

namespace varnolt {
namespace {

TEST(OnePoleSmootherTest, RiseAndFallCoefficients) {
  OnePoleSmoother s;
  ResetSmoother(s, 1.0);
  // The first coefficient acts on rising input and the second on falling: from 1 towards 0 gives 0
  // + 0.25 × (1 - 0) = 0.25, then towards 1 gives 1 + 0.5 × (0.25 - 1) = 0.625.
  SetSmootherCoefs(s, 0.5, 0.25);
  EXPECT_EQ(ProcessSmoother(s, 0.0), 0.25);   // falling
  EXPECT_EQ(ProcessSmoother(s, 1.0), 0.625);  // rising
  EXPECT_EQ(ProcessSmoother(s, 0.625), 0.625);
  // The peak stays at the reset value while the output falls below it.
  EXPECT_EQ(s.mPeak, 1.0);
  ResetSmoother(s, 0.0);
  EXPECT_EQ(s.mPeak, 0.0);
  EXPECT_EQ(SmootherValue(s), 0.0);
}

TEST(OnePoleSmootherTest, OneMillisecondGlide) {
  // Unity after a reset, then to the received gain within a few milliseconds.
  const double rate = 48000.0;
  OnePoleSmoother s;
  ResetSmoother(s, 1.0);
  // c is chosen so that c^(rate × t) = 0.1. After 48 samples at 48 kHz the distance of 0.5 has
  // shrunk to 0.05; after 240 samples it is 0.5 × 0.1^5 = 0.5e-5.
  const double c = TimeCoefficient(rate, 0.001);
  SetSmootherCoefs(s, c, c);
  double v = 0.0;
  for (int i = 0; i < 48; ++i) v = ProcessSmoother(s, 0.5);
  EXPECT_NEAR(v - 0.5, 0.05, 1e-12);  // 20 dB closer after 1 ms
  for (int i = 0; i < 48 * 4; ++i) v = ProcessSmoother(s, 0.5);
  EXPECT_NEAR(v - 0.5, 0.5e-5, 1e-12);  // 100 dB closer after 5 ms
}

TEST(SampleTimerTest, PeriodFromTheRate) {
  struct Case {
    double rate;
    int period;
  } cases[] = {{48000.0, 2400}, {44100.0, 2205}, {96000.0, 4800}, {22050.0, 1102}};
  for (const Case& c : cases) {
    SampleTimer t;
    ResetSampleTimer(t, c.rate);
    EXPECT_EQ(t.mPeriodSamples, c.period);
    EXPECT_EQ(t.mPeriodMs, 50.0);
    EXPECT_EQ(t.mCount, 0);
    EXPECT_EQ(t.mSamplesPerMs, c.rate / 1000.0);
  }
}

TEST(SampleTimerTest, BlocksKeepTheRemainder) {
  SampleTimer t;
  // 20 samples per ms × 50 ms = 1000 samples.
  ResetSampleTimer(t, 20000.0);  // period 1000
  const int blocks[] = {512, 512, 512, 500, 2500, 1};
  const bool elapsed[] = {false, true, false, true, true, false};
  // Trace: 512; 1024 passes 1000, leaving 24; 536; 1036 leaves 36; 2536 reports once and keeps
  // 536, the remainder modulo the period; then 537.
  const int counts[] = {512, 24, 536, 36, 536, 537};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(AdvanceSampleTimer(t, blocks[i]), elapsed[i]) << i;
    EXPECT_EQ(t.mCount, counts[i]) << i;
  }
}

TEST(SampleTimerTest, PerSampleTicksRestartAtZero) {
  SampleTimer t;
  ResetSampleTimer(t, 1000.0);  // period 50
  std::vector<int> ticks;
  for (int i = 1; i <= 160; ++i)
    if (AdvanceSampleTimer(t, 1)) ticks.push_back(i);
  // The count returns to 0 at each tick, so ticks fall exactly every 50 samples.
  EXPECT_EQ(ticks, (std::vector<int>{50, 100, 150}));
}

TEST(SampleTimerTest, RatesBelowOneSamplePerPeriodTickEveryCall) {
  SampleTimer t;
  // 10 Hz gives 0.5 samples per period, truncated to 0. Every advance then elapses and the count
  // stays at 0.
  ResetSampleTimer(t, 10.0);
  EXPECT_EQ(t.mPeriodSamples, 0);
  EXPECT_TRUE(AdvanceSampleTimer(t, 1));
  EXPECT_EQ(t.mCount, 0);
}

}  // namespace
}  // namespace varnolt
