// The scripts and the snapshot tool as a user meets them: their help, their messages, and what
// they print while they work.
#include <cairo.h>

#include <cmath>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

namespace fs = std::filesystem;

// Runs a whole command line, with its cd and its variable assignments, and hands the outcome back
// as a ToolResult so the checks read like those on RunTool.
ToolResult Shell(const std::string& line) { return ToolResult{varnolt::test::RunCommand(line)}; }

class ScriptsTest : public ToolTest {};

TEST_F(ScriptsTest, AutomixScriptSpeaksToItsOwnUsers) {
  // BUILD_DIR goes to the script as an environment assignment in front of it; both paths are
  // quoted so spaces in them survive the shell.
  const std::string script = "BUILD_DIR=" + Quote(VARNOLT_BUILD_DIR) + " " + Quote(VARNOLT_SOURCE_DIR "/scripts/automix.sh");
  struct Case {
    const char* args;
    int exitCode;
    const char* says;
    const char* never;
  };
  // Each case pairs arguments with the exit code, a text the output must hold, and a text it must
  // never hold.
  const Case cases[] = {
      {"--help", 0, "usage: scripts/automix.sh SPEAKER", "PLUGIN"},
      {"-h", 0, "--timeline CSV", "varnolt-host automix"},
      {"--out mix.wav", 1, "give the speakers' files", "plug-in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Runs inside the test's directory, so an output such as mix.wav lands there.
    const ToolResult r = Shell("cd " + Quote(mDir.string()) + " && " + script + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(c.never), std::string::npos) << r.out;
  }
}

TEST_F(ScriptsTest, SnapshotExplainsItselfAndDrawsTheMomentAsked) {
  host::Audio two;
  two.sampleRate = 48000;
  two.channels.assign(2, std::vector<double>(96000, 0.0));
  // At 48 kHz the first 48000 samples (0 to 1 s) go to channel 0 and the rest (1 to 2 s) to
  // channel 1. So at 0.8 s the tool should name channel 1, at 1.8 s channel 2, and 5 s lies past
  // the 2 s file.
  for (size_t i = 0; i < 96000; ++i) two.channels[i < 48000 ? 0 : 1][i] = 0.3 * std::sin(0.05 * i);
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("two.wav"), two, host::SampleFormat::kFloat32, error)) << error;
  const std::string tool = "cd " + Quote(mDir.string()) + " && " + Quote(SNAPSHOT_TOOL);
  const std::string mix = " --in two.wav --set 'Plugin Mode=Ext. Mixer' --set 'Channel Count=2' --set 'Mix Mode=Prio'";
  struct Case {
    std::string args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"--help", 0, "usage: varnolt-snapshot OUT.png"},
      {"-h", 0, "--at T"},
      {"", 1, "usage: varnolt-snapshot OUT.png"},
      {"shot.png --scale 0,5", 2, "--scale: not a number"},
      {"shot.png --frobnicate", 1, "unknown option --frobnicate"},
      {"shot.png" + mix + " --at 0.8", 0, "at 0.80 s the loudest channel is 1"},
      {"shot.png" + mix + " --at 1.8", 0, "at 1.80 s the loudest channel is 2"},
      {"shot.png" + mix + " --at 5", 2, "--at 5 s lies past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult r = Shell(tool + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Neither help flag may ever be taken as the output file's name.
    EXPECT_FALSE(fs::exists(Path("--help")));
    EXPECT_FALSE(fs::exists(Path("-h")));
  }
}

// install-deps keeps the package manager's output in a log: one line per step, the log's path.
TEST_F(ScriptsTest, InstallDepsPrintsOneLinePerStep) {
  // The fakes are found first because their directory is put ahead of PATH.
  const fs::path bin = mDir / "bin";
  fs::create_directories(bin);
  auto fake = [&](const std::string& name, const std::string& body) {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  // Every package looks missing, so the script goes on to call apt-get.
  fake("dpkg", "exit 1");  // every package missing
  // The fake sudo runs its arguments as they are.
  fake("sudo", "exec \"$@\"");
  fake("locale", "echo de_DE.utf8");
  struct Case {
    const char* name;
    const char* aptGet;  // the fake apt-get's body
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"works", "i=0; while [ $i -lt 130 ]; do echo \"Unpacking package $i ...\"; i=$((i+1)); done", 0, "log: "},
      {"fails", "echo 'E: Unable to locate package fst-dev'; exit 100", 100, "E: Unable to locate package fst-dev"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for each case, over the previous case's fake.
    fake("apt-get", c.aptGet);
    // TMPDIR points at the test directory, so the log file lands where the path check below looks
    // for it.
    const ToolResult r = Shell("PATH=" + Quote(bin.string()) + ":$PATH TMPDIR=" + Quote(mDir.string()) + " " +
                               Quote(VARNOLT_SOURCE_DIR "/scripts/install-deps.sh") + " build");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // The trailing space matches package 7 alone, not 70 to 79. Together with the limit of 8
    // lines, none of the 130 lines from apt-get may reach the user.
    EXPECT_EQ(r.out.find("Unpacking package 7 "), std::string::npos) << r.out;
    EXPECT_LE(r.Lines().size(), 8u) << r.out;
    const auto at = r.out.find(mDir.string() + "/varnolt-install-deps.");
    ASSERT_NE(at, std::string::npos) << "the log's path: " << r.out;
  }
}

// Each speaker has a lane of their own: the curves of two speakers never share a row of pixels.
TEST_F(ScriptsTest, GainPlotGivesEachSpeakerALane) {
  std::ofstream(Path("g.csv")) << "time_s,Ann,Ben\n0,0,-144\n1,-3,-144\n2,-144,0\n3,-144,-2\n4,-144,-144\n";
  ASSERT_EQ(RunTool({"plot", Path("g.csv"), Path("g.png")}).exitCode, 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png(Path("g.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  // Each pair is {first row, last row}, starting as h and -1 so that the first hit sets both.
  int red[2] = {h, -1}, blue[2] = {h, -1};  // the rows each colour covers
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are stride bytes apart and pixels 4 bytes wide; in the word, red sits in bits 16 to
      // 23 and blue in the low byte.
      const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      const int r = px >> 16 & 255, g = px >> 8 & 255, b = px & 255;
      // The margins leave greys and faint antialiased edges out of both colours.
      int* range = r > g + 80 && r > b + 80 ? red : b > r + 80 && b > g + 40 ? blue : nullptr;
      if (range) range[0] = std::min(range[0], y), range[1] = std::max(range[1], y);
    }
  cairo_surface_destroy(png);
  ASSERT_GE(red[1], 0);
  ASSERT_GE(blue[1], 0);
  // The lanes are apart when one colour's last row lies above the other's first.
  EXPECT_TRUE(red[1] < blue[0] || blue[1] < red[0]) << "Ann's rows " << red[0] << ".." << red[1] << ", Ben's "
                                                     << blue[0] << ".." << blue[1];
}

}  // namespace
}  // namespace vst3test
