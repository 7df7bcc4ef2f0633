// varnolt-snapshot: a picture of the editor, drawn off-screen as a host would show it.
//   varnolt-snapshot OUT.png [--scale S] [--set "Name=Value"]... [--talkers N | --in WAV]
//                    [--seconds T] [--at T] [--sender-picture PNG]
// With --talkers the instance first mixes T seconds (default 2) of N synthetic speakers; with
// --in the speakers are the file's channels, one microphone each, for the whole file or up to
// --at seconds (a moment when someone talks shows the mixer at work). In
// "Int. Mixer" they are the instance's host inputs; in "Ext. Mixer" each feeds a sender instance
// in "Send CH k" (run before the mixer in every block, as one host thread runs the tracks), and
// --sender-picture draws the editor of the first sender as the mix ends.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "tools/host/AudioFile.h"
#include "tools/host/Numbers.h"
#include "tools/host/OutputFiles.h"

namespace {

using namespace varnolt;

class Instance : public Varnolt {
 public:
  Instance() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

constexpr int kBlock = 512;

bool SetByName(Varnolt& plug, const std::string& assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  for (int i = 0; i < plug.NParams(); ++i) {
    iplug::IParam* p = plug.GetParam(i);
    if (name != p->GetName()) continue;
    double v = 0;
    bool known = false;
    for (int t = 0; t < p->NDisplayTexts(); ++t)
      if (p->GetDisplayTextAtIdx(t).second == value) v = p->GetDisplayTextAtIdx(t).first, known = true;
    if (!known && !host::ParseReal(value, v)) return false;
    p->Set(v);
    plug.OnParamChange(i, iplug::kUI, -1);
    return true;
  }
  return false;
}

void Prepare(Varnolt& plug, double rate, int nIn, int nOut) {
  plug.SetSampleRate(rate);
  plug.SetBlockSize(kBlock);
  plug.SetChannelConnections(nIn, nOut);
  plug.OnReset();
}

// Synthetic speakers: each talks in phrases of its own rhythm, sometimes over another.
struct Talkers {
  double Sample(int k, long frame, double rate) {
    const double t = frame / rate;
    const bool talking = std::sin(2 * M_PI * (0.23 + 0.061 * k) * t + 1.7 * k) > 0.35;
    const double syllable = 0.55 + 0.45 * std::sin(2 * M_PI * 3.1 * t + k);
    const double level = talking ? 0.3 * syllable * (1.0 - 0.015 * k) : 0.002;
    return level * noise(rng);
  }
  std::mt19937 rng{7};
  std::normal_distribution<double> noise{0.0, 1.0};
};

// The speakers' signals, block by block.
struct Conversation {
  int speakers = 0;
  double rate = 48000.0;
  long frames = 0;
  std::function<double(int speaker, long frame)> sample;
};

// Runs the conversation through the mixer (and its senders in "Ext. Mixer").
std::vector<std::unique_ptr<Instance>> Mix(Varnolt& mixer, const Conversation& c) {
  const bool ext = mixer.mPluginMode == kPluginModeExtMixer;
  std::vector<std::unique_ptr<Instance>> senders;
  if (ext) {
    for (int k = 0; k < c.speakers; ++k) {
      senders.push_back(std::make_unique<Instance>());
      SetByName(*senders.back(), "Plugin Mode=Send CH " + std::to_string(k + 1));
      Prepare(*senders.back(), c.rate, 1, 1);  // a mono microphone track
    }
  }
  const int mixerIn = ext ? 2 : 2 * c.speakers;
  Prepare(mixer, c.rate, mixerIn, 2);
  std::vector<std::vector<double>> in(std::max(mixerIn, 2 * c.speakers), std::vector<double>(kBlock));
  std::vector<std::vector<double>> out(2, std::vector<double>(kBlock)), senderOut(1, std::vector<double>(kBlock));
  std::vector<double*> inPtr, outPtr{out[0].data(), out[1].data()};
  for (auto& ch : in) inPtr.push_back(ch.data());
  for (long frame = 0; frame < c.frames; frame += kBlock) {
    const int n = int(std::min<long>(kBlock, c.frames - frame));
    for (int k = 0; k < c.speakers; ++k)
      for (int i = 0; i < n; ++i) in[2 * k][i] = in[2 * k + 1][i] = c.sample(k, frame + i);
    if (ext) {
      for (int k = 0; k < c.speakers; ++k) {
        double* mic[1] = {inPtr[2 * k]};
        double* outs[1] = {senderOut[0].data()};
        senders[k]->ProcessBlock(mic, outs, n);
      }
      std::fill(in[0].begin(), in[0].end(), 0.0);
      std::fill(in[1].begin(), in[1].end(), 0.0);
    }
    mixer.ProcessBlock(inPtr.data(), outPtr.data(), n);
  }
  return senders;
}

// Opens the editor on an off-screen window, lets one idle tick show the meters, saves it (through a
// temporary file beside path, renamed once complete).
bool Picture(Instance& plug, double scale, const std::string& target) {
  host::Staging staging;
  std::string path, error;
  if (!staging.Add(target, path, error)) {
    std::fprintf(stderr, "varnolt-snapshot: %s\n", error.c_str());
    return false;
  }
  iplug::OffscreenWindow window;
  iplug::IGraphics g(plug, 875, 580, 60, float(scale));
  g.SetLayoutFunc([p = &plug](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
  plug.SetUI(&g);
  g.AttachWindow(&window);
  plug.OnUIOpen();
  plug.mMeterUpdatePending = true;  // the levels as they stand, as the next meter tick shows them
  plug.OnIdle();
  g.PaintDirty();
  bool ok = g.SaveAsPNG(path.c_str());
  plug.OnUIClose();
  plug.SetUI(nullptr);
  g.DetachWindow();
  if (!ok) std::fprintf(stderr, "varnolt-snapshot: cannot write %s\n", target.c_str());
  if (ok && !staging.Commit(error)) {
    std::fprintf(stderr, "varnolt-snapshot: %s\n", error.c_str());
    ok = false;
  }
  return ok;
}

// The mixer's channel gains as the picture shows them.
void PrintGains(Varnolt& plug, int speakers, double at) {
  int loudest = 0;
  double best = -1;
  std::string gains;
  for (int k = 0; k < speakers; ++k) {
    const double g = std::fabs(EnvelopeValue(plug.mGainSmoothers[k]));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%d: %.1f dB", k ? ", " : "", k + 1, g > 1e-7 ? 20 * std::log10(g) : -144.0);
    gains += buf;
    if (g > best) best = g, loudest = k;
  }
  std::printf("at %.2f s the loudest channel is %d (gains %s)\n", at, loudest + 1, gains.c_str());
}

const char* kUsage =
    "usage: varnolt-snapshot OUT.png [--scale S] [--set \"Name=Value\"]... [--talkers N | --in WAV]\n"
    "                        [--seconds T] [--at T] [--sender-picture PNG]\n"
    "Draws the plug-in's editor off-screen into OUT.png after mixing: --talkers N synthetic speakers for\n"
    "--seconds T (default 2), or the channels of WAV (one microphone each) up to --at T seconds (default:\n"
    "the whole file). --scale 0.25 to 4; --sender-picture: the first sender's editor (\"Ext. Mixer\").\n"
    "Prints the mixer's channel gains at the moment drawn. Exit status: 0 done, 1 usage, 2 a value or\n"
    "file that cannot be used.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::printf("%s", kUsage);
      return 0;
    }
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "%s", kUsage);
    return 1;
  }
  const std::string outPath = argv[1];
  double scale = 1.0, seconds = 2.0, at = -1;
  int talkers = 0;
  std::string wavPath, senderPicture;
  auto plug = std::make_unique<Instance>();
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "varnolt-snapshot: missing value after %s\n", a.c_str());
        std::exit(1);
      }
      return argv[++i];
    };
    auto real = [&](double lo, double hi) {
      double v = 0;
      const std::string problem = host::CheckReal(next(), lo, hi, v);
      if (!problem.empty()) {
        std::fprintf(stderr, "varnolt-snapshot: %s: %s\n", a.c_str(), problem.c_str());
        std::exit(2);
      }
      return v;
    };
    if (a == "--scale") scale = real(0.25, 4.0);
    else if (a == "--seconds") seconds = real(0.0, 3600.0);
    else if (a == "--at") at = real(0.0, 1e6);
    else if (a == "--talkers") talkers = static_cast<int>(real(1, kNumChannels));
    else if (a == "--in") wavPath = next();
    else if (a == "--sender-picture") senderPicture = next();
    else if (a == "--set") {
      const std::string s = next();
      if (!SetByName(*plug, s)) {
        std::fprintf(stderr, "varnolt-snapshot: no parameter for %s\n", s.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "varnolt-snapshot: unknown option %s\n%s", a.c_str(), kUsage);
      return 1;
    }
  }

  Conversation c;
  Talkers voices;
  host::Audio audio;
  if (!wavPath.empty()) {
    std::string error;
    if (!host::ReadAudioFile(wavPath, audio, error)) {
      std::fprintf(stderr, "varnolt-snapshot: %s\n", error.c_str());
      return 2;
    }
    c.speakers = std::min<int>(int(audio.channels.size()), kNumChannels);
    c.rate = audio.sampleRate;
    c.frames = long(audio.Frames());
    if (at >= 0) {
      if (at * c.rate > c.frames) {
        std::fprintf(stderr, "varnolt-snapshot: --at %g s lies past the end of %s (%.2f s)\n", at, wavPath.c_str(),
                     c.frames / c.rate);
        return 2;
      }
      c.frames = long(std::llround(at * c.rate));
    }
    c.sample = [&audio](int k, long frame) { return audio.channels[k][frame]; };
  } else if (talkers > 0) {
    c.speakers = std::min(talkers, kNumChannels);
    c.frames = long(seconds * c.rate);
    c.sample = [&voices, rate = c.rate](int k, long frame) { return voices.Sample(k, frame, rate); };
  }
  std::vector<std::unique_ptr<Instance>> senders;
  if (c.speakers > 0) {
    senders = Mix(*plug, c);
    PrintGains(*plug, c.speakers, c.frames / c.rate);
  }

  if (!Picture(*plug, scale, outPath)) return 1;
  if (!senderPicture.empty()) {
    if (senders.empty()) {
      std::fprintf(stderr, "--sender-picture needs an \"Ext. Mixer\" with speakers\n");
      return 2;
    }
    if (!Picture(*senders.front(), scale, senderPicture)) return 1;
  }
  return 0;
}
