// Audio, automation and latency through the bundle, as a host processes it.
#include <cmath>
#include <cstring>
#include <memory>

#include "core/Varnolt.h"
#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

// Sample rate for every file written here; the second marks in Bursts and the tests' windows
// convert to frames with it.
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Speech-like bursts: a tone switched on and off at the given second marks.
std::vector<double> Bursts(double freq, double amp, std::vector<std::pair<double, double>> onOff, size_t frames) {
  std::vector<double> x(frames, 0.0);
  for (size_t i = 0; i < frames; ++i) {
    // Time of frame i in seconds, for example i = 4800 gives 0.1 s.
    const double t = i / kRate;
    // Each pair is a half-open window [a, b). The tone is scaled by 0.6 + 0.4·sin(2π·3t), so its
    // envelope swings between 0.2 and 1.0 three times a second.
    for (auto [a, b] : onOff)
      if (t >= a && t < b) x[i] = amp * std::sin(2 * kPi * freq * t) * (0.6 + 0.4 * std::sin(2 * kPi * 3 * t));
  }
  return x;
}

void WriteInput(const std::string& path, std::vector<std::vector<double>> channels) {
  host::Audio a;
  a.sampleRate = kRate;
  a.channels = std::move(channels);
  std::string error;
  // An ASSERT inside a void helper only returns from the helper. The calling test then goes on to
  // run the tool, which fails on a missing input.
  ASSERT_TRUE(host::WriteAudioFile(path, a, host::SampleFormat::kFloat64, error)) << error;
}

host::Audio ReadOutput(const std::string& path) {
  host::Audio a;
  std::string error;
  // On a read failure this returns an empty Audio; callers assert the channel count before
  // indexing.
  EXPECT_TRUE(host::ReadAudioFile(path, a, error)) << error;
  return a;
}

double Energy(const std::vector<double>& x, size_t from, size_t to) {
  double e = 0;
  // The index is clamped to x.size(), so a window past the end adds nothing, and from >= to gives
  // 0.
  for (size_t i = from; i < to && i < x.size(); ++i) e += x[i] * x[i];
  return e;
}

// The plug-in driven directly, block by block, the way the wrapper drives it.
std::vector<std::vector<double>> ProcessDirectly(const std::vector<std::vector<double>>& in, int block,
                                                 const std::vector<std::pair<int, std::string>>& settings) {
  // Calls are made in this order: host name, parameter reset to defaults, rate and block size,
  // reset, then activate. The settings are applied only once this setup is done.
  std::unique_ptr<varnolt::Varnolt> plug(varnolt::MakePlug(iplug::InstanceInfo{}));
  plug->SetHost("Varnolt Host", 0);
  plug->OnParamReset(iplug::kReset);
  plug->SetSampleRate(kRate);
  plug->SetBlockSize(block);
  plug->OnReset();
  plug->OnActivate(true);
  const size_t frames = in[0].size();
  std::vector<std::vector<double>> out(2, std::vector<double>(frames, 0.0));
  for (size_t pos = 0; pos < frames; pos += block) {
    // The last block may be short: for 1000 frames and block 256, blocks run 256, 256, 256 and
    // then 232.
    const int n = static_cast<int>(std::min<size_t>(block, frames - pos));
    // Settings are applied once, before the first block, as host-side changes. StringToValue turns
    // display text such as "-50" into the parameter's plain value.
    if (pos == 0)
      for (auto& [id, text] : settings) {
        double plain = 0;
        EXPECT_TRUE(plug->GetParam(id)->StringToValue(text, plain)) << text;
        plug->GetParam(id)->Set(plain);
        plug->OnParamChange(id, iplug::kHost, 0);
      }
    iplug::ITimeInfo t;
    t.mSamplePos = static_cast<double>(pos);
    // pos / kRate is seconds, and times 2 gives quarter notes at 120 BPM; for example, pos 24000
    // is 0.5 s, which is PPQ 1.0.
    t.mPPQPos = pos / kRate * 2.0;
    t.mTransportIsRunning = true;
    plug->SetTimeInfo(t);
    plug->SetChannelConnections(2, 2);
    // The pointers are offset by pos, so each block reads and writes its own slice of the whole
    // buffers.
    double* ins[2] = {const_cast<double*>(in[0].data()) + pos, const_cast<double*>(in[1].data()) + pos};
    double* outs[2] = {out[0].data() + pos, out[1].data() + pos};
    plug->ProcessBlock(ins, outs, n);
  }
  return out;
}

TEST_F(ToolTest, OutputEqualsThePlugInCalledDirectly) {
  // Two seconds is 96000 frames, and 256 divides it exactly, giving 375 full blocks.
  const size_t frames = static_cast<size_t>(kRate * 2);
  const std::vector<std::vector<double>> in = {Bursts(300, 0.5, {{0.1, 0.9}, {1.5, 1.9}}, frames),
                                               Bursts(520, 0.25, {{0.6, 1.4}}, frames)};
  WriteInput(Path("in.wav"), in);
  const std::vector<std::pair<int, std::string>> settings = {
      {varnolt::kMixMode, "Auto"}, {varnolt::kNoiseGate_db, "-50"}, {varnolt::kChannelCount, "1"}};
  // The reference uses the same block size (256) and settings as the tool run below, so the
  // outputs can be compared sample by sample.
  const auto expected = ProcessDirectly(in, 256, settings);
  for (const char* precision : {"64", "32"}) {
    SCOPED_TRACE(std::string("precision ") + precision);
    const ToolResult r = RunTool({"run", Bundle(), "--block", "256", "--precision", precision, "--out-bits", "64",
                                  "--instance", "--in", Path("in.wav"), "--out", Path("out.wav"), "--set",
                                  "Mix Mode=Auto", "--set", "NoiseGate=-50", "--set", "Channel Count=1"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const host::Audio out = ReadOutput(Path("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    ASSERT_EQ(out.Frames(), frames);
    // 64-bit processing is the plug-in's own arithmetic; 32-bit adds the host's float rounding.
    const double tolerance = std::string(precision) == "64" ? 0.0 : 2e-7;
    double worst = 0;
    for (int c = 0; c < 2; ++c)
      for (size_t i = 0; i < frames; ++i) worst = std::max(worst, std::abs(out.channels[c][i] - expected[c][i]));
    EXPECT_LE(worst, tolerance);
    // Guards against an output of silence, which would match a silent reference just as well.
    EXPECT_GT(Energy(out.channels[0], 0, frames), 1.0) << "the mix carries the input";
  }
}

TEST_F(ToolTest, SendersFeedTheMixerInOneProcess) {
  const size_t frames = static_cast<size_t>(kRate * 2);
  const auto s1 = Bursts(300, 0.5, {{0.2, 0.9}}, frames);
  const auto s2 = Bursts(700, 0.5, {{1.2, 1.9}}, frames);
  WriteInput(Path("s1.wav"), {s1});
  WriteInput(Path("s2.wav"), {s2});
  WriteInput(Path("quiet.wav"), {std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)});
  // Three instances in one tool process: two senders on channels 1 and 2, and a mixer fed only
  // silence. Anything the mixer outputs must have come from the senders.
  const ToolResult r = RunTool({"run", Bundle(), "--block", "512", "--out-bits", "64",
                                "--instance", "--in", Path("s1.wav"), "--out", Path("o1.wav"), "--set", "Plugin Mode=Send CH 1",
                                "--instance", "--in", Path("s2.wav"), "--out", Path("o2.wav"), "--set", "Plugin Mode=Send CH 2",
                                "--instance", "--in", Path("quiet.wav"), "--out", Path("mix.wav"),
                                "--set", "Plugin Mode=Ext. Mixer", "--set", "Channel Count=2", "--set", "Mix Mode=Off"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The first instance's channel arrangement, taken from its input file, is accepted.
  EXPECT_TRUE(r.Has("instance 0 arrangement (from input) accepted")) << r.out;
  const host::Audio mix = ReadOutput(Path("mix.wav"));
  ASSERT_EQ(mix.channels.size(), 2u);
  // Each speaker's part of the timeline reaches the mixer; the silent stretches stay silent.
  const auto at = [](double s) { return static_cast<size_t>(s * kRate); };
  // 0.3–0.8 s lies inside s1's burst (0.2–0.9 s). The mix must carry more than a tenth of s1's
  // energy over that stretch.
  EXPECT_GT(Energy(mix.channels[0], at(0.3), at(0.8)), 0.1 * Energy(s1, at(0.3), at(0.8)));
  EXPECT_GT(Energy(mix.channels[0], at(1.3), at(1.8)), 0.1 * Energy(s2, at(1.3), at(1.8)));
  // 1.0–1.1 s falls between both bursts (s1 ends at 0.9 s, s2 starts at 1.2 s), so near-silence
  // there shows nothing is invented or smeared across.
  EXPECT_LT(Energy(mix.channels[0], at(1.0), at(1.1)), 1e-6);
}

TEST_F(ToolTest, GainAutomationReachesTheHostAsOutputChanges) {
  const size_t frames = static_cast<size_t>(kRate * 1.5);
  WriteInput(Path("in.wav"), {Bursts(300, 0.5, {{0.1, 1.4}}, frames), Bursts(500, 0.5, {{0.1, 0.5}}, frames)});
  // Write Automation is on from the start and is switched off at sample 48000, which is 1.0 s at
  // kRate.
  const ToolResult r = RunTool({"run", Bundle(), "--host", "REAPER", "--instance", "--in", Path("in.wav"),
                                "--set", "Write Automation Off/On=On", "--set", "Channel Count=2",
                                "--set-at", "48000:Write Automation Off/On=Off",
                                "--automation", Path("gains.csv"), "--events", Path("events.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The handler must not be called while the audio is processed; gestures and outputs are reported
  // from the GUI side.
  EXPECT_NE(r.out.find("handler-calls-during-process 0"), std::string::npos) << r.out;

  std::ifstream csv(Path("gains.csv"));
  std::string header;
  std::getline(csv, header);
  // With Channel Count 2, only the first two OUT strength parameters get columns.
  EXPECT_EQ(header, "time_s,OUT:Ch01 Strength,OUT:Ch02 Strength");
  int rows = 0;
  double lastTime = 0;
  // Reads the time column, the text before the first comma, of each row; the last one read is the
  // latest written.
  for (std::string line; std::getline(csv, line); ++rows) lastTime = std::stod(line.substr(0, line.find(',')));
  EXPECT_GT(rows, 10);
  // The limit allows 50 ms past the 1.0 s switch-off.
  EXPECT_LE(lastTime, 1.05) << "nothing is written after Write Automation is off";

  // Switching it on opens a write gesture on each OUT parameter, switching it off closes them,
  // both on the host's GUI side.
  std::ifstream ev(Path("events.txt"));
  std::map<std::string, int> kinds;
  for (std::string line; std::getline(ev, line);) {
    std::stringstream ss(line);
    std::string pos, kind, id;
    ss >> pos >> kind >> id;
    if (kind == "begin" || kind == "end") {
      // Ids 273–304 are the 32 OUT strength parameters listed in the parameter table.
      EXPECT_TRUE(std::stoi(id) >= 273 && std::stoi(id) <= 304) << line;
    }
    ++kinds[kind];
  }
  // One begin and one end for each of the 32 OUT parameters, even though only two channels are in
  // use.
  EXPECT_EQ(kinds["begin"], 32);
  EXPECT_EQ(kinds["end"], 32);
  EXPECT_GT(kinds["output"], 0);
}

TEST_F(ToolTest, NoWriteGesturesUnderReason) {
  // 9600 frames, 0.2 s of constant input on both channels.
  WriteInput(Path("in.wav"), {std::vector<double>(9600, 0.1), std::vector<double>(9600, 0.1)});
  const ToolResult r = RunTool({"run", Bundle(), "--host", "Reason", "--instance", "--in", Path("in.wav"), "--set",
                                "Write Automation Off/On=On", "--events", Path("events.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::ifstream ev(Path("events.txt"));
  for (std::string line; std::getline(ev, line);)
    EXPECT_EQ(line.find(" begin "), std::string::npos) << line;
}

TEST_F(ToolTest, PreDelayLatencyIsReportedFromTheGuiSide) {
  WriteInput(Path("in.wav"), {std::vector<double>(24000, 0.0), std::vector<double>(24000, 0.0)});
  struct Case {
    const char* host;
    std::vector<std::string> sets;
    int latency;
  };
  const Case cases[] = {
      {"Logic Pro", {"PreDelay=Long"}, 1024},
      {"Logic Pro", {"PreDelay=Short"}, 512},
      // Reverse Mixing first: the pre-delay then asks for no latency at all.
      {"Logic Pro", {"Reverse Mixing Off/On=On", "PreDelay=Long"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sets.front());
    std::vector<std::string> args = {"run", Bundle(), "--host", c.host, "--instance", "--in", Path("in.wav")};
    // The settings are passed in the case's order, which matters for the third case: Reverse
    // Mixing is switched on before PreDelay.
    for (const auto& s : c.sets) args.insert(args.end(), {"--set", s});
    const ToolResult r = RunTool(args);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The pattern needs a quote before the word and a space after the number, so "latency 512"
    // cannot match "latency 5120" or the latency-changed line.
    EXPECT_NE(r.out.find("\" latency " + std::to_string(c.latency) + " "), std::string::npos) << r.out;
    // A latency-changed report appears exactly when the latency differs from 0, and then it
    // carries the new value.
    EXPECT_EQ(r.out.find("latency-changed") != std::string::npos, c.latency != 0) << r.out;
    if (c.latency) {
      EXPECT_NE(r.out.find("latency-changed " + std::to_string(c.latency)), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find("handler-calls-during-process 0"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace vst3test

namespace vst3test {
namespace {

TEST_F(ToolTest, BypassWordOfTheStatePassesTheAudioUnchanged) {
  const size_t frames = 9600;
  const std::vector<std::vector<double>> in = {Bursts(400, 0.5, {{0.0, 0.2}}, frames),
                                               Bursts(900, 0.2, {{0.0, 0.2}}, frames)};
  WriteInput(Path("in.wav"), in);
  // Main Volume at -12 makes the plug-in's normal output differ from its input, so an exact match
  // can only come from bypass.
  ASSERT_EQ(RunTool({"run", Bundle(), "--instance", "--set", "Main Volume=-12", "--state-out", Path("s.bin")}).exitCode,
            0);
  std::vector<char> bytes;
  {
    std::ifstream f(Path("s.bin"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(bytes.size(), 4u);
  // Sets the first byte of the trailing 4-byte word; the other three stay 0.
  bytes[bytes.size() - 4] = 1;  // the word after the state block
  std::ofstream(Path("bypassed.bin"), std::ios::binary).write(bytes.data(), bytes.size());

  for (const char* state : {"s.bin", "bypassed.bin"}) {
    SCOPED_TRACE(state);
    const ToolResult r = RunTool({"run", Bundle(), "--out-bits", "64", "--instance", "--in", Path("in.wav"),
                                  "--state-in", Path(state), "--out", Path("out.wav"), "--state-out", Path("again.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const host::Audio out = ReadOutput(Path("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    const bool bypassed = std::string(state) == "bypassed.bin";
    // Exact equality of both channels is required for the bypassed state and ruled out for the
    // normal one.
    EXPECT_EQ(out.channels[0] == in[0] && out.channels[1] == in[1], bypassed);
    std::ifstream again(Path("again.bin"), std::ios::binary);
    std::vector<char> saved((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    ASSERT_GE(saved.size(), 4u);
    // Loading a state and saving it again keeps the bypass byte as it was loaded.
    EXPECT_EQ(saved[saved.size() - 4], bypassed ? 1 : 0) << "the word travels on with the next save";
  }
}

}  // namespace
}  // namespace vst3test

namespace vst3test {
namespace {

// A WAV file of the given sample format, written byte by byte as other programs write them.
void WriteRawWav(const std::string& path, int format, int bits, int channels, const std::vector<int64_t>& ints,
                 const std::vector<double>& reals) {
  // Samples are counted interleaved, so for the 16-bit case, 4 ints make 2 frames of 2 channels.
  const size_t n = format == 1 ? ints.size() : reals.size();
  const uint32_t dataSize = static_cast<uint32_t>(n * (bits / 8));
  std::string b = "RIFF";
  // Writes v in little-endian order, lowest byte first, one byte per step.
  auto put = [&b](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // The RIFF size counts everything after its own 8-byte header: 4 for "WAVE", 24 for the fmt
  // chunk and 8 for the data header, which is 36, plus the data.
  put(36 + dataSize, 4);
  b += "WAVEfmt ";
  put(16, 4);
  // Format 1 is integer PCM and 3 is IEEE float, as the cases below use them.
  put(format, 2);
  put(channels, 2);
  put(48000, 4);
  // Bytes per second and bytes per frame; for 2 channels at 16 bits that is 192000 and 4.
  put(48000 * channels * (bits / 8), 4);
  put(channels * (bits / 8), 2);
  put(bits, 2);
  b += "data";
  put(dataSize, 4);
  for (size_t i = 0; i < n; ++i) {
    if (format == 1) {
      // A negative value becomes two's complement, and only the low bits/8 bytes are written; for
      // example, -8192 at 16 bits gives the bytes 00 E0.
      put(static_cast<uint64_t>(ints[i]), bits / 8);
    } else {
      // The float path always writes 4 bytes per sample, which matches the 32 bits its case
      // declares.
      float f = static_cast<float>(reals[i]);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      put(u, 4);
    }
  }
  std::ofstream(path, std::ios::binary) << b;
}

// With the bypass word set the plug-in passes its input, so the output shows what the tool read.
TEST_F(ToolTest, ReadsPcmAndFloatFilesAndPicksChannelsOfWideOnes) {
  ASSERT_EQ(RunTool({"run", Bundle(), "--instance", "--state-out", Path("s.bin")}).exitCode, 0);
  std::vector<char> bytes;
  {
    std::ifstream f(Path("s.bin"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Bypasses the default state, so the output is the input exactly as the tool decoded it.
  bytes[bytes.size() - 4] = 1;
  std::ofstream(Path("bypassed.bin"), std::ios::binary).write(bytes.data(), bytes.size());

  struct Case {
    const char* name;
    int format, bits, channels;
    std::vector<int64_t> ints;  // interleaved frames (PCM)
    std::vector<double> reals;  // interleaved frames (float)
    const char* pick;
    double left, right;
  };
  std::vector<double> wide(64 * 2);
  for (int f = 0; f < 2; ++f)
    for (int c = 0; c < 64; ++c) wide[f * 64 + c] = c / 128.0;
  // 16384/32768 = 0.5 and -8192/32768 = -0.25. At 24 bits, 0x200000/0x800000 = 0.25, and 0xE00000
  // read as signed is -0x200000, which gives -0.25.
  const Case cases[] = {
      {"16-bit PCM", 1, 16, 2, {16384, -8192, 16384, -8192}, {}, "", 0.5, -0.25},
      {"24-bit PCM", 1, 24, 2, {0x200000, 0xE00000, 0x200000, 0xE00000}, {}, "", 0.25, -0.25},
      {"64 channels of float", 3, 32, 64, {}, wide, "63,64", 62 / 128.0, 63 / 128.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRawWav(Path("in.wav"), c.format, c.bits, c.channels, c.ints, c.reals);
    std::vector<std::string> args = {"run", Bundle(), "--out-bits", "64", "--instance", "--in", Path("in.wav"),
                                     "--state-in", Path("bypassed.bin"), "--out", Path("out.wav")};
    // Only the 64-channel case picks channels. "63,64" yields 62/128 and 63/128, so the picks are
    // 1-based.
    if (*c.pick) args.insert(args.end(), {"--in-channels", c.pick});
    const ToolResult r = RunTool(args);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const host::Audio out = ReadOutput(Path("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    // Frame 1 is the second frame, which every case provides.
    EXPECT_DOUBLE_EQ(out.channels[0][1], c.left);
    EXPECT_DOUBLE_EQ(out.channels[1][1], c.right);
  }
}

}  // namespace
}  // namespace vst3test
