// Initial buses and the host's arrangement proposals, answered per host.
#include "tests/vst3/HostTool.h"

namespace vst3test {
namespace {

// The bus lines printed after a proposal (or the initial ones for an empty proposal).
struct Answer {
  std::string verdict;  // "accepted", "refused", or "" for the initial buses
  std::vector<std::string> buses;
};

Answer Propose(const std::string& host, const std::string& proposal) {
  std::vector<std::string> args = {"buses", Bundle(), "--host", host};
  if (!proposal.empty()) args.insert(args.end(), {"--propose", proposal});
  const ToolResult r = RunTool(args);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  Answer a;
  bool after = proposal.empty();
  for (const auto& l : r.Lines()) {
    if (l.rfind("propose ", 0) == 0) {
      a.verdict = l.substr(l.rfind(' ') + 1);
      after = true;
    } else if (after && (l.rfind("in bus", 0) == 0 || l.rfind("out bus", 0) == 0)) {
      a.buses.push_back(l);
    }
  }
  return a;
}

const std::vector<std::string> kStereoBuses = {
    "in bus \"Input 1 (1-2)\" channels 2 arrangement 0x3 type main flags 1",
    "out bus \"Output 1 (1-2)\" channels 2 arrangement 0x3 type main flags 1"};
const std::vector<std::string> kMonoBuses = {
    "in bus \"Input 1 (1-1)\" channels 1 arrangement 0x80000 type main flags 1",
    "out bus \"Output 1 (1-1)\" channels 1 arrangement 0x80000 type main flags 1"};

TEST(Vst3Buses, InitialBusesAreOneStereoPairMainAndActive) {
  EXPECT_EQ(Propose("REAPER", "").buses, kStereoBuses);
}

struct Case {
  const char* host;
  const char* proposal;  // channel counts or speaker masks, IN:OUT, '+' between buses
  const char* verdict;
  std::vector<std::string> buses;
};

TEST(Vst3Buses, ProposalsAreMatchedByChannelCountPerBus) {
  const std::vector<Case> cases = {
      {"REAPER", "2:2", "accepted", kStereoBuses},
      {"REAPER", "1:1", "accepted", kMonoBuses},
      {"REAPER", "1:2", "refused", kStereoBuses},
      {"REAPER", "2:1", "refused", kStereoBuses},
      {"REAPER", "2+2:2", "refused", kStereoBuses},
      {"REAPER", "2:2+2", "refused", kStereoBuses},
      {"REAPER", "4:4", "refused", kStereoBuses},
      {"REAPER", "-:2", "refused", kStereoBuses},
      // Two speakers other than left/right: taken as proposed.
      {"REAPER", "0x30:0x30", "accepted",
       {"in bus \"Input 1 (1-2)\" channels 2 arrangement 0x30 type main flags 1",
        "out bus \"Output 1 (1-2)\" channels 2 arrangement 0x30 type main flags 1"}},
      // These two hosts keep the initial buses whatever matching layout they propose.
      {"Ardour", "1:1", "accepted", kStereoBuses},
      {"Mixbus32C 7", "1:1", "accepted", kStereoBuses},
      {"Ardour", "1:2", "refused", kStereoBuses},
      // Identification goes by the name the host application reports.
      {"ardour-7.3.0", "1:1", "accepted", kStereoBuses},
      {"Cubase Pro 12", "1:1", "accepted", kMonoBuses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " proposes " + c.proposal);
    const Answer a = Propose(c.host, c.proposal);
    EXPECT_EQ(a.verdict, c.verdict);
    EXPECT_EQ(a.buses, c.buses);
  }
}

TEST(Vst3Buses, RefusedProposalKeepsTheLastAcceptedBuses) {
  const ToolResult r = RunTool({"buses", Bundle(), "--host", "REAPER", "--propose", "1:1", "--propose", "2+1:2"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  auto lines = r.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 3], "propose 2+1:2: refused");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), kMonoBuses);
}

}  // namespace
}  // namespace vst3test
