/*
 * Tests the loudest-channel search. FindLoudestChannel, FindLoudestOf8 and FindLoudestOf4 return
 * the index of the largest level that is at or above the threshold, or -1 when no level reaches
 * it. For equal largest levels, the 32- and 8-channel versions return the highest index, while
 * FindLoudestOf4 returns -1. Random trials with frequent ties compare the 32-channel result
 * against a linear scan.
 */
#include "engine/dsp/LoudestChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace varnolt {
namespace {

// `levels` lists overrides, and every other channel gets `rest`.
struct Case {
  const char* name;
  std::vector<std::pair<int, double>> levels;  // index, level; all others `rest`
  double rest;
  double threshold;
  int expected;
};

TEST(FindLoudestChannelTest, Cases) {
  // "all equal" expects 31 because a tie goes to the last index. "all silent" expects -1 because
  // -144 is below -90.
  const Case cases[] = {
      {"all equal", {}, -20.0, -90.0, 31},
      {"all equal under threshold", {}, -20.0, -10.0, -1},
      {"all silent", {}, -144.0, -90.0, -1},
      {"single loudest first", {{0, -10.0}}, -144.0, -90.0, 0},
      {"single loudest inside", {{13, -10.0}}, -144.0, -90.0, 13},
      {"single loudest last", {{31, -10.0}}, -144.0, -90.0, 31},
      {"tie in a first match", {{0, -10.0}, {1, -10.0}}, -144.0, -90.0, 1},
      {"tie across halves", {{3, -10.0}, {17, -10.0}}, -144.0, -90.0, 17},
      {"tie of three", {{5, -6.0}, {9, -6.0}, {30, -6.0}}, -50.0, -90.0, 30},
      {"level equal to threshold wins", {{8, -40.0}}, -144.0, -40.0, 8},
      {"just below threshold", {{8, -40.000001}}, -144.0, -40.0, -1},
      {"louder beats later", {{2, -3.0}, {29, -3.5}}, -144.0, -90.0, 2},
  };
  for (const Case& c : cases) {
    double levels[32];
    std::fill(levels, levels + 32, c.rest);
    for (auto [i, v] : c.levels) levels[i] = v;
    EXPECT_EQ(FindLoudestChannel(levels, 32, c.threshold), c.expected) << c.name;
  }
}

TEST(FindLoudestChannelTest, HighestIndexAmongTheLoudest) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(0, 5);
  for (int trial = 0; trial < 2000; ++trial) {
    double levels[32];
    // Only six values from -60 to -10 are possible, so ties are common.
    for (double& v : levels) v = -60.0 + 10.0 * step(rng);  // many ties
    const double top = *std::max_element(levels, levels + 32);
    int expected = -1;
    // The reference keeps the last index that holds the maximum.
    for (int i = 0; i < 32; ++i)
      if (levels[i] == top) expected = i;
    EXPECT_EQ(FindLoudestChannel(levels, 32, -90.0), expected);
    // A threshold above the maximum yields -1.
    EXPECT_EQ(FindLoudestChannel(levels, 32, top + 1.0), -1);
  }
}

TEST(FindLoudestOf8Test, SameTournament) {
  const double tie[8] = {-5, -9, -5, -9, -9, -9, -9, -9};
  EXPECT_EQ(FindLoudestOf8(tie, -90.0), 2);
  const double single[8] = {-50, -50, -50, -50, -50, -50, -1, -50};
  EXPECT_EQ(FindLoudestOf8(single, -90.0), 6);
  // A threshold equal to the loudest level still selects it, while one just above it yields -1.
  EXPECT_EQ(FindLoudestOf8(single, -1.0), 6);
  EXPECT_EQ(FindLoudestOf8(single, -0.5), -1);
}

TEST(FindLoudestOf4Test, Cases) {
  struct Case4 {
    double levels[4];
    double threshold;
    int expected;
  } cases[] = {
      {{-10, -20, -30, -40}, -90, 0},
      {{-40, -30, -20, -10}, -90, 3},
      {{-10, -20, -10, -40}, -90, -1},  // shared largest level
      {{-95, -96, -97, -98}, -90, -1},  // all below
      {{-95, -85, -97, -98}, -90, 1},
      {{-90, -91, -92, -93}, -90, 0},   // equal to the threshold is not below
  };
  for (const Case4& c : cases) EXPECT_EQ(FindLoudestOf4(c.levels, c.threshold), c.expected);
}

}  // namespace
}  // namespace varnolt
