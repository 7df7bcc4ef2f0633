/*
 * Tests the pan law on sample pairs. At centre the samples must keep their exact bits. A hard pan
 * leaves the open side at +3 dB and the closed side silent, and positions beyond ±100 behave as
 * ±100. The gains from ComputePanGains, applied with ApplyPanGains, must give exactly the samples
 * of a direct ApplyPanLaw call at every position.
 */
#include "engine/dsp/PanLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/dsp/DspTestUtil.h"

namespace varnolt {
namespace {

using test::ToDb;

// Compares bit patterns rather than values, so -0.0 and +0.0 count as different and any rounding
// in the last bit fails the check; EXPECT_EQ would accept both.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PanLawTest, CentreLeavesBothSidesBitIdentical) {
  // The near-underflow value and negative zero make any arithmetic done at centre show up, because
  // the bitwise check rejects a changed sign or a lost low bit.
  for (double x : {0.3, -0.7, 1e-300, -0.0, 123.456}) {
    double l = x, r = -x;
    ApplyPanLaw(0.0, l, r);
    EXPECT_TRUE(SameBits(l, x)) << x;
    EXPECT_TRUE(SameBits(r, -x)) << x;
  }
}

TEST(PanLawTest, GainsByPosition) {
  // 10^(3/20) ≈ 1.41254, the gain of the open side at a hard pan.
  const double open = 1.4125375446227546;  // +3 dB
  struct Case {
    double pan;
    // A closed side has no finite dB value, so the check there is |sample| < 1e-15 instead of a dB
    // comparison.
    double leftDb, rightDb;  // NaN: practically silent
    double tolerance;
  } cases[] = {
      {100.0, NAN, ToDb(open), 1e-9},   {-100.0, ToDb(open), NAN, 1e-9},
      {150.0, NAN, ToDb(open), 1e-9},   {-1000.0, ToDb(open), NAN, 1e-9},
      {50.0, -5.33, 2.32, 0.005},       {-50.0, 2.32, -5.33, 0.005},
  };
  // Both sides start at 1.0, so each output sample is the gain itself and ToDb of it is the gain
  // in dB.
  for (const Case& c : cases) {
    double l = 1.0, r = 1.0;
    ApplyPanLaw(c.pan, l, r);
    if (std::isnan(c.leftDb))
      EXPECT_LT(std::fabs(l), 1e-15) << c.pan;
    else
      EXPECT_NEAR(ToDb(l), c.leftDb, c.tolerance) << c.pan;
    if (std::isnan(c.rightDb))
      EXPECT_LT(std::fabs(r), 1e-15) << c.pan;
    else
      EXPECT_NEAR(ToDb(r), c.rightDb, c.tolerance) << c.pan;
  }
}

TEST(PanLawTest, HardPansMatchEachOther) {
  double l1 = 0.8, r1 = 0.8, l2 = 0.8, r2 = 0.8;
  // 150 lies beyond the hard-right position; matching bit for bit with 100 shows that positions
  // past the end are pinned to it.
  ApplyPanLaw(150.0, l1, r1);
  ApplyPanLaw(100.0, l2, r2);
  EXPECT_TRUE(SameBits(l1, l2));
  EXPECT_TRUE(SameBits(r1, r2));
  // The closed side must come out as exactly +0.0, with no tiny residue and no negative zero.
  double l = 0.8, r = 0.8;
  ApplyPanLaw(-100.0, l, r);
  EXPECT_TRUE(SameBits(r, 0.0));  // sin(0) closes the right side exactly
}

TEST(PanLawTest, PrecomputedGainsGiveTheSameSamples) {
  // 7.5 is exact in binary, so the steps hit -110, -102.5, …, 107.5 without drift and cover both
  // out-of-range ends and centre.
  for (double pan = -110.0; pan <= 110.0; pan += 7.5) {
    const PanGains g = ComputePanGains(pan);
    for (double x : {0.1, -0.9}) {
      // Left and right start unequal, so gains applied to the wrong side would give different
      // bits.
      double l1 = x, r1 = x * 0.5, l2 = x, r2 = x * 0.5;
      ApplyPanLaw(pan, l1, r1);
      ApplyPanGains(g, l2, r2);
      EXPECT_TRUE(SameBits(l1, l2)) << pan;
      EXPECT_TRUE(SameBits(r1, r2)) << pan;
    }
  }
}

}  // namespace
}  // namespace varnolt
