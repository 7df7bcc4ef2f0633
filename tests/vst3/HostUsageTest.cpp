// The host tool as a user meets it: its help, its messages on a wrong setting, and automix.
#include <cmath>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

// Both the option form and the bare word must exit 0 and list each of the six commands as a
// "varnolt-host <command>" line; each name is searched on its own, so a missing command is
// reported by name.
TEST(HostUsage, HelpExitsZeroAndNamesEveryCommand) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"help"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (const char* c : {"info", "params", "buses", "run", "automix", "plot"})
      EXPECT_NE(r.out.find(std::string("varnolt-host ") + c), std::string::npos) << c;
  }
  // Pairs a command with one option its own help page must explain, which shows the page belongs
  // to that command and is not the general help.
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
    // rfind from position 0 can only match at the very start, so this checks that the page begins
    // with its usage line; a usage line further down returns npos and fails.
    EXPECT_EQ(r.out.rfind(std::string("usage: varnolt-host ") + c.command, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
  }
  // No arguments, or an unknown command, exit 1, the status these tests use for a wrong command
  // line; the bundle is passed so that "mix" is the only thing wrong.
  const ToolResult none = RunTool({});
  EXPECT_EQ(none.exitCode, 1);
  const ToolResult unknown = RunTool({"mix", Bundle()});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.out.find("unknown command \"mix\""), std::string::npos) << unknown.out;
}

// Values that cannot be used (an unknown parameter, an unknown choice, a non-number, a malformed
// normalised value) exit 2 with a message naming what is accepted, while out-of-range numbers are
// clamped to the nearer bound and only warned about, keeping exit 0.
TEST(HostUsage, WrongSettingsAreExplained) {
  struct Case {
    const char* setting;
    int exitCode;
    const char* message;
  };
  // An empty message marks a setting that is in range and must produce no warning at all: -40 lies
  // inside the -90 .. 0 range the NoiseGate warning reports.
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
    // One instance with no input file is enough to exercise how settings are parsed.
    const ToolResult r = RunTool({"run", Bundle(), "--instance", "--set", c.setting});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    // *c.message is the first character, which tells the empty expectation apart from a real one.
    if (*c.message) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    }
  }
}

class AutomixTest : public ToolTest {};

// Reads the whole file as raw bytes so that two pictures can be compared exactly; a file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Writes a tone of the given frequency and peak amplitude from sample from·48000 up to but not
// including to·48000, clamped to the buffer, with silence elsewhere; Talk(300, 0.3, 0.1, 0.5,
// 48000) sets samples 4800 to 23999.
std::vector<double> Talk(double freq, double amp, double from, double to, size_t frames) {
  std::vector<double> x(frames, 0.0);
  for (size_t i = static_cast<size_t>(from * 48000); i < frames && i < to * 48000; ++i)
    x[i] = amp * std::sin(2 * 3.141592653589793 * freq * i / 48000.0);
  return x;
}

// automix builds the session a DAW would: one sender per speaker and an Ext. Mixer after them.
TEST_F(AutomixTest, MixesLikeSendersAndAMixerAndRefusesWhatItCannotMix) {
  // 48000 frames is one second at the file's rate.
  const size_t frames = 48000;
  host::Audio four;
  four.sampleRate = 48000;
  // Speakers 1 and 2 take turns, speaker 3 is a steady tone at 0.01 (a peak of -40 dBFS, above the
  // -45 gate used below), and speaker 4 is silent throughout.
  four.channels = {Talk(300, 0.3, 0.1, 0.5, frames), Talk(500, 0.3, 0.5, 0.9, frames), Talk(700, 0.01, 0, 1, frames),
                   std::vector<double>(frames, 0.0)};
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("four.wav"), four, host::SampleFormat::kFloat32, error)) << error;

  // 64-bit output on both paths lets the two mixes be compared sample for sample, with no
  // quantisation in between.
  const ToolResult mix = RunTool({"automix", Bundle(), Path("four.wav"), "--out", Path("auto.wav"), "--out-bits", "64",
                                  "--mode", "Prio", "--gate", "-45", "--gains", Path("gains.csv")});
  ASSERT_EQ(mix.exitCode, 0) << mix.out;
  EXPECT_NE(mix.out.find("Mixed 4 speakers"), std::string::npos) << mix.out;
  // Path() gives an absolute path, so the summary must print the output's full location.
  EXPECT_NE(mix.out.find(Path("auto.wav")), std::string::npos) << "absolute path: " << mix.out;

  // Builds by hand what automix should set up: four sender instances, each fed one channel of the
  // same file, and then a mixer instance with the same mode, gate and channel count.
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
  // Exact equality: the two sessions must agree in every sample of both output channels.
  EXPECT_EQ(a.channels, b.channels);
  // A 0.3 tone over 19200 frames alone carries about 0.3²/2 × 19200 ≈ 864, so a floor of 100
  // allows large gain cuts but fails if the speakers are muted.
  double energy = 0;
  for (double v : a.channels[0]) energy += v * v;
  EXPECT_GT(energy, 100.0) << "the speakers reach the mix";

  std::ifstream csv(Path("gains.csv"));
  std::string header;
  std::getline(csv, header);
  // The header is a time column followed by one column per speaker, numbered from 1 in channel
  // order.
  EXPECT_EQ(header, "time_s,Speaker 1,Speaker 2,Speaker 3,Speaker 4");

  // Plain text under a non-audio name, so reading it as audio must fail on its content.
  std::ofstream(Path("notes.txt")) << "not audio";
  struct Case {
    std::vector<std::string> inputs;
    std::vector<std::string> extra;
    const char* message;
  };
  // In each case one thing is wrong and the rest of the call is valid; every case must exit
  // non-zero with its own message.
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
    // --out is appended to every case so a missing output is never the reason for the failure.
    args.insert(args.end(), {"--out", Path("x.wav")});
    const ToolResult r = RunTool(args);
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // One instance cannot take four channels: an error, not two channels passed through.
  const ToolResult refused = RunTool({"run", Bundle(), "--instance", "--in", Path("four.wav"), "--out", Path("x.wav")});
  // Exit 2 places the refusal among values that cannot be used, not among command-line mistakes.
  EXPECT_EQ(refused.exitCode, 2) << refused.out;
  EXPECT_NE(refused.out.find("the plug-in refused 4 input channels"), std::string::npos) << refused.out;
}

// A setting, option or name that would do something else than asked is refused or reported as
// what it became; usage errors exit 1, values that cannot be used 2.
TEST_F(AutomixTest, SettingsDoWhatTheySayOrAreRefused) {
  host::Audio two;
  two.sampleRate = 48000;
  // With 24000 frames the second tone, which would start at sample 24000, is clamped away
  // entirely, so speaker 2 is silence; these cases test settings, not the mix.
  two.channels = {Talk(300, 0.3, 0.1, 0.5, 24000), Talk(500, 0.3, 0.5, 0.9, 24000)};
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("two.wav"), two, host::SampleFormat::kFloat32, error)) << error;
  const std::string in = Path("two.wav");
  // An empty says always passes, because find("") returns 0; an empty never skips its check.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
    const char* never;  // what the output must not say ("" for nothing)
  };
  // Decimal commas are refused with the corrected form, units after a number are accepted, an
  // out-of-range gate is reported as its clamped value (10 becomes 0.0 dBFS), and an output whose
  // extension is not .wav is refused.
  const Case cases[] = {
      {{"run", Bundle(), "--instance", "--set", "Attack=1,5"}, 2, "write a decimal point: Attack=1.5", ""},
      {{"run", Bundle(), "--instance", "--set", "Attack=1,5 s"}, 2, "only \"1\" reads as a number", ""},
      {{"run", Bundle(), "--instance", "--set", "Attack=1.5 s"}, 0, "", "warning"},
      {{"run", Bundle(), "--instance", "--set", "NoiseGate=-40 dBFS"}, 0, "", "warning"},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--set", "Release=0,5"}, 2, "Release=0.5", ""},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--gate", "10"}, 0, "gate 0.0 dBFS", "gate 10"},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--gate", "-45"}, 0, "(mode Auto Bal., gate -45.0 dBFS)", ""},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--set", "NoiseGate=-70", "--set", "Mix Mode=Prio"}, 0,
       "(mode Prio, gate -70.0 dBFS)", ""},
      {{"run", Bundle(), "--rate", "-1", "--instance"}, 2, "--rate: -1 is outside", ""},
      {{"run", Bundle(), "--rate", "48k", "--instance"}, 2, "--rate: not a number", ""},
      {{"run", Bundle(), "--block", "12abc", "--instance"}, 2, "--block: not a whole number", ""},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--block", "12abc"}, 2, "--block: not a whole number", ""},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--names", "a\nb,c"}, 2, "--names: name 1", ""},
      {{"automix", Bundle(), in, "--out", Path("m.mp3")}, 2, "the tool writes WAV; name the file .wav", ""},
      {{"run", Bundle(), "--instance", "--out", Path("m.flac")}, 2, "the tool writes WAV", ""},
      {{"automix", Bundle(), in, "--out", Path("m.wav"), "--frobnicate"}, 1, "unknown option --frobnicate", "missing value"},
      {{"plot", Path("g.csv"), Path("g.png"), "--frobnicate"}, 1, "unknown option --frobnicate", "missing value"},
      {{"run", Bundle(), "--instance", "--frobnicate"}, 1, "unknown option --frobnicate", "missing value"},
      {{"automix", Bundle(), in, "--out"}, 1, "missing value after --out", ""},
      {{"automix", Bundle(), "--out", Path("m.wav")}, 1, "give the speakers' files", "plug-in"},
      {{"automix", Bundle(), in}, 1, "--out MIX.wav is required", ""},
  };
  for (const Case& c : cases) {
    // Traces each case by its command and its last argument, the one most cases vary.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const ToolResult r = RunTool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (*c.never) {
      EXPECT_EQ(r.out.find(c.never), std::string::npos) << r.out;
    }
  }
  // The refused extensions must leave nothing behind, not even an empty file.
  EXPECT_FALSE(std::filesystem::exists(Path("m.mp3")));
  EXPECT_FALSE(std::filesystem::exists(Path("m.flac")));
  // The exit-status legend must appear in the general help and in the help of both commands that
  // can fail at either level.
  for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"automix", "--help"}}) {
    const ToolResult r = RunTool(help);
    EXPECT_NE(r.out.find("Exit status: 0 done; 1 the command line is wrong"), std::string::npos) << r.out;
  }
}

// A timeline may name its speakers as --names (or the CSV's titles) do; an unknown one is refused.
TEST_F(AutomixTest, TimelinesNameSpeakersByNumberOrName) {
  host::Audio two;
  two.sampleRate = 48000;
  // One second of audio: Ann's tone runs from 0.1 to 0.5 s and Ben's from 0.5 to 0.9 s.
  two.channels = {Talk(300, 0.3, 0.1, 0.5, 48000), Talk(500, 0.3, 0.5, 0.9, 48000)};
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("two.wav"), two, host::SampleFormat::kFloat32, error)) << error;
  // A reference timeline by number; its picture is drawn once, and every accepted case must
  // reproduce it byte for byte.
  std::ofstream(Path("numbers.csv")) << "speaker,start_s,end_s\n1,0.10,0.50\n2,0.50,0.90\n";
  struct Case {
    const char* name;
    const char* timeline;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"names.csv", "speaker,start_s,end_s\nAnn,0.10,0.50\nBen,0.50,0.90\n", 0, ""},
      {"mixed.csv", "# who talks\nAnn,0.10,0.50\n2,0.50,0.90\n", 0, ""},
      {"unknown.csv", "speaker,start_s,end_s\nAnn,0.10,0.50\nZed,0.50,0.90\n", 2,
       "unknown.csv line 3: unknown speaker \"Zed\"; the speakers are 1 to 2 or by name: Ann, Ben"},
      {"three.csv", "speaker,start_s,end_s\n3,0.10,0.50\n", 2, "three.csv line 2: unknown speaker \"3\""},
      {"reversed.csv", "Ann,0.50,0.10\n", 2, "reversed.csv line 1"},
  };
  ASSERT_EQ(RunTool({"automix", Bundle(), Path("two.wav"), "--out", Path("a.wav"), "--names", "Ann,Ben", "--plot",
                     Path("numbers.png"), "--timeline", Path("numbers.csv")})
                .exitCode,
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Path(c.name)) << c.timeline;
    const ToolResult r = RunTool({"automix", Bundle(), Path("two.wav"), "--out", Path("b.wav"), "--names", "Ann,Ben",
                                  "--plot", Path("b.png"), "--timeline", Path(c.name)});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadAll(Path("b.png")), ReadAll(Path("numbers.png"))) << "the names draw what the numbers draw";
    }
    // Removing the picture after each case keeps a later case from matching a b.png left by an
    // earlier one.
    std::filesystem::remove(Path("b.png"));
  }
}

// After a run each speaker's share of open time is printed, and a speaker the gate kept out is
// named with the fix.
TEST_F(AutomixTest, ASpeakerWhoNeverOpensIsNamedWithTheFix) {
  host::Audio three;
  three.sampleRate = 48000;
  // 96000 frames is two seconds.
  const size_t frames = 96000;
  // Ann and Ben take turns; Cat speaks 40 dB softer, below a -40 dBFS gate the whole time.
  three.channels = {Talk(300, 0.3, 0.0, 1.0, frames), Talk(500, 0.3, 1.0, 2.0, frames), Talk(700, 0.003, 0, 2, frames)};
  std::string error;
  ASSERT_TRUE(host::WriteAudioFile(Path("three.wav"), three, host::SampleFormat::kFloat32, error)) << error;
  struct Case {
    const char* gate;
    bool warned;
  };
  // The same recording with a gate Cat cannot pass and one she can; only the first may warn.
  const Case cases[] = {{"-40", true}, {"-70", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gate);
    const ToolResult r = RunTool({"automix", Bundle(), Path("three.wav"), "--out", Path("m.wav"), "--names",
                                  "Ann,Ben,Cat", "--gate", c.gate});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("per speaker: time open, median gain while open"), std::string::npos) << r.out;
    // Four leading spaces mark a speaker's row in the per-speaker table.
    for (const char* name : {"Ann", "Ben", "Cat"})
      EXPECT_NE(r.out.find(std::string("    ") + name), std::string::npos) << name << "\n" << r.out;
    // The gate is printed with one decimal, so "-40" appears as "-40.0 dBFS".
    const bool warned = r.out.find("warning: Cat never rose above the gate (" + std::string(c.gate) +
                                   ".0 dBFS)") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << r.out;
    if (c.warned) {
      EXPECT_NE(r.out.find("--set \"PreGain Ch3=+12\""), std::string::npos) << r.out;
    }
    // Ann speaks the whole first second at 0.3, far above either gate, so she must never be warned
    // about.
    EXPECT_EQ(r.out.find("warning: Ann"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace vst3test
