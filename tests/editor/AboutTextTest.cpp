// The About text, line by line, for the deliverable this test binary is built as.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "editor/AboutBox.h"
#include "tests/support/PluginFixture.h"

namespace varnolt {
namespace {


// Each '0' of the pattern stands for a digit, '#' for a digit or a blank, 'A' and 'a' for an
// upper- and lower-case letter; everything else stands for itself.
bool Matches(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char t = text[i], p = pattern[i];
    const bool ok = p == '0'   ? std::isdigit(static_cast<unsigned char>(t))
                    : p == '#' ? (t == ' ' || std::isdigit(static_cast<unsigned char>(t)))
                    : p == 'A' ? std::isupper(static_cast<unsigned char>(t))
                    : p == 'a' ? std::islower(static_cast<unsigned char>(t))
                               : t == p;
    if (!ok) return false;
  }
  return true;
}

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
    if (i == 3 || i == 4) continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
  // "Feb 22 2024" and "06:41:27": the compiler's date and time of the build.
  EXPECT_TRUE(lines[3].starts_with("Build date: ") && Matches(lines[3].substr(12), "Aaa #0 0000")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("Build time: ") && Matches(lines[4].substr(12), "00:00:00")) << lines[4];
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
