// The manual's reference facts against a plug-in instance: every host parameter in its table with
// the name, range, default and automation the host sees; the plug-in's version; the latency the
// plug-in reports for each pre-delay, in samples and in ms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PluginFixture.h"
#include "tests/support/RecordingHostLink.h"

namespace varnolt::test {
namespace {

using Row = std::vector<std::string>;

std::string ManualText() {
  std::ifstream in(VARNOLT_MANUAL_MARKDOWN);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rows of the Markdown table whose first header cell is `firstHeader` (header row first,
// the separator row left out); empty when there is none.
std::vector<Row> Table(const std::string& text, const std::string& firstHeader) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != '|') {
      if (!rows.empty() && rows[0][0] == firstHeader) return rows;
      rows.clear();
      continue;
    }
    Row cells;
    size_t from = 1;
    for (size_t to; (to = line.find('|', from)) != std::string::npos; from = to + 1)
      cells.push_back(Trim(line.substr(from, to - from)));
    if (cells.empty() || cells[0].starts_with("---")) continue;
    rows.push_back(cells);
  }
  if (!rows.empty() && rows[0][0] == firstHeader) return rows;
  return {};
}

bool Contains(const std::string& cell, const std::string& part) { return cell.find(part) != std::string::npos; }

// "Mute Ch1 … Mute Ch32" and "OUT:Ch01 Strength … OUT:Ch32 Strength" stand for every name between.
std::vector<std::string> NamesOfRow(const std::string& cell) {
  static const std::regex kRun(R"(^(.*?)(\d+)(.*) … (.*?)(\d+)(.*)$)");
  std::smatch m;
  if (!std::regex_match(cell, m, kRun) || m[1] != m[4] || m[3] != m[6]) return {cell};
  std::vector<std::string> names;
  const int width = int(m[2].length());
  for (int n = std::stoi(m[2]); n <= std::stoi(m[5]); ++n) {
    char num[16];
    std::snprintf(num, sizeof num, "%0*d", width, n);
    names.push_back(m[1].str() + num + m[3].str());
  }
  return names;
}

TEST(Manual, ParameterTableIsTheHostsView) {
  const std::vector<Row> table = Table(ManualText(), "Host parameter");
  ASSERT_FALSE(table.empty()) << "no parameter table in " << VARNOLT_MANUAL_MARKDOWN;
  const Row& header = table[0];
  ASSERT_EQ(header, (Row{"Host parameter", "Range", "Default", "Host automation"}));
  std::map<std::string, const Row*> byName;
  for (size_t r = 1; r < table.size(); ++r)
    for (const std::string& name : NamesOfRow(table[r][0])) EXPECT_TRUE(byName.emplace(name, &table[r]).second) << name;

  auto plug = MakeTestPlug();
  for (int i = 0; i < plug->NParams(); ++i) {
    const iplug::IParam& p = *plug->GetParam(i);
    SCOPED_TRACE(p.GetName());
    const auto it = byName.find(p.GetName());
    if (it == byName.end()) {
      ADD_FAILURE() << "missing";
      continue;
    }
    const Row& row = *it->second;
    byName.erase(it);
    ASSERT_EQ(row.size(), header.size());
    const std::string &range = row[1], &def = row[2], &automation = row[3];
    EXPECT_TRUE(Contains(range, p.GetDisplay(p.GetMin()))) << range;
    EXPECT_TRUE(Contains(range, p.GetDisplay(p.GetMax()))) << range;
    EXPECT_TRUE(Contains(range, p.GetLabel())) << range;
    // A short list of choices is given in full.
    if (p.Type() == iplug::IParam::kTypeEnum && p.NDisplayTexts() <= 4) {
      for (int k = 0; k < p.NDisplayTexts(); ++k) {
        EXPECT_TRUE(Contains(range, p.GetDisplayTextAtIdx(k).second)) << range;
      }
    }
    EXPECT_TRUE(def.starts_with(p.GetDisplay(p.GetDefault()))) << def;
    EXPECT_TRUE(Contains(def, p.GetLabel())) << def;
    EXPECT_EQ(automation.starts_with("no"), !p.GetCanAutomate()) << automation;
  }
  for (const auto& [name, row] : byName) ADD_FAILURE() << "a row for a parameter the plug-in does not have: " << name;
}

TEST(Manual, NamesThePluginsVersion) {
  auto plug = MakeTestPlug();
  const std::string version = plug->GetPluginVersionStr().substr(1);  // "v2.1.0"
  EXPECT_TRUE(Contains(ManualText(), "Version " + version)) << version;
}

TEST(Manual, LatencyTableIsWhatThePluginReports) {
  const std::vector<Row> table = Table(ManualText(), "PreDelay");
  ASSERT_FALSE(table.empty()) << "no latency table in " << VARNOLT_MANUAL_MARKDOWN;
  ASSERT_EQ(table[0], (Row{"PreDelay", "samples", "at 44.1 kHz", "at 48 kHz", "at 96 kHz"}));
  const double rates[] = {44100, 48000, 96000};
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link, "Ardour");  // a host that takes the latency within the change
  const iplug::IParam& preDelay = *plug->GetParam(kPreDelay_mode);
  ASSERT_EQ(int(table.size()), 1 + preDelay.NDisplayTexts());
  for (int k = 0; k < preDelay.NDisplayTexts(); ++k) {
    const auto& [value, name] = preDelay.GetDisplayTextAtIdx(k);
    HostSets(*plug, kPreDelay_mode, value);
    const int samples = plug->GetLatency();
    const Row& row = table[1 + k];
    SCOPED_TRACE(name);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], name);
    EXPECT_EQ(row[1], std::to_string(samples));
    for (int r = 0; r < 3; ++r) {
      char ms[32];
      std::snprintf(ms, sizeof ms, "%.1f ms", 1000.0 * samples / rates[r]);
      EXPECT_EQ(row[2 + r], ms);
    }
  }
}

}  // namespace
}  // namespace varnolt::test
