// The About text, line by line, for the deliverable this test binary is built as.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "editor/AboutBox.h"
#include "tests/support/PluginFixture.h"

namespace varnolt {
namespace {


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AboutText, LineByLine) {
  auto plug = test::MakeTestPlug(nullptr, "REAPER");
  plug->SetSampleRate(48000.0);
  plug->SetBlockSize(256);
  plug->SetChannelConnections(2, 2);
  plug->SetLatency(1024);

  const std::string text = AboutText(*plug);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 17u);
  // The API names and the widest channel configuration of each deliverable.
  const char* kApi = kFormat.api == iplug::kAPIVST3 ? "VST3" : kFormat.api == iplug::kAPIVST2 ? "VST2" : "AAX";
  const std::string ch = kFormat.api == iplug::kAPIVST2 ? "64" : "2";
  const std::string expected[17] = {
      "Manufacturer: Keldrith",
      "Plugin name: Varnolt",
      "Version: 2.1.0",
      "",  // build date: checked by its form below
      "",  // build time
      "",
      std::string("Format: ") + kApi + " x64 (INTEL, CAIRO, X11)",
      "Host: Reaper",
      "Channels: 2-2 (" + ch + "-" + ch + ")",
      "Plugin delay: 1024 smp (21.3 ms)",
      "Sample Rate: 48000.00 Hz",
      "Block Size: 256 smp",
      "",
      "Trademarks:",
      "VST/VST3: Steinberg Media Technologies GmbH",
      "AAX: Avid Technology Inc.",
      "AU: Apple Inc.",
  };
  for (int i = 0; i < 17; ++i) {
    if (i != 3 && i != 4) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_TRUE(std::regex_match(lines[3], std::regex("Build date: [A-Z][a-z]{2} [ 123][0-9] [0-9]{4}"))) << lines[3];
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("Build time: [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << lines[4];
}

TEST(AboutText, UnidentifiedHostAndNoLatency) {
  auto plug = test::MakeTestPlug();
  plug->SetSampleRate(44100.0);
  const std::vector<std::string> lines = Lines(AboutText(*plug));
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[7], "Host: Unknown");
  EXPECT_EQ(lines[9], "Plugin delay: 0 smp (0.0 ms)");
}

}  // namespace
}  // namespace varnolt
