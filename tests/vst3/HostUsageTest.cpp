// The host tool as a user meets it: its help, its messages on a wrong setting, and automix.
#include <cmath>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

TEST(HostUsage, HelpExitsZeroAndNamesEveryCommand) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"help"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (const char* c : {"info", "params", "buses", "run", "automix", "plot"})
      EXPECT_NE(r.out.find(std::string("varnolt-host ") + c), std::string::npos) << c;
  }
  struct Case {
    const char* command;
    const char* mentions;  // an option its help explains
  };
  const Case cases[] = {{"run", "--in-channels"}, {"automix", "--gate"}, {"params", "--state-in"},
                        {"plot", "--timeline"}, {"buses", "--propose"}, {"info", "PLUGIN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ToolResult r = RunTool({c.command, "--help"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.rfind(std::string("usage: varnolt-host ") + c.command, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
  }
  const ToolResult none = RunTool({});
  EXPECT_EQ(none.exitCode, 1);
  const ToolResult unknown = RunTool({"mix", Bundle()});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.out.find("unknown command \"mix\""), std::string::npos) << unknown.out;
}

TEST(HostUsage, WrongSettingsAreExplained) {
  struct Case {
    const char* setting;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"Mix Mode=Auto Balanced", 2, "\"Auto Balanced\" is not a value of \"Mix Mode\"; accepted: \"Off\", \"Auto\", \"Auto Bal.\", \"Prio\""},
      {"Mix Mod=Auto", 2, "no parameter named \"Mix Mod\"; did you mean \"Mix Mode\""},
      {"Attack=fast", 2, "\"fast\" is not a value of \"Attack\"; give a number from 0 to 3 s"},
      {"Channel Count=40", 0, "warning: instance 0: Channel Count=40 is outside the parameter's range (1 .. 32): set to 32"},
      {"NoiseGate=20", 0, "warning: instance 0: NoiseGate=20 is outside the parameter's range (-90 .. 0): set to 0.0"},
      {"NoiseGate=-40", 0, ""},
      {"Mix Mode=#2", 2, "a normalised value is a number from #0 to #1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const ToolResult r = RunTool({"run", Bundle(), "--instance", "--set", c.setting});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    if (*c.message) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    }
  }
}

class AutomixTest : public ToolTest {};

std::vector<double> Talk(double freq, double amp, double from, double to, size_t frames) {
  std::vector<double> x(frames, 0.0);
  for (size_t i = static_cast<size_t>(from * 48000); i < frames && i < to * 48000; ++i)
    x[i] = amp * std::sin(2 * 3.141592653589793 * freq * i / 48000.0);
  return x;
}

// automix builds the session a DAW would: one sender per speaker and an Ext. Mixer after them.
TEST_F(AutomixTest, MixesLikeSendersAndAMixerAndRefusesWhatItCannotMix) {
  const size_t frames = 48000;
  host::Audio four;
  four.sampleRate = 48000;
  four.channels = {Talk(300, 0.3, 0.1, 0.5, frames), Talk(500, 0.3, 0.5, 0.9, frames), Talk(700, 0.01, 0, 1, frames),
                   std::vector<double>(frames, 0.0)};
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("four.wav"), four, host::SampleFormat::kFloat32, error)) << error;

  const ToolResult mix = RunTool({"automix", Bundle(), Path("four.wav"), "--out", Path("auto.wav"), "--out-bits", "64",
                                  "--mode", "Prio", "--gate", "-45", "--gains", Path("gains.csv")});
  ASSERT_EQ(mix.exitCode, 0) << mix.out;
  EXPECT_NE(mix.out.find("Mixed 4 speakers"), std::string::npos) << mix.out;
  EXPECT_NE(mix.out.find(Path("auto.wav")), std::string::npos) << "absolute path: " << mix.out;

  std::vector<std::string> run = {"run", Bundle(), "--out-bits", "64"};
  for (int ch = 1; ch <= 4; ++ch)
    for (const std::string& a : {std::string("--instance"), std::string("--in"), Path("four.wav"),
                                 std::string("--in-channels"), std::to_string(ch), std::string("--set"),
                                 "Plugin Mode=Send CH " + std::to_string(ch)})
      run.push_back(a);
  for (const char* a : {"--instance", "--set", "Plugin Mode=Ext. Mixer", "--set", "Channel Count=4", "--set",
                        "Mix Mode=Prio", "--set", "NoiseGate=-45", "--set", "Propagate sender gain Off/On=On"})
    run.push_back(a);
  run.insert(run.end(), {"--out", Path("run.wav")});
  ASSERT_EQ(RunTool(run).exitCode, 0);

  host::Audio a, b;
  ASSERT_TRUE(host::ReadAudioFile(Path("auto.wav"), a, error)) << error;
  ASSERT_TRUE(host::ReadAudioFile(Path("run.wav"), b, error)) << error;
  ASSERT_EQ(a.channels.size(), 2u);
  EXPECT_EQ(a.channels, b.channels);
  double energy = 0;
  for (double v : a.channels[0]) energy += v * v;
  EXPECT_GT(energy, 100.0) << "the speakers reach the mix";

  std::ifstream csv(Path("gains.csv"));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "time_s,Speaker 1,Speaker 2,Speaker 3,Speaker 4");

  std::ofstream(Path("notes.txt")) << "not audio";
  struct Case {
    std::vector<std::string> inputs;
    std::vector<std::string> extra;
    const char* message;
  };
  const Case cases[] = {
      {{Path("notes.txt")}, {}, "notes.txt: cannot read audio"},
      {{Path("four.wav"), Path("four.wav")}, {}, "four.wav has 4 channels"},
      {{Path("four.wav")}, {"--mode", "Loudest"}, "accepted: \"Off\", \"Auto\", \"Auto Bal.\", \"Prio\""},
      {{Path("four.wav")}, {"--names", "A,B"}, "--names gives 2 names for 4 speakers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"automix", Bundle()};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--out", Path("x.wav")});
    const ToolResult r = RunTool(args);
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // One instance cannot take four channels: an error, not two channels passed through.
  const ToolResult refused = RunTool({"run", Bundle(), "--instance", "--in", Path("four.wav"), "--out", Path("x.wav")});
  EXPECT_EQ(refused.exitCode, 2) << refused.out;
  EXPECT_NE(refused.out.find("the plug-in refused 4 input channels"), std::string::npos) << refused.out;
}

}  // namespace
}  // namespace vst3test
