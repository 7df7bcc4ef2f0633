/*
 * Tests the biquad section and DesignBiquad. The cases cover the never-designed state; the
 * fallback to a0 of 1 with every other coefficient 0 when a design gives a zero a0, an unknown
 * type or non-finite coefficients; a redesign that keeps the filter history; and the 1e-24 that
 * TickBiquad adds to both input and output. They also cover the gain type's dB rule, the
 * oversampled types' two steps per sample, and a parameterised table that probes each type's
 * response. Responses come from BiquadMagnitude on the designed coefficients, or from MeasuredGain
 * through ProcessBiquad for the oversampled types.
 */
#include "engine/dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/dsp/DspTestUtil.h"

namespace varnolt {
namespace {

using test::BiquadMagnitude;
using test::MeasuredGain;
using test::ToDb;

constexpr double kRate = 48000.0;
// 1/sqrt(2), the Q that puts a second-order high- or low-pass 3.0103 dB down at its corner
// frequency.
const double kButterworthQ = std::sqrt(0.5);

TEST(BiquadSectionTest, NeverDesignedSectionOutputsOnlyItsOffset) {
  BiquadSection s;
  for (double c : s.mCoefs) EXPECT_EQ(c, 0.0);
  // With every coefficient zero, a0 included, the output is only the 1e-24 offset, whatever the
  // input.
  for (double x : {0.0, 1.0, -3.5, 1e6}) EXPECT_EQ(TickBiquad(s, x), 1e-24) << x;
  // The clip limits default to plus and minus 10^0.3, about 1.995.
  EXPECT_NEAR(s.mClipHi, std::pow(10.0, 0.3), 1e-12);
  EXPECT_EQ(s.mClipLo, -s.mClipHi);
}

TEST(BiquadSectionTest, DesignWithZeroA0LeavesUnityA0AndSilence) {
  // alpha = sin(w0) / (2q) = -1 makes the high-pass a0 = 1 + alpha exactly 0.
  const double w0 = 1000.0 * 6.283185307179586 / kRate;
  struct Case {
    const char* name;
    BiquadType type;
    double q;
  } cases[] = {{"a0 zero", kBiquadHighPass, -std::sin(w0) / 2.0},
               {"unknown type", static_cast<BiquadType>(99), 1.0}};
  for (const Case& c : cases) {
    BiquadSection s;
    DesignBiquad(s, kBiquadLowPass, 1000.0, 0.0, 1.0, kRate);  // earlier design is replaced
    DesignBiquad(s, c.type, 1000.0, 0.0, c.q, kRate);
    // The raw a0 keeps the computed 0, while the applied set falls back to a0 of 1 with the rest
    // 0, so TickBiquad returns only its output offset.
    EXPECT_EQ(s.mRawCoefs[kA0], 0.0) << c.name;
    EXPECT_EQ(s.mCoefs[kA0], 1.0) << c.name;
    for (int i = kA1; i <= kB2; ++i) EXPECT_EQ(s.mCoefs[i], 0.0) << c.name << " coef " << i;
    for (double x : {0.0, 0.7, -2.0}) EXPECT_EQ(TickBiquad(s, x), 1e-24) << c.name;
  }
}

TEST(BiquadSectionTest, DesignsWithNonFiniteCoefficientsFallBackToSilence) {
  struct Case {
    const char* name;
    BiquadType type;
    double freq, gainDb, q;
  } cases[] = {{"Nyquist peaking with Q 0", kBiquadPeakingNyquist, 1000.0, 6.0, 0.0},
               {"matched high-pass at 0 Hz", kBiquadHighPassMatched, 0.0, 0.0, 0.7},
               {"matched peaking at 0 Hz", kBiquadPeakingMatched, 0.0, 6.0, 1.0}};
  for (const Case& c : cases) {
    BiquadSection s;
    DesignBiquad(s, c.type, c.freq, c.gainDb, c.q, kRate);
    bool rawFinite = true;
    for (double v : s.mRawCoefs) rawFinite = rawFinite && std::isfinite(v);
    EXPECT_FALSE(rawFinite) << c.name;  // the case really is a broken design
    EXPECT_EQ(s.mCoefs[kA0], 1.0) << c.name;
    for (int i = kA1; i <= kB2; ++i) EXPECT_EQ(s.mCoefs[i], 0.0) << c.name;
    // ProcessBiquad with the fallback coefficients also gives only 1e-24, so a broken design
    // outputs silence plus the offset.
    EXPECT_EQ(ProcessBiquad(s, 0.5), 1e-24) << c.name;
  }
}

// Two ticks leave nonzero history; a new design of another type must change only the coefficients
// and type and keep mX1, mX2, mY1 and mY2.
TEST(BiquadSectionTest, DesignKeepsFilterState) {
  BiquadSection s;
  DesignBiquad(s, kBiquadLowPass, 1000.0, 0.0, kButterworthQ, kRate);
  TickBiquad(s, 0.5);
  TickBiquad(s, -0.25);
  const BiquadSection before = s;
  DesignBiquad(s, kBiquadHighPass, 300.0, 0.0, kButterworthQ, kRate);
  EXPECT_EQ(s.mX1, before.mX1);
  EXPECT_EQ(s.mX2, before.mX2);
  EXPECT_EQ(s.mY1, before.mY1);
  EXPECT_EQ(s.mY2, before.mY2);
  EXPECT_EQ(s.mType, kBiquadHighPass);
}

// Trace with unity, where b0 is 1: a first tick of 0 stores input 1e-24 and outputs 1e-24 plus the
// 1e-24 output offset, 2e-24; a second tick of 0.5 outputs (0.5 + 1e-24) + 1e-24 and shifts the
// first tick's values into mX2 and mY2.
TEST(BiquadSectionTest, TickKeepsOffsetsInTheState) {
  BiquadSection s;
  DesignBiquad(s, kBiquadUnity, 1000.0, 0.0, 1.0, kRate);
  EXPECT_EQ(s.mCoefs[kB0], 1.0);
  EXPECT_EQ(TickBiquad(s, 0.0), 2e-24);
  EXPECT_EQ(s.mX1, 1e-24);
  EXPECT_EQ(s.mIn, 1e-24);
  EXPECT_EQ(s.mY1, 2e-24);
  EXPECT_EQ(s.mOut, 2e-24);
  EXPECT_EQ(TickBiquad(s, 0.5), (0.5 + 1e-24) + 1e-24);
  EXPECT_EQ(s.mX2, 1e-24);
  EXPECT_EQ(s.mY2, 2e-24);
}

// b0 = exp(dB × 0.11512925464970228), and that constant is ln(10)/20, so -6 dB gives about 0.501;
// at -144 dB and below b0 is exactly 0.
TEST(BiquadSectionTest, GainType) {
  struct Case {
    double gainDb;
    double expectedB0;
  } cases[] = {{0.0, 1.0},
               {-6.0, std::exp(-6.0 * 0.11512925464970228)},
               {12.0, std::exp(12.0 * 0.11512925464970228)},
               {-143.9, std::exp(-143.9 * 0.11512925464970228)},
               {-144.0, 0.0},
               {-200.0, 0.0}};
  for (const Case& c : cases) {
    BiquadSection s;
    DesignBiquad(s, kBiquadGain, 1000.0, c.gainDb, 1.0, kRate);
    EXPECT_EQ(s.mRawCoefs[kB0], c.expectedB0) << c.gainDb;
    EXPECT_EQ(s.mCoefs[kB0], c.expectedB0) << c.gainDb;
    // The output is the offset input times b0, plus the output offset.
    EXPECT_EQ(ProcessBiquad(s, 0.5), (0.5 + 1e-24) * c.expectedB0 + 1e-24) << c.gainDb;
  }
}

// The listed tiny gains, down to -0.000999, all give the same coefficients as +0.001 dB, while
// -0.001 dB itself is designed as given.
TEST(BiquadSectionTest, NyquistPeakingTreatsTinyGainsAsPlusOneThousandthDb) {
  BiquadSection reference;
  DesignBiquad(reference, kBiquadPeakingNyquist, 2000.0, 0.001, 1.0, kRate);
  for (double g : {0.0, 0.0005, -0.0005, -0.000999}) {
    BiquadSection s;
    DesignBiquad(s, kBiquadPeakingNyquist, 2000.0, g, 1.0, kRate);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.mCoefs[i], reference.mCoefs[i]) << g << " coef " << i;
  }
  BiquadSection minus;
  DesignBiquad(minus, kBiquadPeakingNyquist, 2000.0, -0.001, 1.0, kRate);
  EXPECT_NE(minus.mCoefs[kB0], reference.mCoefs[kB0]);
}

// On the second-order oversampled type ProcessBiquad ticks twice, the input and then a zero step,
// and returns twice the first step's output. On the first-order oversampled type the input is
// ticked twice and the second output is returned undoubled, which leaves both history slots
// holding the input.
TEST(BiquadSectionTest, OversampledTypesStepTwicePerSample) {
  BiquadSection s;
  DesignBiquad(s, kBiquadLowPassOversampled, 1000.0, 0.0, kButterworthQ, kRate);
  BiquadSection twin = s;
  const double y = ProcessBiquad(s, 0.75);
  const double first = TickBiquad(twin, 0.75);
  TickBiquad(twin, 0.0);
  EXPECT_EQ(y, 2.0 * first);
  EXPECT_EQ(s.mX1, 1e-24);  // the zero-stuffed step
  EXPECT_EQ(s.mX2, 0.75 + 1e-24);
  EXPECT_EQ(s.mY1, twin.mY1);

  BiquadSection h;
  DesignBiquad(h, kBiquadLowPass1Oversampled, 1000.0, 0.0, 1.0, kRate);
  BiquadSection htwin = h;
  const double hy = ProcessBiquad(h, 0.75);
  TickBiquad(htwin, 0.75);
  EXPECT_EQ(hy, TickBiquad(htwin, 0.75));
  EXPECT_EQ(h.mX1, 0.75 + 1e-24);
  EXPECT_EQ(h.mX2, 0.75 + 1e-24);
}

// Each corner sits 3.0103 dB down at three rates, so the design follows the sample rate; DC and
// Nyquist give the full stop and pass values.
TEST(BiquadSectionTest, SpeechPreFilterCornersAndPassBand) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    BiquadSection hp, lp;
    DesignBiquad(hp, kBiquadHighPass, 300.0, 0.0, kButterworthQ, rate);
    DesignBiquad(lp, kBiquadLowPass, 3400.0, 0.0, kButterworthQ, rate);
    EXPECT_NEAR(ToDb(BiquadMagnitude(hp, 300.0, rate)), -3.0103, 1e-3) << rate;
    EXPECT_NEAR(ToDb(BiquadMagnitude(lp, 3400.0, rate)), -3.0103, 1e-3) << rate;
    EXPECT_NEAR(BiquadMagnitude(hp, 0.0, rate), 0.0, 1e-9) << rate;
    EXPECT_NEAR(BiquadMagnitude(lp, 0.0, rate), 1.0, 1e-12) << rate;
    EXPECT_NEAR(BiquadMagnitude(hp, rate / 2.0, rate), 1.0, 1e-12) << rate;
    // The pass band of the pair: within 0.2 dB of unity between 700 Hz and 1.5 kHz.
    for (double f : {700.0, 1000.0, 1500.0}) {
      const double pair = BiquadMagnitude(hp, f, rate) * BiquadMagnitude(lp, f, rate);
      EXPECT_NEAR(ToDb(pair), 0.0, 0.2) << rate << " Hz " << f;
    }
  }
  // Through the running sections, not only on paper.
  BiquadSection hp, lp;
  DesignBiquad(hp, kBiquadHighPass, 300.0, 0.0, kButterworthQ, kRate);
  DesignBiquad(lp, kBiquadLowPass, 3400.0, 0.0, kButterworthQ, kRate);
  EXPECT_NEAR(ToDb(MeasuredGain(hp, 300.0, kRate)), -3.0103, 0.01);
  EXPECT_NEAR(ToDb(MeasuredGain(lp, 3400.0, kRate)), -3.0103, 0.01);
  // At 1 kHz the running section and the computed magnitude agree within 1e-3, which ties
  // MeasuredGain to BiquadMagnitude.
  EXPECT_NEAR(MeasuredGain(hp, 1000.0, kRate), BiquadMagnitude(hp, 1000.0, kRate), 1e-3);
}

// Every type against what its design promises at one or two probe frequencies.
struct ResponseCase {
  const char* name;
  BiquadType type;
  // freq, gainDb and q are passed to DesignBiquad; probeHz is where the response is read.
  double freq, gainDb, q;
  double probeHz;
  double expectedDb;  // -inf: a zero of the response
  double toleranceDb;
  bool measured;  // through ProcessBiquad (types that run twice per sample)
};

class BiquadResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(BiquadResponseTest, GainAtProbe) {
  const ResponseCase& c = GetParam();
  BiquadSection s;
  DesignBiquad(s, c.type, c.freq, c.gainDb, c.q, kRate);
  // Every applied coefficient must be finite first, so a fallback to silence cannot pass one of
  // the zero-response cases by accident.
  for (double v : s.mCoefs) ASSERT_TRUE(std::isfinite(v)) << c.name;
  const double g = c.measured ? MeasuredGain(s, c.probeHz, kRate) : BiquadMagnitude(s, c.probeHz, kRate);
  // For a zero the magnitude must fall below 1e-5, about -100 dB, as the decibel value of an exact
  // zero cannot be compared with EXPECT_NEAR.
  if (std::isinf(c.expectedDb))
    EXPECT_LT(g, 1e-5) << c.name;
  else
    EXPECT_NEAR(ToDb(g), c.expectedDb, c.toleranceDb) << c.name;
}

const double kQ = std::sqrt(0.5);
constexpr double kNegInf = -INFINITY;
// Half of kRate.
constexpr double kNyq = 24000.0;

// Worked: the skirt band-pass peaks at Q, so Q 2 gives 20·log10(2) = 6.0206 dB at f0, while the
// plain band-pass peaks at 0 dB; shelves give their full gain on their own side and 0 dB on the
// other.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, BiquadResponseTest,
    ::testing::Values(
        ResponseCase{"peaking at f0", kBiquadPeaking, 1000, 6, 1, 1000, 6.0, 1e-9, false},
        ResponseCase{"peaking at DC", kBiquadPeaking, 1000, 6, 1, 0, 0.0, 1e-9, false},
        ResponseCase{"high-pass at f0", kBiquadHighPass, 1000, 0, kQ, 1000, -3.0103, 1e-3, false},
        ResponseCase{"low-pass at f0", kBiquadLowPass, 1000, 0, kQ, 1000, -3.0103, 1e-3, false},
        ResponseCase{"high shelf at Nyquist", kBiquadHighShelf, 1000, 6, kQ, kNyq, 6.0, 1e-9, false},
        ResponseCase{"high shelf at DC", kBiquadHighShelf, 1000, 6, kQ, 0, 0.0, 1e-9, false},
        ResponseCase{"low shelf at DC", kBiquadLowShelf, 1000, 6, kQ, 0, 6.0, 1e-9, false},
        ResponseCase{"low shelf at Nyquist", kBiquadLowShelf, 1000, 6, kQ, kNyq, 0.0, 1e-9, false},
        ResponseCase{"skirt band-pass peak is Q", kBiquadBandPassSkirt, 1000, 0, 2, 1000, 6.0206, 1e-3, false},
        ResponseCase{"band-pass peak", kBiquadBandPass, 1000, 0, 2, 1000, 0.0, 1e-9, false},
        ResponseCase{"band-pass at DC", kBiquadBandPass, 1000, 0, 2, 0, kNegInf, 0, false},
        ResponseCase{"notch at f0", kBiquadNotch, 1000, 0, 2, 1000, kNegInf, 0, false},
        ResponseCase{"notch at DC", kBiquadNotch, 1000, 0, 2, 0, 0.0, 1e-9, false},
        ResponseCase{"all-pass", kBiquadAllPass, 1000, 0, 2, 3000, 0.0, 1e-9, false},
        ResponseCase{"Nyquist peaking at f0", kBiquadPeakingNyquist, 1000, 6, 1, 1000, 6.0, 1e-6, false},
        ResponseCase{"Nyquist peaking cut", kBiquadPeakingNyquist, 5000, -9, 2, 5000, -9.0, 1e-6, false},
        ResponseCase{"Nyquist peaking at DC", kBiquadPeakingNyquist, 1000, 6, 1, 0, 0.0, 0.01, false},
        ResponseCase{"Nyquist band-pass peak", kBiquadBandPassNyquist, 1000, 0, 2, 1000, 0.0, 1e-6, false},
        ResponseCase{"Nyquist band-pass at DC", kBiquadBandPassNyquist, 1000, 0, 2, 0, kNegInf, 0, false},
        ResponseCase{"Nyquist notch at f0", kBiquadNotchNyquist, 1000, 0, 2, 1000, kNegInf, 0, false},
        ResponseCase{"Nyquist notch at DC", kBiquadNotchNyquist, 1000, 0, 2, 0, 0.0, 1e-6, false},
        ResponseCase{"oversampled low-pass at f0", kBiquadLowPassOversampled, 1000, 0, kQ, 1000, -3.0103, 0.01, true},
        ResponseCase{"oversampled low-pass pass band", kBiquadLowPassOversampled, 1000, 0, kQ, 50, 0.0, 0.01, true},
        ResponseCase{"first-order high-pass at f0", kBiquadHighPass1, 1000, 0, 1, 1000, -3.0103, 1e-3, false},
        ResponseCase{"first-order high-pass at Nyquist", kBiquadHighPass1, 1000, 0, 1, kNyq, 0.0, 1e-9, false},
        ResponseCase{"first-order low-pass at f0", kBiquadLowPass1, 1000, 0, 1, 1000, -3.0103, 1e-3, false},
        ResponseCase{"first-order low-pass at Nyquist", kBiquadLowPass1, 1000, 0, 1, kNyq, kNegInf, 0, false},
        ResponseCase{"oversampled first-order low-pass", kBiquadLowPass1Oversampled, 1000, 0, 1, 20, 0.0, 0.01, true},
        ResponseCase{"oversampled first-order low-pass at f0", kBiquadLowPass1Oversampled, 1000, 0, 1, 1000, -3.0103, 0.05, true},
        ResponseCase{"unity", kBiquadUnity, 1000, 0, 1, 7000, 0.0, 1e-12, false},
        ResponseCase{"matched peaking at f0", kBiquadPeakingMatched, 1000, 6, 1, 1000, 6.0, 1e-6, false},
        ResponseCase{"matched peaking at DC", kBiquadPeakingMatched, 1000, 6, 1, 0, 0.0, 1e-6, false},
        ResponseCase{"matched high-pass at f0", kBiquadHighPassMatched, 1000, 0, kQ, 1000, -3.0103, 1e-3, false},
        ResponseCase{"matched high-pass at DC", kBiquadHighPassMatched, 1000, 0, kQ, 0, kNegInf, 0, false},
        ResponseCase{"matched low-pass at f0", kBiquadLowPassMatched, 1000, 0, kQ, 1000, -3.0103, 1e-3, false},
        ResponseCase{"matched low-pass at DC", kBiquadLowPassMatched, 1000, 0, kQ, 0, 0.0, 1e-6, false},
        ResponseCase{"matched low Q low-pass at DC", kBiquadLowPassMatched, 1000, 0, 0.3, 0, 0.0, 1e-6, false},
        ResponseCase{"matched band-pass at f0", kBiquadBandPassMatched, 1000, 0, 2, 1000, 0.0, 1e-6, false},
        ResponseCase{"gain", kBiquadGain, 1000, -6, 1, 5000, -6.0, 1e-9, false}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) {
      // Test names must be identifiers, so each non-alphanumeric character becomes an underscore:
      // "peaking at f0" becomes peaking_at_f0; distinct case names keep the test names distinct.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace varnolt
