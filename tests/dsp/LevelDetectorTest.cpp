/*
 * Tests the level detector. ResetLevelDetector sets the smoothing coefficient, the level scale and
 * the pre-filter sections: high-pass at 300 Hz, then low-pass at 3400 Hz, both with Q √0.5. It
 * also sets a peak hold with a 2 s hold and 0.1 s release, and clears the levels while keeping
 * filter memory and envelope times. ProcessLevelDetector takes two inputs and can run each through
 * its own filter sections. It smooths the signal into mSmooth1 and mSmooth2, and scaling by
 * mLevelScale feeds mEnvelope, whose rises mPeakHold follows.
 */
#include "engine/dsp/LevelDetector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/dsp/DspTestUtil.h"

namespace varnolt {
namespace {

using test::kTestPi;

class LevelDetectorTest : public ::testing::Test {
 protected:
  // Sets the times after the reset, with arguments in the order attack, hold, release.
  void Reset(double rate, double attack = 0.0, double hold = 0.0, double release = 0.3) {
    ResetLevelDetector(d, rate);
    SetEnvelopeTimesSeconds(d.mEnvelope, rate, attack, hold, release);
  }
  LevelDetector d;
};

TEST_F(LevelDetectorTest, ResetPreparesCoefficientsAndFilters) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    ResetLevelDetector(d, rate);
    EXPECT_EQ(d.mSampleRate, rate);
    // Half of a one-pole coefficient at 100 Hz. At 48 kHz that is (1 - e^-0.01309) / 2 ≈ 0.0065.
    EXPECT_NEAR(d.mSmoothCoef, (1.0 - std::exp(-2.0 * kTestPi * 100.0 / rate)) / 2.0, 1e-15);
    EXPECT_NEAR(d.mLevelScale, 3.0 * kTestPi / 4.0, 1e-15);
    EXPECT_EQ(d.mTrimGain, 1.0);
    EXPECT_EQ(d.mPeakHold.mAttackCoef, 0.0);
    EXPECT_EQ(d.mPeakHold.mReleaseCoef, std::pow(10.0, -1.0 / (rate * 0.1)));
    EXPECT_EQ(d.mPeakHold.mHoldSamples, static_cast<int>(2 * rate));
    for (int i = 0; i < kDetectorFilterCount; ++i) {
      BiquadSection expected;
      // Sections with an index below kDetectorLowPassFirst are high-pass and the rest are
      // low-pass.
      const bool high = i < kDetectorLowPassFirst;
      DesignBiquad(expected, high ? kBiquadHighPass : kBiquadLowPass, high ? 300.0 : 3400.0, 0.0,
                   std::sqrt(0.5), rate);
      EXPECT_EQ(d.mFilters[i].mType, expected.mType) << i;
      for (int k = 0; k < 6; ++k) EXPECT_EQ(d.mFilters[i].mCoefs[k], expected.mCoefs[k]) << i;
    }
  }
}

TEST_F(LevelDetectorTest, ResetClearsLevelsButKeepsFilterStateAndEnvelopeTimes) {
  Reset(48000.0, 0.01, 0.2, 0.3);
  // Running with the filters on leaves nonzero filter memory and a nonzero hold count to check
  // against.
  for (int i = 0; i < 100; ++i) ProcessLevelDetector(d, 0.5, -0.5, true);
  const double x1 = d.mFilters[0].mX1;
  const int32_t holdCount = d.mEnvelope.mHoldCount;
  ResetLevelDetector(d, 48000.0);
  EXPECT_EQ(d.mSmooth1, 0.0);
  EXPECT_EQ(d.mSmooth2, 0.0);
  EXPECT_EQ(d.mSmoothMax, 0.0);
  EXPECT_EQ(d.mPeak, 0.0);
  EXPECT_EQ(d.mEnvelope.mValue, 0.0);
  EXPECT_EQ(d.mEnvelope.mState, kEnvIdle);
  EXPECT_EQ(d.mPeakHold.mValue, 0.0);
  // Filter memory survives the reset, so the filters carry on without a restart transient.
  EXPECT_EQ(d.mFilters[0].mX1, x1);
  EXPECT_EQ(d.mEnvelope.mHoldCount, holdCount);
  EXPECT_EQ(d.mEnvelope.mAttackCoef, std::pow(10.0, -1.0 / (48000.0 * 0.01)));
  // A hold of 0.2 s at 48 kHz is 9600 samples.
  EXPECT_EQ(d.mEnvelope.mHoldSamples, 9600);
}

TEST_F(LevelDetectorTest, ConstantInputSettlesAtTwoHundredOneThreeHundredFirsts) {
  for (double x : {0.0, 0.25, 1.0}) {
    Reset(48000.0, 0.0, 0.0, 0.0);  // the envelope follows the level at once
    for (int i = 0; i < 48000; ++i) ProcessLevelDetector(d, x, -x, false);
    // The expected value includes a 1e-15 offset, so x = 0 settles slightly above zero. For x =
    // 0.25 it settles near 0.1669. Both smoothing stages reach the same value, and mPeak equals x.
    const double settled = (x + 1e-15) * 201.0 / 301.0;
    EXPECT_NEAR(d.mSmooth1, settled, settled * 1e-9) << x;
    EXPECT_NEAR(d.mSmooth2, settled, settled * 1e-9) << x;
    EXPECT_EQ(d.mSmooth2Copy, d.mSmooth2);
    EXPECT_EQ(d.mPeak, x);
    // The envelope is the scaled level (or 0 below its floor).
    const double level = d.mSmooth2 * d.mLevelScale;
    EXPECT_EQ(d.mEnvelope.mValue, level < 1e-8 ? 0.0 : level) << x;
  }
}

TEST_F(LevelDetectorTest, SineInThePassBandReadsAsItsAmplitude) {
  const double rate = 48000.0;
  struct Case {
    double freq;
    bool preFilter;
    double expected;  // relative to the amplitude
    double tolerance;
  } cases[] = {
      {1000.0, false, 603.0 / 602.0, 0.01},
      {1000.0, true, 603.0 / 602.0, 0.02},
      {50.0, true, 0.028, 0.005},  // 300 Hz high-pass: (50/300)^2
  };
  for (const Case& c : cases) {
    Reset(rate);
    const double amplitude = 0.5;
    double sum = 0.0;
    // One second settles the filters, then one second of the scaled level is averaged.
    const int settle = 48000, measure = 48000;
    for (int i = 0; i < settle + measure; ++i) {
      const double x = amplitude * std::sin(2.0 * kTestPi * c.freq * i / rate);
      ProcessLevelDetector(d, x, x, c.preFilter);
      if (i >= settle) sum += d.mSmooth2 * d.mLevelScale;
    }
    EXPECT_NEAR(sum / measure / amplitude, c.expected, c.tolerance) << c.freq << " " << c.preFilter;
  }
}

TEST_F(LevelDetectorTest, PeakHoldFollowsRisesHoldsTwoSecondsThenFalls) {
  const double rate = 1000.0;  // hold of 2000 samples
  Reset(rate, 0.0, 0.0, 0.05);
  // A ramp in steps of 0.005 up to 1.0. With zero attack the envelope follows it, and the peak
  // hold matches the envelope.
  for (int i = 1; i <= 200; ++i) ProcessLevelDetector(d, i * 0.005, i * 0.005, false);
  const double peak = d.mPeakHold.mValue;
  EXPECT_EQ(peak, d.mEnvelope.mValue);
  // For exactly 2000 samples the peak hold stays put while the envelope releases. On sample 2001
  // the peak hold starts to fall.
  for (int n = 1; n <= 2000; ++n) {
    ProcessLevelDetector(d, 0.0, 0.0, false);
    ASSERT_EQ(d.mPeakHold.mValue, peak) << n;
  }
  EXPECT_LT(d.mEnvelope.mValue, peak);
  ProcessLevelDetector(d, 0.0, 0.0, false);
  EXPECT_LT(d.mPeakHold.mValue, peak);
  EXPECT_EQ(d.mPeakHold.mState, kEnvRelease);
}

TEST_F(LevelDetectorTest, PreFilterRunsSeparateSectionsPerSide) {
  Reset(48000.0);
  ProcessLevelDetector(d, 0.5, -0.25, true);
  // Section 0 takes the left input and section 1 the right, each plus 1e-24. Sections 6 and 7 take
  // the outputs of 0 and 1, and the remaining sections stay untouched after one sample.
  EXPECT_EQ(d.mFilters[0].mX1, 0.5 + 1e-24);
  EXPECT_EQ(d.mFilters[1].mX1, -0.25 + 1e-24);
  EXPECT_EQ(d.mFilters[6].mX1, d.mFilters[0].mOut + 1e-24);
  EXPECT_EQ(d.mFilters[7].mX1, d.mFilters[1].mOut + 1e-24);
  for (int i : {2, 3, 4, 5, 8, 9, 10, 11}) EXPECT_EQ(d.mFilters[i].mX1, 0.0) << i;
  ProcessLevelDetector(d, 0.5, -0.25, false);
  // Without the switch the sections are not stepped, so section 0 does not shift its previous
  // input into mX2.
  EXPECT_EQ(d.mFilters[0].mX2, 0.0);  // not stepped without the switch
}

}  // namespace
}  // namespace varnolt
