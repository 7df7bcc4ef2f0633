#include "tools/host/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tools/host/WavFile.h"

namespace host {

namespace {

uint64_t MaskFor(const std::string& t) {
  if (t.rfind("0x", 0) == 0) return std::stoull(t, nullptr, 16);
  const int n = std::stoi(t);
  if (n == 1) return 1ull << 19;  // mono speaker
  return n >= 64 ? ~0ull : (1ull << n) - 1;
}

bool ParseSide(const std::string& side, std::vector<uint64_t>& out) {
  out.clear();
  if (side.empty() || side == "-") return true;
  std::stringstream ss(side);
  std::string bus;
  while (std::getline(ss, bus, '+')) {
    try {
      out.push_back(MaskFor(bus));
    } catch (...) {
      return false;
    }
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* KindName(HostEvent::Kind k) {
  switch (k) {
    case HostEvent::kOutputParam: return "output";
    case HostEvent::kBeginEdit: return "begin";
    case HostEvent::kPerformEdit: return "perform";
    case HostEvent::kEndEdit: return "end";
    case HostEvent::kRestart: return "restart";
    case HostEvent::kLatency: return "latency";
  }
  return "?";
}

struct Running {
  InstanceSpec* spec = nullptr;
  std::unique_ptr<PluginInstance> inst;
  Audio in, out;
  int nIn = 0, nOut = 0;
  std::vector<HostEvent> events;
  std::map<uint32_t, double> startValues;
};

int TotalChannels(const std::vector<BusInfo>& buses) {
  int n = 0;
  for (const auto& b : buses) n += b.channels;
  return n;
}

void WriteAutomation(Running& r, double rate) {
  // Columns: every parameter the plug-in wrote; rows: each block position with a change.
  std::map<uint32_t, std::string> titles;
  std::map<int64_t, std::map<uint32_t, double>> rows;
  for (const HostEvent& e : r.events) {
    if (e.kind != HostEvent::kOutputParam && e.kind != HostEvent::kPerformEdit) continue;
    titles[e.paramId] = "";
    rows[e.samplePos + e.sampleOffset][e.paramId] = e.value;
  }
  for (int i = 0; i < r.inst->NumParams(); ++i) {
    ParamInfo pi;
    if (r.inst->GetParamInfo(i, pi) && titles.count(pi.id)) titles[pi.id] = pi.title;
  }
  std::ofstream f(r.spec->automationCsv);
  f << "time_s";
  for (auto& [id, title] : titles) f << "," << (title.empty() ? std::to_string(id) : title);
  f << "\n";
  std::map<uint32_t, double> current;
  for (auto& [id, title] : titles) current[id] = r.inst->NormalizedToPlain(id, r.startValues[id]);
  char buf[64];
  for (auto& [pos, values] : rows) {
    for (auto& [id, norm] : values) current[id] = r.inst->NormalizedToPlain(id, norm);
    std::snprintf(buf, sizeof buf, "%.6f", pos / rate);
    f << buf;
    for (auto& [id, v] : current) {
      std::snprintf(buf, sizeof buf, ",%.4f", v);
      f << buf;
    }
    f << "\n";
  }
}

}  // namespace

bool ParseLayout(const std::string& text, std::vector<uint64_t>& inputs, std::vector<uint64_t>& outputs) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  return ParseSide(text.substr(0, colon), inputs) && ParseSide(text.substr(colon + 1), outputs);
}

int64_t FindParam(PluginInstance& inst, const std::string& name) {
  const bool numeric = !name.empty() && std::all_of(name.begin(), name.end(), ::isdigit);
  for (int i = 0; i < inst.NumParams(); ++i) {
    ParamInfo pi;
    if (!inst.GetParamInfo(i, pi)) continue;
    if (numeric ? pi.id == std::stoul(name) : Lower(pi.title) == Lower(name)) return pi.id;
  }
  return -1;
}

bool ResolveValue(PluginInstance& inst, uint32_t id, const std::string& text, double& normalized) {
  if (!text.empty() && text[0] == '#') {
    char* end = nullptr;
    normalized = std::strtod(text.c_str() + 1, &end);
    return end && *end == 0;
  }
  return inst.TextToParam(id, text, normalized);
}

int RunSession(PluginModule& module, const SessionOptions& opt, std::vector<InstanceSpec>& specs) {
  std::vector<Running> runs(specs.size());
  double rate = opt.sampleRate;
  std::string error;
  for (size_t k = 0; k < specs.size(); ++k) {
    Running& r = runs[k];
    r.spec = &specs[k];
    if (!r.spec->input.empty()) {
      if (!ReadWav(r.spec->input, r.in, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      if (rate <= 0) rate = r.in.sampleRate;
      if (!r.spec->inChannels.empty()) {
        std::vector<std::vector<double>> picked;
        for (int c : r.spec->inChannels) {
          if (c < 1 || c > static_cast<int>(r.in.channels.size())) {
            std::fprintf(stderr, "instance %zu: %s has no channel %d\n", k, r.spec->input.c_str(), c);
            return 2;
          }
          picked.push_back(r.in.channels[c - 1]);
        }
        r.in.channels = std::move(picked);
      }
    }
  }
  if (rate <= 0) rate = 48000.0;

  int64_t frames = 0;
  for (auto& r : runs) frames = std::max<int64_t>(frames, r.in.Frames());
  frames += opt.tailFrames;
  // Settings reach the plug-in with a block: without any input there is still one block of silence.
  frames = std::max<int64_t>(frames, opt.blockSize);

  for (size_t k = 0; k < runs.size(); ++k) {
    Running& r = runs[k];
    r.inst = module.CreateInstance(0, opt.host, error);
    if (!r.inst) {
      std::fprintf(stderr, "instance %zu: %s\n", k, error.c_str());
      return 2;
    }
    std::vector<uint64_t> ins, outs;
    bool propose = false;
    if (!r.spec->layout.empty()) {
      if (!ParseLayout(r.spec->layout, ins, outs)) {
        std::fprintf(stderr, "instance %zu: bad layout %s\n", k, r.spec->layout.c_str());
        return 2;
      }
      propose = true;
    } else if (!r.in.channels.empty() && static_cast<int>(r.in.channels.size()) != TotalChannels(r.inst->Buses(true))) {
      const std::string n = std::to_string(r.in.channels.size());
      ParseLayout(n + ":" + n, ins, outs);
      propose = true;
    }
    if (propose) {
      const bool ok = r.inst->ProposeArrangement(ins, outs);
      std::printf("instance %zu arrangement %s %s\n", k, r.spec->layout.empty() ? "(from input)" : r.spec->layout.c_str(),
                  ok ? "accepted" : "refused");
    }
    r.nIn = TotalChannels(r.inst->Buses(true));
    r.nOut = TotalChannels(r.inst->Buses(false));
    if (!r.inst->Setup(rate, opt.blockSize, opt.double64)) {
      std::fprintf(stderr, "instance %zu: setupProcessing refused\n", k);
      return 2;
    }
    if (!r.spec->stateIn.empty()) {
      std::ifstream f(r.spec->stateIn, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      const bool ok = f.good() || f.eof() ? r.inst->LoadState(bytes) : false;
      std::printf("instance %zu state load %s\n", k, ok ? "ok" : "failed");
      if (!ok) return 3;
    }
    for (ParamSetting& s : r.spec->settings) {
      const int64_t id = FindParam(*r.inst, s.name);
      double norm = 0;
      if (id < 0 || !ResolveValue(*r.inst, static_cast<uint32_t>(id), s.value, norm)) {
        std::fprintf(stderr, "instance %zu: cannot set %s to %s\n", k, s.name.c_str(), s.value.c_str());
        return 2;
      }
      s.name = std::to_string(id);
      s.value = "#" + std::to_string(norm);
    }
    for (int i = 0; i < r.inst->NumParams(); ++i) {
      ParamInfo pi;
      if (r.inst->GetParamInfo(i, pi)) r.startValues[pi.id] = r.inst->GetParamNormalized(pi.id);
    }
    r.inst->SetActive(true);
    r.out.sampleRate = rate;
    r.out.channels.assign(r.nOut, std::vector<double>(frames, 0.0));
  }

  // The GUI thread's run-loop turn comes every 20 ms of audio.
  const int64_t idleEvery = std::max<int64_t>(1, static_cast<int64_t>(std::llround(0.02 * rate)));
  int64_t nextIdle = idleEvery;
  std::vector<std::vector<double>> inBlock(64, std::vector<double>(opt.blockSize));
  std::vector<const double*> inPtrs(64);
  std::vector<double*> outPtrs(64);
  for (int64_t pos = 0; pos < frames; pos += opt.blockSize) {
    const int n = static_cast<int>(std::min<int64_t>(opt.blockSize, frames - pos));
    for (Running& r : runs) {
      for (const ParamSetting& s : r.spec->settings)
        if (s.frame >= pos && s.frame < pos + n)
          r.inst->SetParam(static_cast<uint32_t>(std::stoul(s.name)), std::strtod(s.value.c_str() + 1, nullptr),
                           static_cast<int>(s.frame - pos));
      for (int c = 0; c < r.nIn && c < 64; ++c) {
        for (int i = 0; i < n; ++i) {
          const int64_t f = pos + i;
          inBlock[c][i] = c < static_cast<int>(r.in.channels.size()) && f < static_cast<int64_t>(r.in.Frames())
                              ? r.in.channels[c][f]
                              : 0.0;
        }
        inPtrs[c] = inBlock[c].data();
      }
      for (int c = 0; c < r.nOut && c < 64; ++c) outPtrs[c] = r.out.channels[c].data() + pos;
      Transport t;
      t.playing = !opt.transportStopped;
      t.samplePos = pos;
      r.inst->Process(inPtrs.data(), std::min(r.nIn, 64), outPtrs.data(), std::min(r.nOut, 64), n, t);
      for (HostEvent& e : r.inst->TakeEvents()) r.events.push_back(e);
    }
    if (pos + n >= nextIdle) {
      nextIdle += idleEvery;
      for (Running& r : runs) {
        r.inst->Idle();
        for (HostEvent& e : r.inst->TakeEvents()) {
          e.samplePos = pos + n;
          r.events.push_back(e);
        }
      }
    }
  }

  int rc = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    Running& r = runs[k];
    r.inst->SetActive(false);
    int outputs = 0, performs = 0, restarts = 0, editsDuringProcess = 0;
    for (const HostEvent& e : r.events) {
      outputs += e.kind == HostEvent::kOutputParam;
      performs += e.kind == HostEvent::kPerformEdit;
      if (e.kind == HostEvent::kLatency)
        std::printf("instance %zu latency-changed %d at %lld\n", k, static_cast<int>(e.value),
                    static_cast<long long>(e.samplePos));
      restarts += e.kind == HostEvent::kRestart;
      editsDuringProcess += e.kind != HostEvent::kOutputParam && e.kind != HostEvent::kLatency && e.duringProcess;
    }
    std::printf("instance %zu host \"%s\" latency %d output-changes %d perform-edits %d restarts %d "
                "handler-calls-during-process %d\n",
                k, r.inst->HostName().c_str(), r.inst->Latency(), outputs, performs, restarts, editsDuringProcess);
    if (!r.spec->output.empty()) {
      if (!WriteWav(r.spec->output, r.out, opt.outBits, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rc = 2;
      }
    }
    if (!r.spec->stateOut.empty()) {
      std::vector<uint8_t> bytes;
      if (!r.inst->SaveState(bytes)) {
        std::fprintf(stderr, "instance %zu: getState failed\n", k);
        rc = 3;
      } else {
        std::ofstream(r.spec->stateOut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
    }
    if (!r.spec->automationCsv.empty()) WriteAutomation(r, rate);
    if (!r.spec->eventLog.empty()) {
      std::ofstream f(r.spec->eventLog);
      for (const HostEvent& e : r.events)
        f << e.samplePos << " " << KindName(e.kind) << " " << e.paramId << " " << e.value << " " << e.flags << " "
          << e.sampleOffset << " " << (e.duringProcess ? "audio" : "gui") << "\n";
    }
  }
  return rc;
}

}  // namespace host
