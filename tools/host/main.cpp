// varnolt-host: loads a plug-in through its real entry points and drives it like a host.
//
//   varnolt-host info   PLUGIN                       factory and class information
//   varnolt-host params PLUGIN [--host NAME] [--state-in FILE]
//                                                    count, then per parameter (tab-separated): id, title, units,
//                                                    steps, default (normalised, text), flags, step texts, value
//   varnolt-host buses  PLUGIN [--host NAME] [--propose IN:OUT]...
//                                                    buses, then each proposal's answer and the buses after it
//   varnolt-host run    PLUGIN [options] --instance [instance options] [--instance ...]
//       options:  --host NAME  --host-version N (VST2)  --program-chunk (VST2 state)  --block N  --precision 32|64
//                 --out-bits 32|64  --rate HZ  --tail FRAMES  --stopped
//       instance: --in WAV [--in-channels 1,2]  --out WAV  --set NAME=VALUE  --set-at FRAME:NAME=VALUE  --state-in FILE
//                 --state-out FILE  --automation CSV  --events FILE  --layout IN:OUT
//       NAME is a parameter id or title; VALUE a display text or number as the plug-in reads it, or #normalised.
//       Instances run block by block in the order given.
//   varnolt-host plot   CSV PNG [--title TEXT]       the automation CSV as gains over time
//   varnolt-host editor PLUGIN [--host NAME] [--scale S] [--screenshot PNG] [--no-run-loop]
//                                                    the editor in an X11 window until it is closed; with
//                                                    --screenshot: saves the first picture and exits
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host/EditorSession.h"
#include "tools/host/GainPlot.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Session.h"

using namespace host;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: varnolt-host info|params|buses|run|editor PLUGIN [options]  |  varnolt-host plot CSV PNG\n"
               "       (see the head of tools/host/main.cpp)\n");
  return 1;
}

std::unique_ptr<PluginModule> Open(const char* path) {
  std::string error;
  auto m = OpenModule(path, error);
  if (!m) std::fprintf(stderr, "%s\n", error.c_str());
  return m;
}

std::unique_ptr<PluginInstance> Instantiate(PluginModule& m, const HostOptions& o) {
  std::string error;
  auto inst = m.CreateInstance(0, o, error);
  if (!inst) std::fprintf(stderr, "%s\n", error.c_str());
  return inst;
}

int Info(PluginModule& m) {
  const ModuleInfo& i = m.Info();
  std::printf("format: %s\nvendor: %s\nurl: %s\nemail: %s\nflags: %d\n", i.format.c_str(), i.vendor.c_str(),
              i.url.c_str(), i.email.c_str(), i.flags);
  for (auto& [k, v] : i.extra) std::printf("%s: %s\n", k.c_str(), v.c_str());
  std::printf("classes: %zu\n", i.classes.size());
  for (size_t k = 0; k < i.classes.size(); ++k) {
    const ClassInfo& c = i.classes[k];
    std::printf("class %zu cid: %s\nclass %zu category: %s\nclass %zu name: %s\nclass %zu vendor: %s\n"
                "class %zu version: %s\nclass %zu sdk: %s\nclass %zu subcategories: %s\n"
                "class %zu cardinality: %d\nclass %zu flags: %u\n",
                k, c.cid.c_str(), k, c.category.c_str(), k, c.name.c_str(), k, c.vendor.c_str(), k,
                c.version.c_str(), k, c.sdkVersion.c_str(), k, c.subCategories.c_str(), k, c.cardinality, k,
                c.classFlags);
  }
  return 0;
}

int Params(PluginInstance& inst) {
  std::printf("count: %d\n", inst.NumParams());
  for (int i = 0; i < inst.NumParams(); ++i) {
    ParamInfo p;
    if (!inst.GetParamInfo(i, p)) continue;
    std::string texts;
    if (p.stepCount > 0 && p.stepCount <= 64)
      for (int s = 0; s <= p.stepCount; ++s) {
        if (s) texts += '|';
        texts += inst.ParamToText(p.id, static_cast<double>(s) / p.stepCount);
      }
    const double now = inst.GetParamNormalized(p.id);
    std::printf("%u\t%s\t%s\t%d\t%.6f\t%s\t%d\t%s\t%.6f\t%s\n", p.id, p.title.c_str(), p.units.c_str(),
                p.stepCount, p.defaultNormalized, inst.ParamToText(p.id, p.defaultNormalized).c_str(), p.flags,
                texts.c_str(), now, inst.ParamToText(p.id, now).c_str());
  }
  return 0;
}

void PrintBuses(PluginInstance& inst) {
  for (bool input : {true, false})
    for (const BusInfo& b : inst.Buses(input))
      std::printf("%s bus \"%s\" channels %d arrangement 0x%llx type %s flags %u\n", input ? "in" : "out",
                  b.name.c_str(), b.channels, static_cast<unsigned long long>(b.arrangement),
                  b.busType == 0 ? "main" : "aux", b.flags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "plot") {
    if (argc < 4) return Usage();
    std::string title = "Channel gains", error;
    for (int a = 4; a + 1 < argc; ++a)
      if (!std::strcmp(argv[a], "--title")) title = argv[++a];
    if (!PlotGainsCsv(argv[2], argv[3], title, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return 0;
  }

  auto module = Open(argv[2]);
  if (!module) return 2;
  if (cmd == "info") return Info(*module);

  SessionOptions opt;
  std::vector<InstanceSpec> specs;
  std::vector<std::string> proposals;
  std::string paramsStateIn;  // params: the state to load before listing
  EditorCommandOptions editorOpt;
  for (int a = 3; a < argc; ++a) {
    const std::string arg = argv[a];
    auto next = [&]() -> std::string {
      if (a + 1 >= argc) throw std::runtime_error("missing value after " + arg);
      return argv[++a];
    };
    try {
      if (arg == "--host") opt.host.hostName = next();
      else if (arg == "--host-version") opt.host.hostVersion = std::stoi(next());
      else if (arg == "--program-chunk") opt.host.programChunk = true;
      else if (arg == "--block") opt.blockSize = std::stoi(next());
      else if (arg == "--precision") opt.double64 = next() == "64";
      else if (arg == "--out-bits") opt.outBits = std::stoi(next());
      else if (arg == "--rate") opt.sampleRate = std::stod(next());
      else if (arg == "--tail") opt.tailFrames = std::stoll(next());
      else if (arg == "--stopped") opt.transportStopped = true;
      else if (arg == "--propose") proposals.push_back(next());
      else if (arg == "--scale") editorOpt.scale = std::stod(next());
      else if (arg == "--screenshot") editorOpt.screenshot = next();
      else if (arg == "--no-run-loop") opt.host.offerRunLoop = false;
      else if (arg == "--instance") specs.emplace_back();
      else if (arg == "--state-in" && specs.empty()) paramsStateIn = next();
      else if (specs.empty()) throw std::runtime_error("instance option before --instance: " + arg);
      else if (arg == "--in") specs.back().input = next();
      else if (arg == "--out") specs.back().output = next();
      else if (arg == "--state-in") specs.back().stateIn = next();
      else if (arg == "--state-out") specs.back().stateOut = next();
      else if (arg == "--automation") specs.back().automationCsv = next();
      else if (arg == "--events") specs.back().eventLog = next();
      else if (arg == "--layout") specs.back().layout = next();
      else if (arg == "--in-channels") {
        std::stringstream list(next());
        for (std::string c; std::getline(list, c, ',');) specs.back().inChannels.push_back(std::stoi(c));
      }
      else if (arg == "--set" || arg == "--set-at") {
        std::string v = next();
        ParamSetting s;
        if (arg == "--set-at") {
          const auto c = v.find(':');
          if (c == std::string::npos) throw std::runtime_error("--set-at FRAME:NAME=VALUE");
          s.frame = std::stoll(v.substr(0, c));
          v = v.substr(c + 1);
        }
        const auto eq = v.find('=');
        if (eq == std::string::npos) throw std::runtime_error("--set NAME=VALUE");
        s.name = v.substr(0, eq);
        s.value = v.substr(eq + 1);
        specs.back().settings.push_back(s);
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  if (opt.blockSize <= 0 || opt.blockSize > 1 << 16) {
    std::fprintf(stderr, "block size out of range\n");
    return 1;
  }

  if (cmd == "editor") {
    editorOpt.host = opt.host;
    return RunEditorCommand(*module, editorOpt);
  }
  if (cmd == "run") {
    if (specs.empty()) return Usage();
    return RunSession(*module, opt, specs);
  }
  auto inst = Instantiate(*module, opt.host);
  if (!inst) return 2;
  if (cmd == "params") {
    if (!paramsStateIn.empty()) {
      std::ifstream f(paramsStateIn, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (!f.eof() && !f.good()) {
        std::fprintf(stderr, "cannot read %s\n", paramsStateIn.c_str());
        return 2;
      }
      const bool ok = inst->LoadState(bytes);
      std::printf("state load %s\n", ok ? "ok" : "failed");
      if (!ok) return 3;
    }
    return Params(*inst);
  }
  if (cmd == "buses") {
    PrintBuses(*inst);
    for (const std::string& p : proposals) {
      std::vector<uint64_t> ins, outs;
      if (!ParseLayout(p, ins, outs)) {
        std::fprintf(stderr, "bad proposal %s\n", p.c_str());
        return 1;
      }
      std::printf("propose %s: %s\n", p.c_str(), inst->ProposeArrangement(ins, outs) ? "accepted" : "refused");
      PrintBuses(*inst);
    }
    return 0;
  }
  return Usage();
}
