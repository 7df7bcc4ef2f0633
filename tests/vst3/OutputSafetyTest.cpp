// What the host tool writes never costs the user a file: outputs that are inputs are refused, a
// run that fails late or a full disk leaves the old files as they were, and inputs that lie about
// their length or hold absurd numbers stop the tool instead of running it away.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

namespace fs = std::filesystem;

// Reads a file's raw bytes so its content can be snapshotted before a run and compared after it.
std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A mono tone at 48 kHz that runs from sample 0 across all frames, used as a speaker's recording.
std::vector<double> Voice(double freq, double amp, size_t frames) {
  std::vector<double> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = amp * std::sin(2 * 3.141592653589793 * freq * i / 48000.0);
  return x;
}

// Runs the tool with the shell's file size limit (in 512-byte blocks): a runaway cannot fill the
// disk, and a small limit stands in for a full one.
ToolResult RunLimited(int blocks, const std::vector<std::string>& args) {
  // ulimit -f counts 512-byte blocks: 200000 allows about 102 MB and 1 allows 512 bytes. exec
  // replaces the shell, so the tool's own exit status comes back, and each argument is quoted so
  // that a path stays one argument.
  std::string cmd = "ulimit -f " + std::to_string(blocks) + "; exec " + Quote(VST3_HOST_TOOL);
  for (const auto& a : args) cmd += ' ' + Quote(a);
  return ToolResult{varnolt::test::RunCommand(cmd)};
}

class OutputSafety : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    std::string error;
    for (const char* name : {"ann.wav", "ben.wav"}) {
      host::Audio a;
      a.sampleRate = 48000;
      // name[0] picks the tone: 300 Hz for ann.wav and 500 Hz for ben.wav; 24000 frames make each
      // file half a second long, matching the 0 to 0.5 s timeline written below.
      a.channels = {Voice(name[0] == 'a' ? 300 : 500, 0.3, 24000)};
      ASSERT_TRUE(host::WriteAudioFile(Path(name), a, host::SampleFormat::kFloat32, error)) << error;
    }
    std::ofstream(Path("tl.csv")) << "speaker,start_s,end_s\n1,0.0,0.2\n2,0.2,0.5\n";
  }
  // Files left behind by an unfinished write.
  std::vector<std::string> Partial() const {
    // A substring match, so any name with ".partial" anywhere in it counts.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(mDir))
      if (e.path().filename().string().find(".partial") != std::string::npos) left.push_back(e.path().string());
    return left;
  }
};

TEST_F(OutputSafety, AnOutputThatIsAnInputOrAFailedRunLeavesTheFileAsItWas) {
  // A hard link is the same file under a second name, so comparing path strings alone would not
  // show that the output is an input.
  fs::create_hard_link(Path("ben.wav"), Path("ben-link.wav"));
  std::ofstream(Path("existing.wav")) << "the user's earlier mix";
  std::ofstream(Path("locked.wav")) << "a mix the user protected";
  // Only the owner's read bit is left, so opening the file for writing is denied.
  fs::permissions(Path("locked.wav"), fs::perms::owner_read);
  std::ofstream(Path("gains.csv")) << "time_s,A\n0,0\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* keeps;    // the file that must keep its bytes
    std::string message;  // what the tool says
  };
  // Every case must fail with exit 2 before it touches the file named in keeps; the last case
  // fails only at its second instance, after the first has been set up to write existing.wav.
  const Case cases[] = {
      {"mix onto a speaker", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("ann.wav")},
       "ann.wav", "--out " + Path("ann.wav") + " is also an input"},
      {"gains onto a speaker", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"), "--gains", Path("ben.wav")},
       "ben.wav", "is also an input"},
      {"mix onto a hard link of a speaker", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("ben-link.wav")},
       "ben.wav", "is also an input"},
      {"picture onto the timeline", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"), "--plot", Path("tl.csv"), "--timeline", Path("tl.csv")},
       "tl.csv", "is also an input"},
      {"state onto the input", {"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--state-out", Path("ann.wav")},
       "ann.wav", "is also an input"},
      {"plot onto its CSV", {"plot", Path("gains.csv"), Path("gains.csv")}, "gains.csv", "is also an input"},
      {"two outputs, one file", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("existing.wav"), "--gains", Path("existing.wav")},
       "existing.wav", "name one file"},
      {"a timeline that is missing", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("existing.wav"), "--timeline", Path("missing.csv")},
       "existing.wav", "cannot read " + Path("missing.csv")},
      {"a read-only output", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("locked.wav")},
       "locked.wav", "cannot write " + Path("locked.wav") + " (a read-only file)"},
      {"a later instance's setting fails", {"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--out", Path("existing.wav"), "--instance", "--set", "Bogus=1"},
       "existing.wav", "no parameter named \"Bogus\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(Path(c.keeps));
    // The limit of about 100 MB is far above what these runs write; it only bounds a runaway.
    const ToolResult r = RunLimited(200000, c.args);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(Bytes(Path(c.keeps)), before);
    // m.wav is the output several cases would create; a refused run must not leave it behind.
    EXPECT_FALSE(fs::exists(Path("m.wav")));
    // No half-written temporary may survive a failure.
    EXPECT_EQ(Partial(), std::vector<std::string>{});
  }
}

// A full disk (here a file size limit) is a failure with the system's reason, and the file that
// was there before stays whole instead of becoming a 0-byte or a cut-off file.
TEST_F(OutputSafety, AFullDiskIsAnErrorWithItsReasonAndKeepsTheOldFile) {
  // One case for each kind of output (state, automation CSV, event log, float WAV, PCM WAV, gains
  // CSV), so that each writer meets the limit.
  struct Case {
    const char* target;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"s.bin", {"run", Bundle(), "--instance", "--state-out", Path("s.bin")}},
      {"a.csv", {"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--set", "Write Automation Off/On=On",
                 "--set", "NoiseGate=-60", "--automation", Path("a.csv")}},
      {"e.log", {"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--set", "Write Automation Off/On=On",
                 "--events", Path("e.log")}},
      {"float.wav", {"run", Bundle(), "--out-bits", "32", "--instance", "--in", Path("ann.wav"), "--out", Path("float.wav")}},
      {"pcm.wav", {"run", Bundle(), "--out-bits", "24", "--instance", "--in", Path("ann.wav"), "--out", Path("pcm.wav")}},
      {"g.csv", {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("mix.wav"), "--gains", Path("g.csv")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // A four-byte placeholder under the 512-byte limit, so only the new output can exceed it.
    std::ofstream(Path(c.target)) << "kept";
    const ToolResult r = RunLimited(1, c.args);  // 512 bytes
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("(File too large)"), std::string::npos) << r.out;
    // The message must carry the system's reason and not a text that reports no error.
    EXPECT_EQ(r.out.find("No Error"), std::string::npos) << r.out;
    EXPECT_EQ(Bytes(Path(c.target)), "kept");
    EXPECT_EQ(Partial(), std::vector<std::string>{});
  }
}

// A FLAC file whose header declares frames it does not hold.
void WriteFlac(const std::string& path, size_t frames) {
  // Mono 16-bit PCM in FLAC at 48 kHz, written through libsndfile; on failure ASSERT_NE returns
  // from this void helper.
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  const std::vector<double> x = Voice(300, 0.3, frames);
  // sf_writef_double counts frames, which for one channel are samples.
  sf_writef_double(f, x.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
}

TEST_F(OutputSafety, AFileThatEndsEarlyStopsTheRunAndNamesWhere) {
  WriteFlac(Path("whole.flac"), 24000);
  std::string bytes = Bytes(Path("whole.flac"));
  // STREAMINFO: the total sample count is the low 36 bits of the 8 bytes at offset 18.
  std::string huge = bytes;
  // OR-ing 0x0F sets the low four bits of byte 21, and the loop sets bytes 22 to 25, so all 36
  // bits are ones: the header declares 2^36 - 1 ≈ 68.7 billion frames while the stream holds
  // 24000.
  huge[21] = static_cast<char>(huge[21] | 0x0F);
  for (int i = 22; i < 26; ++i) huge[i] = static_cast<char>(0xFF);
  std::ofstream(Path("huge.flac"), std::ios::binary) << huge;
  // Cutting the file at half its bytes keeps the original header over a stream that stops partway.
  std::ofstream(Path("half.flac"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  for (const char* name : {"huge.flac", "half.flac"}) {
    SCOPED_TRACE(name);
    // The same file goes through both commands; automix receives it twice, so it has two speakers.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"run", Bundle(), "--instance", "--in", Path(name), "--out", Path("out.wav")},
          std::vector<std::string>{"automix", Bundle(), Path(name), Path(name), "--out", Path("out.wav")}}) {
      // 20000 blocks is about 10 MB, far less than the declared length would need.
      const ToolResult r = RunLimited(20000, args);  // 10 MB: the old tool wrote toward 400 GB
      EXPECT_EQ(r.exitCode, 2) << r.out;
      // The message names the file and the frame at which its audio ran out.
      EXPECT_NE(r.out.find(Path(name) + ": the audio ends early, at frame "), std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(Path("out.wav")));
    }
  }
}

// Numbers the tool reads from files and the command line are checked before they size any work.
TEST_F(OutputSafety, AbsurdNumbersAreRefusedOrDrawnInBoundedWork) {
  std::ofstream(Path("big-time.csv")) << "time_s,A,B\n0,0,-144\n1e17,-6,0\n";
  std::ofstream(Path("big-gain.csv")) << "time_s,A,B\n0,1e17,-1e17\n1,0,0\n";
  std::ofstream(Path("inf-gain.csv")) << "time_s,A,B\n0,0,0\n1,inf,0\n";
  std::ofstream(Path("inf-time.csv")) << "time_s,A,B\n0,0,0\n1,0,0\ninf,0,0\n";
  std::ofstream(Path("nan.csv")) << "time_s,A,B\n0,nan,0\n";
  std::ofstream(Path("backwards.csv")) << "time_s,A,B\n5,0,0\n1,0,0\n";
  std::ofstream(Path("ok.csv")) << "time_s,A,B\n0,0,-144\n1,-144,0\n";
  // A speaker number far beyond the two speaker columns of ok.csv, and a talk that never ends.
  std::ofstream(Path("far-channel.csv")) << "speaker,start_s,end_s\n134217728,0,1\n";
  std::ofstream(Path("inf-talk.csv")) << "speaker,start_s,end_s\n1,0,1\n2,0,inf\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"plot", Path("big-time.csv"), Path("p.png")}, 0, ""},
      {{"plot", Path("big-gain.csv"), Path("p.png")}, 0, ""},
      {{"plot", Path("inf-gain.csv"), Path("p.png")}, 2, "inf-gain.csv line 3: \"inf\" is not a finite number"},
      {{"plot", Path("inf-time.csv"), Path("p.png")}, 2, "inf-time.csv line 4: \"inf\" is not a finite number"},
      {{"plot", Path("nan.csv"), Path("p.png")}, 2, "nan.csv line 2"},
      {{"plot", Path("backwards.csv"), Path("p.png")}, 2, "backwards.csv line 3"},
      {{"plot", Path("ok.csv"), Path("p.png"), "--timeline", Path("far-channel.csv")}, 2,
       "far-channel.csv line 2: unknown speaker \"134217728\""},
      {{"plot", Path("ok.csv"), Path("p.png"), "--timeline", Path("inf-talk.csv")}, 2, "inf-talk.csv line 3"},
      {{"run", Bundle(), "--tail", "9223372036854775807", "--instance"}, 2, "--tail: 9223372036854775807 is outside"},
      {{"run", Bundle(), "--tail", "-5", "--instance"}, 2, "--tail: -5 is outside"},
      {{"run", Bundle(), "--host-version", "99999999999", "--instance"}, 2, "--host-version"},
      {{"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--in-channels", "4294967297"}, 2, "--in-channels"},
      {{"run", Bundle(), "--instance", "--set-at", "-3:NoiseGate=-40"}, 2, "--set-at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    // Removing the picture first means the check at the end sees only this case's output.
    fs::remove(Path("p.png"));
    // timeout stops the tool after 30 s and then exits non-zero itself, so a run that never ends
    // fails the exit-code check instead of hanging the test.
    const std::string cmd = "timeout 30 " + Quote(VST3_HOST_TOOL);
    std::string line = cmd;
    for (const auto& a : c.args) line += ' ' + Quote(a);
    const ToolResult r{varnolt::test::RunCommand(line)};
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Only a plot that succeeded may leave p.png; the run cases never write it.
    EXPECT_EQ(fs::exists(Path("p.png")), c.exitCode == 0 && c.args[0] == "plot");
  }
}

}  // namespace
}  // namespace vst3test
