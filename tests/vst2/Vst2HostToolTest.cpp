// The built Varnolt-vst2 library driven by the project's host tool, with the same commands
// as a VST3 bundle: information, parameters, processing, state and host requests.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/support/RunCommand.h"
#include "tests/vst2/FakeVst2Host.h"
#include "tools/host/AudioFile.h"

namespace varnolt::test {
namespace {

namespace fs = std::filesystem;

using ToolResult = CommandResult;

ToolResult RunTool(const std::string& args) { return RunCommand(std::string(HOST_TOOL) + " " + args); }

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Vst2HostTool : public testing::Test {
 protected:
  void SetUp() override {
    mDir = fs::temp_directory_path() / ("varnolt-vst2-tool-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::string Path(const std::string& name) const { return (mDir / name).string(); }
  std::string Run(const std::string& args) { return std::string("run ") + VST2_LIBRARY + " " + args; }

  fs::path mDir;
};

TEST_F(Vst2HostTool, InfoShowsBothEntriesAndOneProgram) {
  const ToolResult r = RunTool(std::string("info ") + VST2_LIBRARY);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (const char* line : {"format: VST2", "entry VSTPluginMain: yes", "entry main: yes", "main equivalent: yes",
                           "parameters: 309", "programs: 1", "inputs: 64", "outputs: 64", "class 0 name: Varnolt",
                           "class 0 vendor: Keldrith", "class 0 version: 20100", "product: Varnolt"})
    EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
}

TEST_F(Vst2HostTool, ParamsListNamesUnitsAndDisplayTexts) {
  const ToolResult r = RunTool(std::string("params ") + VST2_LIBRARY);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (const char* line : {"count: 309\n", "\n2\tPlugin Mode\t\t0\t0.000000\tInt. Mixer\t", "\n7\tNoiseGate\tdBFS\t",
                           "\n14\tWrite Automation Off/On\t\t0\t0.000000\tOff\t",
                           "\n306\tPropagate sender gain O\t", "\n304\tOUT:Ch32 Strength\tdB\t0\t0.000000\t-144.0\t"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// The tool's output for a stereo file equals the plug-in called directly with the same
// blocks and transport, in 64-bit and in 32-bit processing.
TEST_F(Vst2HostTool, ProcessingEqualsThePlugInCalledDirectly) {
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 256, kFrames = 256 * 94;
  host::Audio in;
  in.sampleRate = kRate;
  in.channels.assign(2, std::vector<double>(kFrames));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i)
      in.channels[c][i] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * i / kRate) *
                                              (std::sin(2.0 * M_PI * 1.3 * i / kRate) > 0 ? 1.0 : 0.1));
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("in.wav"), in, host::SampleFormat::kFloat32, error)) << error;

  std::vector<std::vector<double>> expected(2, std::vector<double>(kFrames));
  {
    FakeVst2Host fake;
    Vst2Plug p;
    p.plug->SetChannelConnections(2, 2);
    p.plug->SetSampleRate(kRate);
    p.plug->SetBlockSize(kBlock);
    p.plug->OnReset();
    std::vector<double> inBlock[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
    for (int pos = 0; pos < kFrames; pos += kBlock) {
      iplug::ITimeInfo t;  // as the tool reports it: 120 bpm in 4/4, playing
      t.mSamplePos = pos;
      t.mPPQPos = pos / kRate * 2.0;
      t.mLastBar = 4.0 * std::floor(t.mPPQPos / 4.0);
      t.mTransportIsRunning = true;
      p.plug->SetTimeInfo(t);
      double* ins[2] = {inBlock[0].data(), inBlock[1].data()};
      double* outs[2] = {expected[0].data() + pos, expected[1].data() + pos};
      for (int c = 0; c < 2; ++c) std::copy_n(in.channels[c].data() + pos, kBlock, inBlock[c].data());
      p.plug->ProcessBlock(ins, outs, kBlock);
    }
  }

  for (const char* precision : {"64", "32"}) {
    SCOPED_TRACE(precision);
    const ToolResult r = RunTool(Run(std::string("--block 256 --out-bits 64 --precision ") + precision +
                                     " --instance --in " + Path("in.wav") + " --out " + Path("out.wav")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("arrangement (from input) accepted"), std::string::npos) << r.out;
    host::Audio out;
    ASSERT_TRUE(host::ReadAudioFile(Path("out.wav"), out, error)) << error;
    ASSERT_EQ(out.channels.size(), 2u);
    ASSERT_EQ(out.Frames(), static_cast<size_t>(kFrames));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kFrames; ++i) {
        const double want = precision[0] == '6' ? expected[c][i] : static_cast<float>(expected[c][i]);
        ASSERT_EQ(out.channels[c][i], want) << "channel " << c << " frame " << i;
      }
  }
}

TEST_F(Vst2HostTool, BankAndProgramChunksRoundTripAndARejectedChunkFails) {
  for (const char* kind : {"", "--program-chunk "}) {
    SCOPED_TRACE(*kind ? "program" : "bank");
    const std::string opts = std::string(kind) + "--tail 512 ";
    ToolResult r = RunTool(Run(opts + "--instance --state-out " + Path("fresh.bin")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    r = RunTool(Run(opts + "--instance --set \"Plugin Mode=Ext. Mixer\" --set \"Channel Count=4\" --state-out " +
                    Path("a.bin")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(ReadBytes(Path("a.bin")), ReadBytes(Path("fresh.bin")));

    r = RunTool(Run(opts + "--instance --state-in " + Path("a.bin") + " --state-out " + Path("b.bin")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("state load ok"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(Path("b.bin")), ReadBytes(Path("a.bin")));

    std::ofstream(Path("junk.bin"), std::ios::binary) << "RIFF\x10\x00\x00\x00 this is not a state";
    r = RunTool(Run(opts + "--instance --state-in " + Path("junk.bin")));
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find("state load failed"), std::string::npos) << r.out;
  }
}

// With Write Automation on, a mixer opens a write gesture on every output strength (not
// under Reason) and writes the gains of its active channels as automation.
TEST_F(Vst2HostTool, TheHostSeesWriteGesturesAndTheGainAutomation) {
  host::Audio in;
  in.channels.assign(4, std::vector<double>(48000));
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 48000; ++i) in.channels[c][i] = 0.2 * std::sin(2.0 * M_PI * (300.0 + 50.0 * c) * i / 48000.0);
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("four.wav"), in, host::SampleFormat::kFloat32, error)) << error;

  for (const char* hostName : {"REAPER", "Reason"}) {
    SCOPED_TRACE(hostName);
    const ToolResult r = RunTool(Run(std::string("--host ") + hostName + " --instance --in " + Path("four.wav") +
                                     " --set \"Channel Count=2\" --set \"Write Automation Off/On=On\" --events " +
                                     Path("events.txt")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::ifstream f(Path("events.txt"));
    std::vector<int> begins;
    std::map<int, int> writes;  // parameter -> automation requests
    std::string line;
    while (std::getline(f, line)) {
      std::istringstream s(line);
      long long pos;
      std::string kind;
      int id;
      s >> pos >> kind >> id;
      if (kind == "begin") begins.push_back(id);
      if (kind == "perform") ++writes[id];
    }
    std::vector<int> expected;
    if (std::string(hostName) != "Reason")
      for (int i = 0; i < kNumChannels; ++i) expected.push_back(kOutStrength_db0 + i);
    EXPECT_EQ(begins, expected);
    // One second of audio: a write every 50 ms at least, on the two active channels only.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GE(writes[kOutStrength_db0], 19);
    EXPECT_GE(writes[kOutStrength_db0 + 1], 19);
  }
}

// The library's state and automation go through the same checked, staged outputs as a bundle's:
// an output onto an input is refused, a full disk (a file size limit) is an error with its reason,
// and in both cases the user's file keeps its bytes.
TEST_F(Vst2HostTool, OutputsNeverReplaceAUsersFileOnFailure) {
  host::Audio in;
  in.channels.assign(1, std::vector<double>(24000, 0.1));
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("in.wav"), in, host::SampleFormat::kFloat32, error)) << error;
  std::ofstream(Path("old.bin")) << "kept";
  struct Case {
    const char* name;
    std::string command;
    const char* keeps;
    const char* message;
  };
  const Case cases[] = {
      {"state onto the input", Run("--instance --in " + Path("in.wav") + " --state-out " + Path("in.wav")), "in.wav",
       "is also an input"},
      {"automation onto the input", Run("--instance --in " + Path("in.wav") + " --automation " + Path("in.wav")),
       "in.wav", "is also an input"},
      {"state on a full disk", "ulimit -f 1; exec " + std::string(HOST_TOOL) + " " + Run("--instance --state-out " + Path("old.bin")),
       "old.bin", "(File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = ReadBytes(Path(c.keeps));
    const ToolResult r = c.command.rfind("ulimit", 0) == 0 ? RunCommand(c.command) : RunTool(c.command);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(Path(c.keeps)), before);
  }
}


// A gains CSV: the header line, then rows of numbers.
struct Csv {
  std::string header;
  std::vector<std::vector<double>> rows;
};

Csv ReadCsv(const std::string& path) {
  Csv csv;
  std::ifstream f(path);
  std::getline(f, csv.header);
  for (std::string line; std::getline(f, line);) {
    std::vector<double> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
    csv.rows.push_back(row);
  }
  return csv;
}

// One automix run of the same speakers through the library and through the VST3 bundle.
class Vst2AgainstVst3 : public Vst2HostTool {
 protected:
  void SetUp() override {
    Vst2HostTool::SetUp();
    host::Audio speaker;
    speaker.channels.assign(1, std::vector<double>(48000));
    for (int i = 0; i < 48000; ++i) speaker.channels[0][i] = 0.2 * std::sin(2.0 * M_PI * 300.0 * i / 48000.0);
    std::string error;
    for (const char* name : {"ann.wav", "ben.wav"})
      ASSERT_TRUE(host::WriteAudioFile(Path(name), speaker, host::SampleFormat::kFloat32, error)) << error;
  }
  ToolResult Automix(const std::string& plugin, const std::string& tag) {
    return RunTool("automix " + plugin + " " + Path("ann.wav") + " " + Path("ben.wav") + " --out-bits 64 --out " +
                   Path(tag + ".wav") + " --gains " + Path(tag + ".csv"));
  }
};

// The gains are the plug-in's plain values (dB) through either format, and no valid setting is
// called out of range.
TEST_F(Vst2AgainstVst3, TheGainsOfOneRunAreTheSameThroughBothFormats) {
  const ToolResult vst2 = Automix(VST2_LIBRARY, "vst2"), vst3 = Automix(VST3_BUNDLE, "vst3");
  ASSERT_EQ(vst2.exitCode, 0) << vst2.out;
  ASSERT_EQ(vst3.exitCode, 0) << vst3.out;
  EXPECT_EQ(vst2.out.find("outside the parameter's range"), std::string::npos) << vst2.out;
  const Csv a = ReadCsv(Path("vst2.csv")), b = ReadCsv(Path("vst3.csv"));
  EXPECT_EQ(a.header, "time_s,ann,ben");
  EXPECT_EQ(a.header, b.header);
  ASSERT_EQ(a.rows.size(), b.rows.size());
  ASSERT_FALSE(a.rows.empty());
  for (size_t r = 0; r < a.rows.size(); ++r) {
    ASSERT_EQ(a.rows[r].size(), b.rows[r].size()) << "row " << r;
    for (size_t c = 0; c < a.rows[r].size(); ++c)
      EXPECT_NEAR(a.rows[r][c], b.rows[r][c], 2e-4) << "row " << r << " column " << c;  // the CSV's last digit
  }
  // Two equal speakers share the mix: -6 dB each once it settles.
  EXPECT_NEAR(a.rows.back()[1], -6.02, 0.01);
}

// The ranges the tool checks settings against are the parameters' own, as they are shown.
TEST_F(Vst2HostTool, SettingsAreCheckedAgainstThePlainRanges) {
  struct Case {
    const char* setting;
    const char* warning;  // null: none
  };
  const Case cases[] = {
      {"NoiseGate=-50", nullptr},
      {"Channel Count=2", nullptr},
      {"Attack=0.05", nullptr},
      {"NoiseGate=5", "NoiseGate=5 is outside the parameter's range (-90 .. 0): set to 0.0 dBFS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const ToolResult r = RunTool(Run(std::string("--instance --set \"") + c.setting + "\""));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    if (c.warning)
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
    else
      EXPECT_EQ(r.out.find("outside"), std::string::npos) << r.out;
  }
}

// The mixer's output is the stereo mix the help promises, and the same as the bundle's.
TEST_F(Vst2AgainstVst3, TheMixIsStereoAndTheSameThroughBothFormats) {
  const ToolResult vst2 = Automix(VST2_LIBRARY, "vst2"), vst3 = Automix(VST3_BUNDLE, "vst3");
  ASSERT_EQ(vst2.exitCode, 0) << vst2.out;
  ASSERT_EQ(vst3.exitCode, 0) << vst3.out;
  host::Audio a, b;
  std::string error;
  ASSERT_TRUE(host::ReadAudioFile(Path("vst2.wav"), a, error)) << error;
  ASSERT_TRUE(host::ReadAudioFile(Path("vst3.wav"), b, error)) << error;
  ASSERT_EQ(a.channels.size(), 2u);
  ASSERT_EQ(b.channels.size(), 2u);
  ASSERT_EQ(a.Frames(), 48000u);
  ASSERT_EQ(b.Frames(), 48000u);
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < a.Frames(); ++i) ASSERT_NEAR(a.channels[c][i], b.channels[c][i], 1e-6) << c << " " << i;
}

// The channels an instance does not use all get one silent buffer, cleared once: the tool does not
// clear dozens of unread inputs every block. The probe library reports, per block, how many
// distinct buffers those channels had and how many were not silent.
TEST_F(Vst2HostTool, UnusedChannelsShareOneSilentBuffer) {
  host::Audio in;
  in.channels.assign(2, std::vector<double>(64 * 8, 0.5));
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("in.wav"), in, host::SampleFormat::kFloat32, error)) << error;
  for (const char* precision : {"64", "32"}) {
    SCOPED_TRACE(precision);
    const ToolResult r = RunTool(std::string("run ") + PROBE_VST2_LIBRARY + " --block 64 --out-bits 64 --precision " +
                                 precision + " --instance --in " + Path("in.wav") + " --out " + Path("out.wav"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    host::Audio out;
    ASSERT_TRUE(host::ReadAudioFile(Path("out.wav"), out, error)) << error;
    ASSERT_EQ(out.channels.size(), 2u);
    ASSERT_EQ(out.Frames(), in.Frames());
    for (size_t block = 0; block < out.Frames(); block += 64) {
      EXPECT_EQ(out.channels[0][block], 1.0) << "block at " << block << ": distinct buffers";
      EXPECT_EQ(out.channels[1][block], 0.0) << "block at " << block << ": buffers not silent";
    }
  }
}

}  // namespace
}  // namespace varnolt::test
