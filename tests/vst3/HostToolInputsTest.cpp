// What the host tool does with inputs a user may hand it by mistake or by chance: special files,
// recordings of a few frames, an interruption, numbers and texts it cannot use. Each is refused
// or handled at once, with the file and the reason.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"
#include "tests/support/Sanitizers.h"

extern char** environ;

namespace vst3test {
namespace {

namespace fs = std::filesystem;

// A run that blocks or reads without end is stopped: after 60 s (a deadlock guard, far beyond a
// run's time) and, outside the sanitizer build (which reserves far more address space), at 4 GB.
constexpr int kGuardSeconds = 60;
constexpr int kTimedOut = 124;  // timeout's exit status

std::string Command(const std::vector<std::string>& args) {
  std::string cmd = "timeout " + std::to_string(kGuardSeconds) + " " + Quote(VST3_HOST_TOOL);
  for (const auto& a : args) cmd += ' ' + Quote(a);
  if (!varnolt::test::kAddressSanitizer) cmd = "ulimit -v 4194304; " + cmd;
  return cmd;
}

// Everything the tool printed; or only what it printed on stderr.
ToolResult Guarded(const std::vector<std::string>& args) { return ToolResult{varnolt::test::RunCommand(Command(args))}; }
ToolResult StderrOf(const std::vector<std::string>& args) {
  std::string cmd = "(";
  cmd += Command(args);
  cmd += " 2>&1 >/dev/null)";
  return ToolResult{varnolt::test::RunCommand(cmd)};
}

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class HostToolInputs : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    for (const char* name : {"ann.wav", "ben.wav"}) WriteVoice(name, 24000);
  }
  void WriteVoice(const std::string& name, size_t frames) {
    host::Audio a;
    a.sampleRate = 48000;
    a.channels.assign(1, std::vector<double>(frames));
    for (size_t i = 0; i < frames; ++i) a.channels[0][i] = 0.3 * std::sin(2 * M_PI * 300.0 * i / 48000.0);
    std::string error;
    ASSERT_TRUE(host::WriteAudioFile(Path(name), a, host::SampleFormat::kFloat32, error)) << error;
  }
  std::vector<std::string> Partial() const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(mDir))
      if (e.path().filename().string().find(".partial") != std::string::npos) left.push_back(e.path().string());
    return left;
  }
};

// A FIFO would block the run, a device feed it without end, a huge file fill the memory: each is
// refused before it is read, naming the file and what it is.
TEST_F(HostToolInputs, SpecialFilesAreRefusedAtOnceNamingTheFileAndWhy) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(Path("big.bin")).close();
  fs::resize_file(Path("big.bin"), (64u << 20) + 1);  // sparse: one byte past the cap of a state
  const std::string zero = "/dev/zero";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file, why;
  };
  const Case cases[] = {
      {"a FIFO as a speaker file", {"automix", Bundle(), fifo, Path("ben.wav"), "--out", Path("m.wav")}, fifo, "a FIFO"},
      {"a FIFO as --in", {"run", Bundle(), "--instance", "--in", fifo}, fifo, "a FIFO"},
      {"a FIFO as --state-in", {"run", Bundle(), "--instance", "--state-in", fifo}, fifo, "a FIFO"},
      {"a FIFO as the params' --state-in", {"params", Bundle(), "--state-in", fifo}, fifo, "a FIFO"},
      {"a device as --state-in", {"run", Bundle(), "--instance", "--state-in", zero}, zero, "a device"},
      {"a device as the plot's CSV", {"plot", zero, Path("p.png")}, zero, "a device"},
      {"a device as --timeline",
       {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"), "--timeline", zero}, zero,
       "a device"},
      {"a state too large", {"run", Bundle(), "--instance", "--state-in", Path("big.bin")}, Path("big.bin"),
       "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = Guarded(c.args);
    if (r.exitCode == kTimedOut) {
      ADD_FAILURE() << "the tool was still reading " << c.file << " after " << kGuardSeconds
                    << " s (it blocked or read without end)";
      continue;
    }
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(c.file), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Path("m.wav")));
  }
}

// The output of a run is as long as its input, down to no frames at all.
TEST_F(HostToolInputs, OutputsAreAsLongAsTheInputs) {
  for (size_t frames : {0u, 1u, 2u, 513u}) {
    SCOPED_TRACE(frames);
    WriteVoice("in.wav", frames);
    const ToolResult r = Guarded({"run", Bundle(), "--instance", "--in", Path("in.wav"), "--out", Path("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    host::Audio out;
    std::string error;
    ASSERT_TRUE(host::ReadAudioFile(Path("out.wav"), out, error)) << error;
    EXPECT_EQ(out.Frames(), frames);
  }
}

// Recordings shorter than the mixer needs to give any gain are not mixed as if they had been:
// the tool says so and writes nothing; a few blocks more make a mix of the same length.
TEST_F(HostToolInputs, AutomixSaysARunIsTooShortToMix) {
  struct Case {
    size_t frames;
    bool mixes;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{1440, true}}) {
    SCOPED_TRACE(c.frames);
    fs::remove(Path("m.wav"));
    fs::remove(Path("g.csv"));
    WriteVoice("ann.wav", c.frames);
    WriteVoice("ben.wav", c.frames);
    const ToolResult r = Guarded({"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"),
                                  "--gains", Path("g.csv"), "--plot", Path("p.png")});
    if (!c.mixes) {
      EXPECT_EQ(r.exitCode, 2) << r.out;
      EXPECT_NE(r.out.find("too short to mix"), std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(Path("m.wav")));
      EXPECT_FALSE(fs::exists(Path("g.csv")));
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.out;
    host::Audio mix;
    std::string error;
    ASSERT_TRUE(host::ReadAudioFile(Path("m.wav"), mix, error)) << error;
    EXPECT_EQ(mix.Frames(), c.frames);
    std::ifstream gains(Path("g.csv"));
    std::string header;
    std::getline(gains, header);
    EXPECT_EQ(header, "time_s,ann,ben");
  }
}

// Ctrl-C, a kill or a closed terminal during a run: the temporary output goes with the tool, the
// user's earlier file stays as it was, and the tool ends by the signal as a shell expects.
TEST_F(HostToolInputs, AnInterruptedRunLeavesNoTemporaryFile) {
  std::ofstream(Path("keep.wav")) << "the user's earlier mix";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    // A run of hours (the longest tail): it is interrupted long before it ends.
    const std::vector<std::string> args = {VST3_HOST_TOOL, "run",  Bundle(), "--tail", "2147483647", "--instance",
                                           "--in",        Path("ann.wav"), "--out",  Path("keep.wav")};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);

    // The signal comes once the temporary output exists (a deadlock guard bounds the wait).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    while (Partial().empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool started = !Partial().empty();
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << "no temporary output appeared within " << kGuardSeconds << " s";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_EQ(Partial(), std::vector<std::string>{});
    EXPECT_EQ(Bytes(Path("keep.wav")), "the user's earlier mix");
    for (const auto& left : Partial()) fs::remove(left);
  }
}

// A refusal says, on stderr, which file or value and why; a number is read whole and in decimals.
TEST_F(HostToolInputs, RefusalsNameTheFileOrValueAndWhy) {
  std::ofstream(Path("junk.bin")) << "not a state of this plug-in";
  fs::create_symlink(Path("gone/mix.wav"), Path("link.wav"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"a refused state", {"run", Bundle(), "--instance", "--state-in", Path("junk.bin")}, 3,
       {Path("junk.bin"), "refused the state", "27 bytes"}},
      {"a refused state for the parameter list", {"params", Bundle(), "--state-in", Path("junk.bin")}, 3,
       {Path("junk.bin"), "refused the state"}},
      {"a rate the inputs do not have", {"run", Bundle(), "--rate", "48000.5", "--instance", "--in", Path("ann.wav")}, 2,
       {"48000.5"}},
      {"a rate other than the inputs'", {"run", Bundle(), "--rate", "44100", "--instance", "--in", Path("ann.wav")}, 2,
       {"--rate 44100 differs from the inputs' 48000 Hz"}},
      {"an output through a dangling link",
       {"run", Bundle(), "--instance", "--in", Path("ann.wav"), "--out", Path("link.wav")}, 2,
       {Path("link.wav"), Path("gone/mix.wav"), "No such file or directory"}},
      {"a hexadecimal number", {"run", Bundle(), "--instance", "--set", "Attack=0x10"}, 2, {"\"0x10\"", "decimals"}},
      {"a signed hexadecimal number", {"run", Bundle(), "--instance", "--set", "NoiseGate=-0x20"}, 2,
       {"\"-0x20\"", "decimals"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = StderrOf(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    for (const std::string& text : c.says) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

// Spreadsheet programs begin a CSV with a byte order mark: every CSV the tool reads skips it.
TEST_F(HostToolInputs, AByteOrderMarkIsSkippedInEveryCsv) {
  const std::string bom = "\xEF\xBB\xBF";
  std::ofstream(Path("tl-named.csv")) << bom << "ann,0.0,0.2\nben,0.2,0.5\n";
  std::ofstream(Path("tl-header.csv")) << bom << "speaker,start_s,end_s\n1,0.0,0.2\n";
  std::ofstream(Path("gains.csv")) << bom << "time_s,ann,ben\n0,-6,-6\n0.5,-3,-9\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"a timeline naming the speakers",
       {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"), "--timeline", Path("tl-named.csv")}},
      {"a timeline with a header",
       {"automix", Bundle(), Path("ann.wav"), Path("ben.wav"), "--out", Path("m.wav"), "--timeline", Path("tl-header.csv")}},
      {"a gains CSV", {"plot", Path("gains.csv"), Path("p.png")}},
      {"a gains CSV and a timeline naming its columns",
       {"plot", Path("gains.csv"), Path("p.png"), "--timeline", Path("tl-named.csv")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = Guarded(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
  }
}

}  // namespace
}  // namespace vst3test
