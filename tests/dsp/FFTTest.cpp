/*
 * Checks FFTComplex and FFTReal against a direct DFT and by round trips. FFTComplex transforms n
 * interleaved real/imaginary pairs in place, with direction 1 using exp(+2πikm/n) and -1 undoing
 * it, including the 1/n scaling. FFTReal takes n samples in a buffer of n + 2. It returns DC in
 * data[0], bins 1 to n/2 - 1 as pairs, Nyquist in data[n], and zeros in data[1] and data[n + 1].
 */
#include "engine/dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "tests/dsp/DspTestUtil.h"

namespace varnolt {
namespace {

using test::kTestPi;

// Fixed seeds make every failing case reproducible.
std::vector<double> RandomSignal(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(rng);
  return v;
}

// X[m] = sum x[k] exp(+2 pi i k m / n)
std::vector<std::complex<double>> NaiveDft(const std::vector<std::complex<double>>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<std::complex<double>> out(n);
  for (int m = 0; m < n; ++m)
    for (int k = 0; k < n; ++k) out[m] += x[k] * std::polar(1.0, 2.0 * kTestPi * k * m / n);
  return out;
}

TEST(FFTComplexTest, RoundTripReturnsTheInput) {
  for (int n : {1, 2, 4, 8, 64, 1024}) {
    // Uses 2n doubles, which is n complex values, with a different seed for each size.
    const std::vector<double> input = RandomSignal(2 * n, n);
    std::vector<double> data = input;
    FFTComplex(data.data(), n, 1);
    // The test applies no scaling of its own, so the inverse must divide by n.
    FFTComplex(data.data(), n, -1);
    for (int i = 0; i < 2 * n; ++i) ASSERT_NEAR(data[i], input[i], 1e-12) << n << " at " << i;
  }
}

TEST(FFTComplexTest, MatchesTheDefinition) {
  for (int n : {2, 8, 32}) {
    const std::vector<double> input = RandomSignal(2 * n, 100 + n);
    std::vector<std::complex<double>> x(n);
    for (int k = 0; k < n; ++k) x[k] = {input[2 * k], input[2 * k + 1]};
    const auto expected = NaiveDft(x);
    std::vector<double> data = input;
    FFTComplex(data.data(), n, 1);
    for (int m = 0; m < n; ++m) {
      EXPECT_NEAR(data[2 * m], expected[m].real(), 1e-12) << n << " bin " << m;
      EXPECT_NEAR(data[2 * m + 1], expected[m].imag(), 1e-12) << n << " bin " << m;
    }
  }
}

TEST(FFTComplexTest, ImpulseTransformsToAllOnes) {
  std::vector<double> data(2 * 16, 0.0);
  // A unit impulse at index 0 turns into 1 in every bin.
  data[0] = 1.0;
  FFTComplex(data.data(), 16, 1);
  for (int m = 0; m < 16; ++m) {
    EXPECT_NEAR(data[2 * m], 1.0, 1e-15);
    EXPECT_NEAR(data[2 * m + 1], 0.0, 1e-15);
  }
}

TEST(FFTComplexTest, SizesThatAreNoPowerOfTwoAreLeftAlone) {
  // Zero, negative and non-power-of-two sizes must leave the buffer unwritten.
  for (int n : {0, 3, 6, 12, -4}) {
    std::vector<double> data = RandomSignal(32, 5);
    const std::vector<double> before = data;
    FFTComplex(data.data(), n, 1);
    EXPECT_EQ(data, before) << n;
  }
}

TEST(FFTRealTest, MatchesTheDefinitionWithNyquistApart) {
  for (int n : {4, 16, 64}) {
    const std::vector<double> input = RandomSignal(n, 200 + n);
    std::vector<std::complex<double>> x(input.begin(), input.end());
    const auto expected = NaiveDft(x);
    std::vector<double> data(input);
    // Padding with 99.0 shows whether slots n and n + 1 are really written.
    data.resize(n + 2, 99.0);
    FFTReal(data.data(), n, 1);
    for (int m = 0; m < n / 2; ++m) {
      EXPECT_NEAR(data[2 * m], expected[m].real(), 1e-12) << n << " bin " << m;
      if (m > 0) {
        EXPECT_NEAR(data[2 * m + 1], expected[m].imag(), 1e-12) << n << " bin " << m;
      }
    }
    EXPECT_EQ(data[1], 0.0);
    EXPECT_NEAR(data[n], expected[n / 2].real(), 1e-12) << n;
    EXPECT_EQ(data[n + 1], 0.0);
  }
}

TEST(FFTRealTest, RoundTripReturnsTheInput) {
  for (int n : {2, 4, 8, 128, 2048}) {
    const std::vector<double> input = RandomSignal(n, n + 1);
    std::vector<double> data(input);
    data.resize(n + 2, 0.0);
    FFTReal(data.data(), n, 1);
    FFTReal(data.data(), n, -1);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], input[i], 1e-12) << n << " at " << i;
    EXPECT_EQ(data[n], 0.0);
    EXPECT_EQ(data[n + 1], 0.0);
  }
}

TEST(FFTRealTest, ConstantInputHasOnlyDc) {
  const int n = 32;
  std::vector<double> data(n + 2, 0.75);
  FFTReal(data.data(), n, 1);
  // A constant 0.75 over 32 samples gives DC = 24, and every other slot is 0, including Nyquist
  // and the padding.
  EXPECT_NEAR(data[0], n * 0.75, 1e-12);
  for (int i = 1; i < n + 2; ++i) EXPECT_NEAR(data[i], 0.0, 1e-12) << i;
}

}  // namespace
}  // namespace varnolt
