// varnolt-snapshot: a picture of the editor, drawn off-screen as a host would show it.
//   varnolt-snapshot OUT.png [--scale S] [--set "Name=Value"]... [--talkers N] [--seconds T]
// With --talkers the instance first mixes T seconds (default 2) of N synthetic speakers who take
// turns: host inputs in "Int. Mixer", N sender instances ("Send CH 1".."Send CH N") in "Ext. Mixer".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Varnolt.h"
#include "editor/LayoutEditor.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"

namespace {

using namespace varnolt;

class Instance : public Varnolt {
 public:
  Instance() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

bool SetByName(Varnolt& plug, const std::string& assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  for (int i = 0; i < plug.NParams(); ++i) {
    iplug::IParam* p = plug.GetParam(i);
    if (name != p->GetName()) continue;
    double v = std::atof(value.c_str());
    for (int t = 0; t < p->NDisplayTexts(); ++t)
      if (p->GetDisplayTextAtIdx(t).second == value) v = p->GetDisplayTextAtIdx(t).first;
    p->Set(v);
    plug.OnParamChange(i, iplug::kUI, -1);
    return true;
  }
  return false;
}

void Prepare(Varnolt& plug, int nIn, int nOut) {
  plug.SetSampleRate(kRate);
  plug.SetBlockSize(kBlock);
  plug.SetChannelConnections(nIn, nOut);
  plug.OnReset();
}

// Speaker k talks in its turn (0.7 s each) and breathes quietly otherwise.
struct Talkers {
  explicit Talkers(int n) : count(n) {}
  double Sample(int k, long frame) {
    const double t = frame / kRate;
    const bool turn = int(t / 0.7) % count == k;
    const double syllable = 0.55 + 0.45 * std::sin(2 * M_PI * 3.1 * t + k);
    const double level = turn ? 0.25 * syllable * std::pow(10.0, -0.1 * k) : 0.003;
    return level * noise(rng);
  }
  int count;
  std::mt19937 rng{7};
  std::normal_distribution<double> noise{0.0, 1.0};
};

// Runs the conversation: senders first in every block, then the mixer, as one host thread would.
void Mix(Varnolt& mixer, int talkers, double seconds) {
  const bool ext = mixer.mPluginMode == kPluginModeExtMixer;
  std::vector<std::unique_ptr<Instance>> senders;
  if (ext) {
    for (int k = 0; k < talkers; ++k) {
      senders.push_back(std::make_unique<Instance>());
      SetByName(*senders.back(), "Plugin Mode=Send CH " + std::to_string(k + 1));
      Prepare(*senders.back(), 2, 2);
    }
  }
  const int mixerIn = ext ? 2 : 2 * talkers;
  Prepare(mixer, mixerIn, 2);
  std::vector<std::vector<double>> in(std::max(mixerIn, 2 * talkers), std::vector<double>(kBlock));
  std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
  std::vector<double*> inPtr, outPtr{out[0].data(), out[1].data()};
  for (auto& c : in) inPtr.push_back(c.data());
  Talkers voices(talkers);
  for (long frame = 0; frame < long(seconds * kRate); frame += kBlock) {
    for (int k = 0; k < talkers; ++k)
      for (int i = 0; i < kBlock; ++i) in[2 * k][i] = in[2 * k + 1][i] = voices.Sample(k, frame + i);
    if (ext) {
      for (int k = 0; k < talkers; ++k) {
        double* pair[2] = {inPtr[2 * k], inPtr[2 * k + 1]};
        std::vector<double> o0(kBlock), o1(kBlock);
        double* outs[2] = {o0.data(), o1.data()};
        senders[k]->ProcessBlock(pair, outs, kBlock);
      }
      std::fill(in[0].begin(), in[0].end(), 0.0);
      std::fill(in[1].begin(), in[1].end(), 0.0);
    }
    mixer.ProcessBlock(inPtr.data(), outPtr.data(), kBlock);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [--scale S] [--set \"Name=Value\"]... [--talkers N] [--seconds T]\n",
                 argv[0]);
    return 2;
  }
  const std::string outPath = argv[1];
  double scale = 1.0, seconds = 2.0;
  int talkers = 0;
  auto plug = std::make_unique<Instance>();
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--scale") scale = std::atof(next().c_str());
    else if (a == "--seconds") seconds = std::atof(next().c_str());
    else if (a == "--talkers") talkers = std::atoi(next().c_str());
    else if (a == "--set") {
      const std::string s = next();
      if (!SetByName(*plug, s)) {
        std::fprintf(stderr, "no parameter for %s\n", s.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (talkers > 0) Mix(*plug, std::min(talkers, kNumChannels), seconds);

  iplug::OffscreenWindow window;
  iplug::IGraphics g(*plug, 875, 580, 60, float(scale));
  g.SetLayoutFunc([p = plug.get()](iplug::IGraphics* gr) { LayoutEditor(*p, *gr); });
  plug->SetUI(&g);
  g.AttachWindow(&window);
  plug->OnUIOpen();
  plug->OnIdle();
  plug->UpdateMeters();
  g.PaintDirty();
  const bool ok = g.SaveAsPNG(outPath.c_str());
  plug->OnUIClose();
  plug->SetUI(nullptr);
  g.DetachWindow();
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
