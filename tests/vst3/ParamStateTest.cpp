// Parameters as the host lists them, and the state the host saves and restores.
#include "tests/vst3/HostTool.h"

namespace vst3test {
namespace {

// Runs the tool's parameter listing with no state loaded, so every value checked here is the
// plug-in's default.
TEST(Vst3Params, HostSeesAll309WithTitlesUnitsStepsDefaultsAndTexts) {
  const ToolResult r = RunTool({"params", Bundle()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The tool's own count line and the parsed table must agree, so a parse that drops rows fails
  // the size check even if the count line is right.
  EXPECT_TRUE(r.Has("count: 309"));
  const auto table = ParamTable(r);
  ASSERT_EQ(table.size(), 309u);

  // Every field is kept as the text the tool prints, so steps and flags are compared as strings
  // rather than numbers.
  struct Row {
    int id;
    const char* title;
    const char* units;
    const char* steps;
    const char* defaultText;
    const char* flags;  // 1 automatable, 8 list
  };
  const Row rows[] = {
      {0, "GUI Scale", "", "0", "1.00", "0"},
      {1, "Toggle Tooltips", "", "1", "On", "8"},
      {2, "Plugin Mode", "", "33", "Int. Mixer", "9"},
      {3, "Channel Count", "", "31", "8", "9"},
      {6, "PreDelay", "", "2", "Off", "9"},
      {7, "NoiseGate", "dBFS", "0", "-INF", "1"},
      {8, "Mix Mode", "", "3", "Auto Bal.", "9"},
      {14, "Write Automation Off/On", "", "1", "Off", "9"},
      {21, "PreGain Ch1", "dB", "0", "0.0", "1"},
      {272, "Weight Ch32", "dB", "0", "0.0", "1"},
      {273, "OUT:Ch01 Strength", "dB", "0", "-144.0", "1"},
      {304, "OUT:Ch32 Strength", "dB", "0", "-144.0", "1"},
      {305, "Online Update Check", "", "1", "On", "8"},
      {308, "Reverse Mixing Off/On", "", "1", "Off", "9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // at() throws when an id is missing, and gtest reports that as a failure of this row.
    const auto& f = table.at(row.id);
    EXPECT_EQ(f[kTitle], row.title);
    EXPECT_EQ(f[kUnits], row.units);
    EXPECT_EQ(f[kSteps], row.steps);
    EXPECT_EQ(f[kDefaultText], row.defaultText);
    EXPECT_EQ(f[kFlags], row.flags);
  }
  EXPECT_EQ(table.at(8)[kTexts], "Off|Auto|Auto Bal.|Prio");
  EXPECT_EQ(table.at(6)[kTexts], "Off|Short|Long");
  // Plugin Mode has 33 steps, so it has 34 entries; only the first 33 characters are pinned: the
  // names "Int. Mixer", "Ext. Mixer" and "Send CH 1" with their separators make 32, plus the "S"
  // that begins the next name.
  EXPECT_EQ(table.at(2)[kTexts].substr(0, 33), "Int. Mixer|Ext. Mixer|Send CH 1|S");

  int notAutomatable = 0;
  // Counts parameters whose flags lack bit 1. Of the sampled rows, ids 0 ("0"), 1 ("8") and 305
  // ("8") qualify, so a total of 3 means no other parameter is non-automatable.
  for (const auto& [id, f] : table) notAutomatable += (std::stoi(f[kFlags]) & 1) == 0;
  EXPECT_EQ(notAutomatable, 3);
}

TEST_F(ToolTest, StateRoundTripsThroughTheHost) {
  const std::string state = Path("state.bin");
  // Sets list entries by name, a dB value, an integer count and a per-channel gain, then writes
  // the state to a file.
  const ToolResult save = RunTool({"run", Bundle(), "--instance", "--set", "Mix Mode=Prio", "--set",
                                   "NoiseGate=-40", "--set", "Channel Count=4", "--set", "PreGain Ch1=6",
                                   "--set", "Plugin Mode=Send CH 3", "--state-out", state});
  ASSERT_EQ(save.exitCode, 0) << save.out;

  std::ifstream f(state, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Needs at least 36 bytes, so the 4-byte tag at the front and the 4-byte word at the end both
  // lie inside the buffer.
  ASSERT_GE(bytes.size(), 36u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::vector<char>(bytes.end() - 4, bytes.end()), std::vector<char>(4, 0)) << "bypass word";

  // A separate tool run, so the values read back can only have come from the file.
  const ToolResult load = RunTool({"params", Bundle(), "--state-in", state});
  ASSERT_EQ(load.exitCode, 0) << load.out;
  EXPECT_TRUE(load.Has("state load ok"));
  const auto table = ParamTable(load);
  EXPECT_EQ(table.at(8)[kValueText], "Prio");
  EXPECT_EQ(table.at(7)[kValueText], "-40.0");
  EXPECT_EQ(table.at(3)[kValueText], "4");
  EXPECT_EQ(table.at(21)[kValueText], "6.0");
  EXPECT_EQ(table.at(2)[kValueText], "Send CH 3");
  // Parameter 9 was never set, so its value text must still match its default text.
  EXPECT_EQ(table.at(9)[kValueText], table.at(9)[kDefaultText]);  // untouched ones keep their defaults
}

TEST_F(ToolTest, BrokenStatesAreReportedAsFailure) {
  // A whole state block, without the bypass word after it (that nothing moved is checked in-process).
  const std::string saved = Path("saved.bin");
  // Saves a real state so the truncated case below starts from valid bytes.
  ASSERT_EQ(RunTool({"run", Bundle(), "--instance", "--set", "Channel Count=4", "--state-out", saved}).exitCode, 0);
  std::ifstream f(saved, std::ios::binary);
  std::string block((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(block.size(), 36u);
  // Drops the trailing 4-byte bypass word. The size check above guarantees that some of the state
  // block is left.
  block.resize(block.size() - 4);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"header cut short", std::string("RIFF\x10\x00\x00", 7)},
      {"nothing at all", ""},
      {"no room for the bypass word", block},
      {"not a state at all", std::string("\x01\x00\x00\x00 some other plug-in's bytes", 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("bad.bin");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the tool reads it. Each case overwrites the same file.
    std::ofstream(file, std::ios::binary) << c.bytes;
    const ToolResult r = RunTool({"params", Bundle(), "--state-in", file});
    // Each damaged input must give exit code 3 and the failure line, never the "state load ok"
    // seen on success.
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_TRUE(r.Has("state load failed")) << r.out;
  }
}

}  // namespace
}  // namespace vst3test
