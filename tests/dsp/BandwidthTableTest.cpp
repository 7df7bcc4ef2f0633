/*
 * Checks the biquad bandwidth table and its lookup. The table has 22041 rows whose frequency
 * column is (i + 10) / 44100 to six decimals and whose factor column holds three-decimal values
 * that never fall, 655 distinct ones in all; a set of pinned rows fixes exact values. The lookup
 * tests show which row BiquadBandwidthIndex picks for a frequency at a rate, including both
 * clamped ends and NaN, and that BiquadBandwidthFactor returns that row's factor.
 */
#include "engine/dsp/BandwidthTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace varnolt {
namespace {

const auto& kTable = kBiquadBandwidthTable;

TEST(BandwidthTableTest, FrequencyColumnIsTheRowFrequencyToSixDecimals) {
  ASSERT_EQ(kTable.size(), 22041u);
  for (int i = 0; i < kBiquadBandwidthTableSize; ++i) {
    const double exact = (i + 10) / 44100.0;
    // Rounding to six decimals moves a value by at most half a millionth; the extra 1e-12 absorbs
    // the error of the stored double.
    ASSERT_NEAR(kTable[i].mFrequency, exact, 0.5e-6 + 1e-12) << i;
    const double micro = kTable[i].mFrequency * 1e6;
    ASSERT_NEAR(micro, std::round(micro), 1e-6) << i;
  }
}

TEST(BandwidthTableTest, FactorHasThreeDecimalsRisesMonotonicallyWith655Steps) {
  std::set<long> distinct;
  for (int i = 0; i < kBiquadBandwidthTableSize; ++i) {
    const double milli = kTable[i].mFactor * 1000.0;
    ASSERT_NEAR(milli, std::round(milli), 1e-9) << i;
    // Exact equality: the stored double must be the one nearest the three-decimal value, not
    // merely close to it.
    ASSERT_EQ(kTable[i].mFactor, std::round(milli) / 1000.0) << i;  // the nearest double
    if (i > 0) {
      ASSERT_GE(kTable[i].mFactor, kTable[i - 1].mFactor) << i;
    }
    distinct.insert(std::lround(milli));
  }
  EXPECT_EQ(distinct.size(), 655u);
  EXPECT_EQ(kTable.front().mFactor, 0.951);
  EXPECT_EQ(kTable.back().mFactor, 1.886);
}

TEST(BandwidthTableTest, TellingRows) {
  struct Row {
    int i;
    double frequency, factor;
  } rows[] = {{0, 0.000227, 0.951},     {1000, 0.022902, 0.953},  {2105, 0.047959, 0.96},
              {6249, 0.141927, 1.000},  {11025, 0.250227, 1.077}, {15181, 0.344467, 1.200},
              {19644, 0.445669, 1.500}, {21647, 0.491088, 1.800}, {22040, 0.500000, 1.886}};
  for (const Row& r : rows) {
    EXPECT_EQ(kTable[r.i].mFrequency, r.frequency) << r.i;
    EXPECT_EQ(kTable[r.i].mFactor, r.factor) << r.i;
  }
  // 0.96 and 1.0 appear first at their rows.
  EXPECT_LT(kTable[2104].mFactor, 0.96);
  EXPECT_LT(kTable[6248].mFactor, 1.0);
}

TEST(BandwidthTableTest, Lookup) {
  // Worked: row i stands for i + 10 Hz at 44100, so 1010 Hz and 1010.9 Hz both give row 1000; 2000
  // Hz at 48000 scales to 1837.5 Hz at 44100, row 1827; zero, negative, NaN, half the rate and
  // beyond, and an overflowing ratio all clamp to the first or last row.
  struct Case {
    double freq, rate;
    int row;
  } cases[] = {
      {0.0, 44100.0, 0},           {10.0, 44100.0, 0},        {11.0, 44100.0, 1},
      {1010.0, 44100.0, 1000},     {1010.9, 44100.0, 1000},   {22050.0, 44100.0, 22040},
      {30000.0, 44100.0, 22040},   {-50.0, 44100.0, 0},       {NAN, 44100.0, 0},
      {24000.0, 48000.0, 22040},   {2000.0, 48000.0, 1827},   {1e300, 1e-300, 22040},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiquadBandwidthIndex(c.freq, c.rate), c.row) << c.freq << " at " << c.rate;
    EXPECT_EQ(BiquadBandwidthFactor(c.freq, c.rate), kTable[c.row].mFactor);
  }
}

}  // namespace
}  // namespace varnolt
