/*
 * Tests the unit conversions and the sample guards. DbToLinear has a silent floor, TimeCoefficient
 * closes 20 dB in the given time, and SampleCount truncates and pins NaN, negative and huge
 * results. FiniteOrZero maps NaN and infinities to zero and passes every finite value bit for bit.
 * ScopedDenormalsOff flushes denormal results to zero only while it is alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/dsp/SampleGuards.h"
#include "engine/dsp/Units.h"

namespace varnolt {
namespace {

TEST(UnitsTest, DbToLinear) {
  EXPECT_EQ(DbToLinear(0.0), 1.0);
  EXPECT_NEAR(DbToLinear(-6.0), 0.501187, 1e-6);
  EXPECT_NEAR(DbToLinear(20.0), 10.0, 1e-12);
  EXPECT_GT(DbToLinear(-143.9), 0.0);
  // -144 dB and anything below return exactly 0, while -143.9 dB is still positive.
  EXPECT_EQ(DbToLinear(-144.0), 0.0);
  EXPECT_EQ(DbToLinear(-300.0), 0.0);
}

TEST(UnitsTest, TimeCoefficientClosesTwentyDbInItsTime) {
  for (double rate : {44100.0, 48000.0})
    for (double t : {0.001, 0.1, 0.3}) {
      // Raising the coefficient to the number of samples in t must give 0.1, a 20 dB fall. A time
      // of zero gives a coefficient of 0.
      EXPECT_NEAR(std::pow(TimeCoefficient(rate, t), rate * t), 0.1, 1e-12) << rate << " " << t;
    }
  EXPECT_EQ(TimeCoefficient(48000.0, 0.0), 0.0);
}

TEST(UnitsTest, SampleCountTruncatesAndPins) {
  EXPECT_EQ(SampleCount(48000.0, 0.5), 24000);
  EXPECT_EQ(SampleCount(44100.0, 0.05), 2205);
  // 1000 × 0.0019 = 1.9 truncates to 1. Zero, negative and NaN results give 0, and overflowing
  // ones pin to the int32 maximum.
  EXPECT_EQ(SampleCount(1000.0, 0.0019), 1);
  EXPECT_EQ(SampleCount(48000.0, 0.0), 0);
  EXPECT_EQ(SampleCount(48000.0, -1.0), 0);
  EXPECT_EQ(SampleCount(NAN, 1.0), 0);
  EXPECT_EQ(SampleCount(1e300, 1.0), std::numeric_limits<int32_t>::max());
}

TEST(SampleGuardsTest, NonFiniteSamplesReadAsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double x : {nan, -nan, inf, -inf}) EXPECT_EQ(FiniteOrZero(x), 0.0) << x;
  // Negative zero, a denormal and the largest double must come back with identical bits.
  for (double x : {0.0, -0.0, 1.0, -0.5, 1e-310, std::numeric_limits<double>::max()}) {
    const double y = FiniteOrZero(x);
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x;
  }
}

TEST(SampleGuardsTest, DenormalsAreFlushedInsideTheScopeOnly) {
  // Volatile operands keep the product from being computed at compile time, so it runs under the
  // floating-point mode active at that point; 1e-310 × 0.5 is denormal.
  volatile double tiny = 1e-310;
  volatile double half = 0.5;
  {
    ScopedDenormalsOff guard;
    const double inside = tiny * half;
    EXPECT_EQ(inside, 0.0);
  }
  const double outside = tiny * half;
  EXPECT_GT(outside, 0.0);
}

}  // namespace
}  // namespace varnolt
