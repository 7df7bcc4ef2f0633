// Audio files in and out of the host tool: what recorders write comes in, what every tool reads
// goes out, and inputs that do not fit together are refused instead of mixed.
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "tests/vst3/HostTool.h"
#include "tools/host/AudioFile.h"

namespace vst3test {
namespace {

// Each sample is amp * sin(2π * freq * i / rate), so at 48000 Hz a 440 Hz tone repeats about every
// 109 frames; amplitudes used here stay at or below 0.5, well inside full scale.
std::vector<double> Tone(double freq, double amp, size_t frames, double rate = 48000.0) {
  std::vector<double> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = amp * std::sin(2 * 3.141592653589793 * freq * i / rate);
  return x;
}

// A file as another program writes it, in any format libsndfile writes.
void WriteWith(const std::string& path, int format, double rate, const std::vector<std::vector<double>>& ch) {
  // SF_INFO starts zeroed so that only the rate, channel count and format are set for sf_open's
  // write mode; the frame count is left for libsndfile to fill in.
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(ch.size());
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // An ASSERT in a void helper returns from the helper only: the test goes on, and the tool run on
  // the unwritten file then fails too.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // libsndfile takes frames interleaved: with two channels, frame 3 of channel 1 lands at index 3
  // * 2 + 1 = 7. The length comes from channel 0, so all channels must be at least that long.
  std::vector<double> inter(ch[0].size() * ch.size());
  for (size_t i = 0; i < ch[0].size(); ++i)
    for (size_t c = 0; c < ch.size(); ++c) inter[i * ch.size() + c] = ch[c][i];
  // The count passed is in frames, not in samples.
  sf_writef_double(f, inter.data(), static_cast<sf_count_t>(ch[0].size()));
  sf_close(f);
}

// EXPECT rather than ASSERT: a failed read is recorded but an empty Audio is still returned, and
// the callers' ASSERTs on channel count and frame count stop the test there.
host::Audio Read(const std::string& path) {
  host::Audio a;
  std::string error;
  EXPECT_TRUE(host::ReadAudioFile(path, a, error)) << error;
  return a;
}

// A missing or unreadable file gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Little-endian, as RIFF stores its sizes: bytes 24 00 00 00 give 36. There is no bounds check, so
// callers check the size first.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// With the plug-in bypassed its output is its input: what the tool read, as it wrote it.
class AudioFilesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Saves the state of a fresh instance, which the bypassed copy below is made from.
    ASSERT_EQ(RunTool({"run", Bundle(), "--instance", "--state-out", Path("s.bin")}).exitCode, 0);
    std::string bytes = Bytes(Path("s.bin"));
    // Only the first of the last four bytes is set; the other three keep their saved values.
    bytes[bytes.size() - 4] = 1;  // the bypass word
    std::ofstream(Path("bypassed.bin"), std::ios::binary) << bytes;
  }
  // Runs one instance on `in` with the bypassed state and writes `out` at the given bit depth.
  ToolResult Bypass(const std::string& in, const std::string& out, const std::string& bits) {
    return RunTool({"run", Bundle(), "--out-bits", bits, "--instance", "--in", in, "--state-in", Path("bypassed.bin"),
                    "--out", out});
  }
};

TEST_F(AudioFilesTest, ReadsWhatRecordersWrite) {
  const size_t frames = 4800;
  const std::vector<std::vector<double>> in = {Tone(440, 0.5, frames), Tone(660, 0.25, frames)};
  struct Case {
    const char* name;
    int format;
    double tolerance;  // the format's quantisation
  };
  // A 24-bit PCM step is 2^-23 of full scale and a 16-bit step is 2^-15; 32-bit float holds these
  // amplitudes to about 1e-7.
  const Case cases[] = {
      {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0 / (1 << 23)},
      {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0 / (1 << 23)},
      {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0 / (1 << 15)},
      {"in.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWith(Path(c.name), c.format, 48000, in);
    // Writing at 64 bits adds no rounding of its own, so any difference comes from the input
    // format alone.
    const ToolResult r = Bypass(Path(c.name), Path("out.wav"), "64");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const host::Audio out = Read(Path("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    ASSERT_EQ(out.Frames(), frames);
    EXPECT_EQ(out.sampleRate, 48000.0);
    double worst = 0;
    for (int ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < frames; ++i) worst = std::max(worst, std::fabs(out.channels[ch][i] - in[ch][i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(AudioFilesTest, InputsOfOneRunMustShareRateAndLength) {
  // a.flac is the reference: 48000 Hz and 4800 frames. rate.wav differs only in rate (44100),
  // long.wav only in length, by one frame.
  WriteWith(Path("a.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, {Tone(440, 0.5, 4800)});
  WriteWith(Path("rate.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, {Tone(440, 0.5, 4800, 44100)});
  WriteWith(Path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {Tone(440, 0.5, 4801)});
  struct Case {
    const char* other;
    const char* message;
  };
  const Case cases[] = {{"rate.wav", "sample rates differ"}, {"long.wav", "lengths differ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // Both ways of taking two inputs are checked: two instances of one run, and the two files of
    // an automix.
    for (const char* command : {"run", "automix"}) {
      std::vector<std::string> args =
          std::string(command) == "run"
              ? std::vector<std::string>{"run", Bundle(), "--instance", "--in", Path("a.flac"), "--out", Path("x.wav"),
                                         "--instance", "--in", Path(c.other)}
              : std::vector<std::string>{"automix", Bundle(), Path("a.flac"), Path(c.other), "--out", Path("x.wav")};
      const ToolResult r = RunTool(args);
      EXPECT_NE(r.exitCode, 0) << r.out;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
  }
  // A file that cannot be read is named in the error.
  const ToolResult r = RunTool({"run", Bundle(), "--instance", "--in", Path("missing.wav")});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.out.find("missing.wav: cannot read audio"), std::string::npos) << r.out;
}

// sox warns about a non-PCM format chunk without its extension size; Python's wave module reads
// integer PCM only.
TEST_F(AudioFilesTest, WritesStandardWav) {
  WriteWith(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {Tone(440, 0.5, 4800), Tone(660, 0.5, 4800)});
  struct Case {
    const char* bits;
    int tag, fmtSize, sampleBits;
  };
  // 24 bits is integer PCM (tag 1) with a 16-byte format chunk; 32 and 64 bits are float (tag 3)
  // with an 18-byte chunk that ends in an extension size.
  const Case cases[] = {{"24", 1, 16, 24}, {"32", 3, 18, 32}, {"64", 3, 18, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string out = Path(std::string("out") + c.bits + ".wav");
    ASSERT_EQ(Bypass(Path("in.wav"), out, c.bits).exitCode, 0);
    const std::string b = Bytes(out);
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size excludes the 4-byte id and the size field itself.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(12, 4), "fmt ");
    // Offsets into the header: 16 holds the format chunk size, 20 the format tag, 34 bits per
    // sample, and 36 the extension size when the chunk is 18 bytes.
    EXPECT_EQ(U32(b, 16), static_cast<uint32_t>(c.fmtSize));
    EXPECT_EQ(static_cast<uint8_t>(b[20]), c.tag);
    EXPECT_EQ(static_cast<uint8_t>(b[34]), c.sampleBits);
    if (c.fmtSize == 18) {
      EXPECT_EQ(b[36] | b[37], 0) << "extension size";
    }
    const host::Audio a = Read(out);
    ASSERT_EQ(a.Frames(), 4800u);
    EXPECT_NEAR(a.channels[1][100], Tone(660, 0.5, 4800)[100], 1e-6);
    // The sox and python checks run only where those programs are installed, and pass silently
    // otherwise.
    if (std::system("command -v sox >/dev/null 2>&1") == 0) {
      const auto sox = varnolt::test::RunCommand("sox " + Quote(out) + " -n stat");
      EXPECT_EQ(sox.exitCode, 0) << sox.out;
      EXPECT_EQ(sox.out.find("WARN"), std::string::npos) << sox.out;
    }
  }
  if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
    const auto py = varnolt::test::RunCommand("python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); "
                                              "print(w.getnchannels(), w.getsampwidth(), w.getnframes())' " +
                                              Quote(Path("out24.wav")));
    // Two channels, 3 bytes per sample and 4800 frames; only the 24-bit file is given to the wave
    // module.
    EXPECT_EQ(py.out, "2 3 4800\n");
  }
}

}  // namespace
}  // namespace vst3test
