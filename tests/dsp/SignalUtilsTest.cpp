/*
 * Tests the signal helpers. Sinc returns exactly 1 near zero and sin(x)/x elsewhere. KaiserWindow
 * is checked against a Bessel-function reference, with optional normalisation to a unit sum.
 * MakeWindow is checked for each window type at its first and centre samples, for symmetry and for
 * its normalised sum. The rectangular/polar converters are tested on (re, im) pairs, both between
 * buffers and as overlapping shifts inside one buffer.
 */
#include "engine/dsp/SignalUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "tests/dsp/DspTestUtil.h"

namespace varnolt {
namespace {

using test::kTestPi;

TEST(SincTest, Values) {
  EXPECT_EQ(Sinc(0.0), 1.0);
  // ±1e-15 still returns exactly 1, while 1e-13 already returns sin(x)/x, so the switch to the
  // direct formula lies between the two.
  EXPECT_EQ(Sinc(1e-15), 1.0);
  EXPECT_EQ(Sinc(-1e-15), 1.0);
  EXPECT_NEAR(Sinc(kTestPi / 2.0), 2.0 / kTestPi, 1e-15);
  EXPECT_NEAR(Sinc(kTestPi), 0.0, 1e-15);
  EXPECT_EQ(Sinc(1e-13), std::sin(1e-13) / 1e-13);
}

// Reference taper with offset x = (i - count/2)/(count - 1) using integer division. For count 5, i
// = 0 gives -2/4 = -0.5; for count 8 it gives -4/7. The value is I0(β·√(1 - x²))/I0(β), using the
// C++17 modified Bessel function std::cyl_bessel_i.
double KaiserReference(int count, double beta, int i) {
  const double x = static_cast<double>(i - count / 2) / (count - 1);
  return std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - x * x)) / std::cyl_bessel_i(0.0, beta);
}

TEST(KaiserWindowTest, OffsetsRunFromMinusHalfCountOverCountMinusOne) {
  for (int count : {5, 8}) {
    for (double beta : {0.0, 4.0, 8.0, 12.0}) {
      std::vector<double> w(count);
      // KaiserWindow fills the given buffer and returns the same pointer.
      EXPECT_EQ(KaiserWindow(w.data(), count, beta, false), w.data());
      for (int i = 0; i < count; ++i)
        EXPECT_NEAR(w[i], KaiserReference(count, beta, i), 1e-13) << count << " " << beta << " " << i;
    }
  }
  std::vector<double> w(5);
  KaiserWindow(w.data(), 5, 6.0, true);
  // With the last argument true, the coefficients are scaled to sum to 1.
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-15);
}

struct WindowCase {
  int type;
  double first;   // value at i = 0 (count 9)
  double centre;  // value at i = 4
};

TEST(MakeWindowTest, ShapesAtTheEdgeAndCentre) {
  const int n = 9;
  // The flat-top window peaks above 1 before normalisation. Types 0 and 99 are not named types,
  // and they are expected to give the same values as kWindowHamming.
  const WindowCase cases[] = {
      {kWindowBlackman, 0.0, 1.0},
      {kWindowKaiser4, KaiserReference(n, 4.0, 0), 1.0},
      {kWindowKaiser5, KaiserReference(n, 5.0, 0), 1.0},
      {kWindowKaiser6, KaiserReference(n, 6.0, 0), 1.0},
      {kWindowKaiser8, KaiserReference(n, 8.0, 0), 1.0},
      {kWindowRectangular, 1.0, 1.0},
      {kWindowHann, 0.0, 1.0},
      {kWindowTriangular, 0.0, 1.0},
      {kWindowBlackmanHarris4, 6.0e-5, 1.0},
      {kWindowFlatTop, 0.0, 4.636},
      {kWindowHannSquared, 0.0, 1.0},
      {kWindowSinc, Sinc(-4.5 / kTestPi * 0.25), Sinc(-0.5 / kTestPi * 0.25)},
      {kWindowBlackmanHarris7, 0.0, 1.0},
      {kWindowHamming, 0.07672, 1.0},
      {0, 0.07672, 1.0},
      {99, 0.07672, 1.0},
  };
  for (const WindowCase& c : cases) {
    const auto w = MakeWindow(n, c.type, false);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w[0], c.first, 2e-6) << c.type;
    EXPECT_NEAR(w[4], c.centre, 2e-6) << c.type;
    if (c.type != kWindowSinc) {  // the sinc shape is centred half a sample late
      for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], w[n - 1 - i], 1e-12) << c.type << " " << i;
    }

    // Every type, flat-top and sinc included, must sum to 1 once normalised.
    const auto norm = MakeWindow(n, c.type, true);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += norm[i];
    EXPECT_NEAR(sum, 1.0, 1e-12) << c.type;
  }
}

TEST(MakeWindowTest, TriangularIsSymmetricForEvenCounts) {
  // For an even count of 4, the triangle gives 0, 2/3, 2/3, 0, mirrored about the gap between the
  // two middle samples.
  const auto w = MakeWindow(4, kWindowTriangular, false);
  EXPECT_NEAR(w[0], 0.0, 1e-15);
  EXPECT_NEAR(w[1], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w[2], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(w[3], 0.0, 1e-15);
  // A zero count yields nullptr.
  EXPECT_EQ(MakeWindow(0, kWindowHann, false), nullptr);
}

TEST(PolarRectTest, RoundTrip) {
  // Interleaved (re, im) pairs; (-3, -4) becomes magnitude 5 with phase atan2(-4, -3).
  const double rect[] = {1.0, 0.0, 0.0, 2.0, -3.0, -4.0, 0.5, -0.5};
  double polar[8], back[8];
  // Arguments are source, source offset, destination, destination offset and the number of doubles
  // (8 values, 4 pairs). Each output pair is (magnitude, phase).
  RectToPolar(rect, 0, polar, 0, 8);
  EXPECT_NEAR(polar[0], 1.0, 1e-15);
  EXPECT_NEAR(polar[1], 0.0, 1e-15);
  EXPECT_NEAR(polar[2], 2.0, 1e-15);
  EXPECT_NEAR(polar[3], kTestPi / 2.0, 1e-15);
  EXPECT_NEAR(polar[4], 5.0, 1e-15);
  EXPECT_NEAR(polar[5], std::atan2(-4.0, -3.0), 1e-15);
  PolarToRect(polar, 0, back, 0, 8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(back[i], rect[i], 1e-14) << i;
}

TEST(PolarRectTest, OverlappingShiftsInOneBuffer) {
  // Towards higher indices (processed from the last pair) and towards lower ones.
  const double rect[] = {3.0, 4.0, 0.0, 1.0, -2.0, 0.0};
  const double magnitude[] = {5.0, 1.0, 2.0};
  std::vector<double> up(10, 0.0);
  std::copy(rect, rect + 6, up.begin());
  // The destination starts two doubles after the source in the same buffer, so each output pair
  // overlaps input not yet read.
  RectToPolar(up.data(), 0, up.data(), 2, 6);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(up[2 + 2 * p], magnitude[p], 1e-15) << p;

  std::vector<double> down(10, 0.0);
  std::copy(rect, rect + 6, down.begin() + 4);
  // Here the destination lies two doubles before the source.
  RectToPolar(down.data(), 4, down.data(), 2, 6);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(down[2 + 2 * p], magnitude[p], 1e-15) << p;
}

}  // namespace
}  // namespace varnolt
