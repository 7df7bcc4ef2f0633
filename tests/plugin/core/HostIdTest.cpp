/*
 * Checks the mapping between host names and numeric host ids. HostIdFromName matches names
 * regardless of case and within longer names, with the first table entry found deciding the id. An
 * empty, null or unknown name gives 0. Only the first 255 characters are searched. HostDisplayName
 * writes a name for each id from 1 to 60 and "Unknown" for anything else.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/HostId.h"

namespace varnolt::test {
namespace {

TEST(HostId, NamesMapInTableOrder) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {
      {"VST Live", 57},           {"Ableton Live 11 Suite", 9}, {"WaveLab Elements 11", 32},
      {"WaveLab Pro 11", 31},     {"REAPER", 1},                {"Cubase Pro 12", 3},
      {"Studio One", 0},          {"PreSonus Studio One 6", 26}, {"reaper live", 1},
      {"Kv_ElementFX", 51},       {"Element", 51},              {"Ardour", 28},
      {"Mixbus32C", 50},          {"Reason", 36},               {"Bitwig Studio", 34},
      {"ProTools", 2},            {"Standalone", 24},           {"www", 35},
      {"Blue Cat's VST Host", 44}, {"", 0},                     {"Nothing Known", 0},
      {"iZotope VST3 Host", 60},  {"Equalizer APO", 58},        {"AudioGridderServer", 56},
  };
  for (const auto& c : cases) EXPECT_EQ(HostIdFromName(c.name), c.id) << c.name;
  EXPECT_EQ(HostIdFromName(nullptr), 0);
}

TEST(HostId, OnlyTheFirst255CharactersCount) {
  // 250 filler characters put the match across the 255-character cut, so it is not found; 249 make
  // it end exactly at character 255.
  EXPECT_EQ(HostIdFromName((std::string(250, 'x') + "reaper").c_str()), 0) << "match straddles the cut";
  EXPECT_EQ(HostIdFromName((std::string(249, 'x') + "reaper").c_str()), 1);
  EXPECT_EQ(HostIdFromName((std::string(294, 'x') + "reaper").c_str()), 0);
}

TEST(HostId, DisplayNames) {
  struct Case {
    int id;
    const char* name;
  } cases[] = {{0, "Unknown"},     {-1, "Unknown"},        {61, "Unknown"},     {1, "Reaper"},
               {9, "Ableton Live"}, {24, "Standalone"},    {51, "Kushview Element"},
               {57, "VST Live"},    {60, "Izotope VST3 Host"}, {11, "n-Track Studio"}};
  for (const auto& c : cases) {
    // Starting from "stale" shows the output is replaced, including by "Unknown" for 0, -1 and 61.
    std::string out = "stale";
    HostDisplayName(c.id, out);
    EXPECT_EQ(out, c.name) << c.id;
  }
  for (int id = 1; id <= 60; ++id) {
    std::string out;
    HostDisplayName(id, out);
    EXPECT_NE(out, "Unknown") << id;
  }
}

}  // namespace
}  // namespace varnolt::test
