// Prints one of the manual's facts as Markdown, taken from an instance of the plug-in as a host
// sees it, so the manual cannot drift from the code:
//   version          "Version 2.1.0"
//   parameter-table  every host parameter: range, default, host automation
//   latency-table    the latency of each pre-delay, in samples and in ms at common rates
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/ParameterTable.h"
#include "core/Varnolt.h"
#include "engine/EngineSettings.h"

using namespace varnolt;
using iplug::IParam;

namespace {

// A value as the host shows it; a value with a text of its own also as a number.
std::string Shown(const IParam& p, double v) {
  const std::string display = p.GetDisplay(v);
  if (p.Type() == IParam::kTypeEnum) return display;
  char num[64];
  std::snprintf(num, sizeof num, "%.*f", p.GetDisplayPrecision(), v);
  std::string withUnit = num;
  if (!p.GetLabel().empty()) withUnit += " " + p.GetLabel();
  if (display == num) return withUnit;
  return display + " (" + withUnit + ")";
}

// "A1 … A32" for a run of three or more texts that count up in one place.
std::string JoinRuns(const std::vector<std::string>& texts) {
  static const std::regex kNumbered(R"(^(.*?)(\d+)(\D*)$)");
  auto parts = [](const std::string& t, std::string& head, int& n, std::string& tail) {
    std::smatch m;
    if (!std::regex_match(t, m, kNumbered)) return false;
    head = m[1];
    n = std::stoi(m[2]);
    tail = m[3];
    return true;
  };
  std::string out;
  for (size_t i = 0; i < texts.size();) {
    size_t j = i + 1;
    std::string h0, t0, h, t;
    int n0 = 0, n = 0;
    if (parts(texts[i], h0, n0, t0))
      while (j < texts.size() && parts(texts[j], h, n, t) && h == h0 && t == t0 && n == n0 + int(j - i)) ++j;
    if (!out.empty()) out += ", ";
    if (j - i >= 3) {
      out += texts[i] + " … " + texts[j - 1];
    } else {
      out += texts[i];
      j = i + 1;
    }
    i = j;
  }
  return out;
}

std::string Range(const IParam& p) {
  if (p.Type() == IParam::kTypeEnum) {
    std::vector<std::string> texts;
    for (int v = 0; v <= int(p.GetMax()); ++v) texts.push_back(p.GetDisplay(v));
    return JoinRuns(texts);
  }
  char step[64];
  std::snprintf(step, sizeof step, "%g", p.GetStep());
  std::string unit = p.GetLabel().empty() ? "" : " " + p.GetLabel();
  return Shown(p, p.GetMin()) + " to " + Shown(p, p.GetMax()) + ", in steps of " + step + unit;
}

bool IsOutStrength(int i) { return i >= kOutStrength_db0 && i < kOutStrength_db0 + kNumChannels; }

int ChannelOf(int i) {
  if (i < kChannelParamBase || i >= kChannelParamBase + kChannelParamStride * kNumChannels) return -1;
  return (i - kChannelParamBase) / kChannelParamStride;
}

std::string Automation(const IParam& p, int i) {
  if (!p.GetCanAutomate()) return "no";
  if (IsOutStrength(i)) return "written by the plug-in while AUTO is on";
  const int channel = ChannelOf(i);
  if (channel >= 0) {
    const ChannelParamRow& row = ChannelParamRows()[(i - kChannelParamBase) % kChannelParamStride];
    if (row.effects & kEffectExclusive) return "yes; one channel at a time";
  }
  return "yes";
}

void ParameterTable(const Varnolt& plug) {
  std::printf("| Host parameter | Range | Default | Host automation |\n|---|---|---|---|\n");
  for (int i = 0; i < plug.NParams(); ++i) {
    const int channel = ChannelOf(i);
    if (channel > 0 || (IsOutStrength(i) && i != kOutStrength_db0)) continue;
    const IParam& p = *plug.GetParam(i);
    std::string name = p.GetName();
    // One row stands for the same parameter of every channel.
    if (channel == 0) name += " … " + plug.GetParam(i + kChannelParamStride * (kNumChannels - 1))->GetName();
    if (IsOutStrength(i)) name += " … " + plug.GetParam(i + kNumChannels - 1)->GetName();
    std::printf("| %s | %s | %s | %s |\n", name.c_str(), Range(p).c_str(), Shown(p, p.GetDefault()).c_str(),
                Automation(p, i).c_str());
  }
}

void LatencyTable(const Varnolt& plug) {
  const double rates[] = {44100, 48000, 96000};
  std::printf("| PreDelay | samples | at 44.1 kHz | at 48 kHz | at 96 kHz |\n|---|---|---|---|---|\n");
  const IParam& preDelay = *plug.GetParam(kPreDelay_mode);
  for (int k = 0; k < preDelay.NDisplayTexts(); ++k) {
    const auto& [value, name] = preDelay.GetDisplayTextAtIdx(k);
    const int samples = PreDelaySamples(int(value));
    std::printf("| %s | %d |", name.c_str(), samples);
    for (double rate : rates) std::printf(" %.1f ms |", 1000.0 * samples / rate);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s version|parameter-table|latency-table\n", argv[0]);
    return 2;
  }
  std::unique_ptr<Varnolt> plug(MakePlug(iplug::InstanceInfo{}));
  if (!plug) return 1;
  const std::string what = argv[1];
  if (what == "version")
    std::printf("Version %s\n", plug->GetPluginVersionStr().substr(1).c_str());
  else if (what == "parameter-table")
    ParameterTable(*plug);
  else if (what == "latency-table")
    LatencyTable(*plug);
  else {
    std::fprintf(stderr, "%s: no fact named \"%s\"\n", argv[0], argv[1]);
    return 2;
  }
  return 0;
}
