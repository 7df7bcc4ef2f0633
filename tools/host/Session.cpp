/*
 * Runs several instances of one plug-in module over a shared timeline. It first checks every named
 * path and opens each distinct input file once. Then it checks that the files agree on rate and
 * length, and creates and prepares each instance: layout, Setup, saved state, resolved settings,
 * start values, activation, output writer. One loop then reads one block from every file and feeds
 * each instance in spec order, through the channel pointers in Running::in, which point into the
 * shared InputFile blocks. It writes each instance's output and calls Idle about every 20 ms of
 * audio. A final pass deactivates the instances, prints summaries, stages state, automation and
 * event logs, and commits only if nothing failed.
 */
#include "tools/host/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "tools/host/InputFile.h"
#include "tools/host/ParamLookup.h"

namespace host {

namespace {

// A token starting with "0x" is a hex speaker mask taken as it stands; otherwise it is a channel
// count turned into a mask. Non-numeric text makes std::stoull or std::stoi throw, which ParseSide
// catches.
uint64_t MaskFor(const std::string& t) {
  if (t.rfind("0x", 0) == 0) return std::stoull(t, nullptr, 16);
  const int n = std::stoi(t);
  if (n == 1) return 1ull << 19;  // mono speaker
  // A count n sets the lowest n bits, for example "2" gives 3 and "6" gives 63; 64 or more gives
  // every bit, since shifting by 64 is undefined.
  return n >= 64 ? ~0ull : (1ull << n) - 1;
}

// One mask per '+'-separated bus, for example "2+1" gives {3, 1<<19}; an empty side or "-" means
// no buses, and any token that fails to parse makes the whole side fail.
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

// Short names for the event log's second column; "?" covers a value outside the enum.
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

// Per-instance state for the whole run: the channel pointers, one output block, the events
// gathered across blocks and idle turns, and each parameter's normalised value before the first
// block.
struct Running {
  InstanceSpec* spec = nullptr;
  std::unique_ptr<PluginInstance> inst;
  std::vector<const std::vector<double>*> in;  // the channels that feed this instance (the file's block)
  size_t inFrames = 0;
  Audio out;  // one block
  int nIn = 0, nOut = 0;
  std::vector<HostEvent> events;
  std::map<uint32_t, double> startValues;
};

// Sums the channels of all buses of one direction, which is how nIn and nOut are sized.
int TotalChannels(const std::vector<BusInfo>& buses) {
  int n = 0;
  for (const auto& b : buses) n += b.channels;
  return n;
}

// Columns: every parameter the plug-in wrote; rows: each block position with a change.
GainTable Automation(Running& r, double rate) {
  std::map<uint32_t, std::string> titles;
  std::map<int64_t, std::map<uint32_t, double>> rows;
  for (const HostEvent& e : r.events) {
    if (e.kind != HostEvent::kOutputParam && e.kind != HostEvent::kPerformEdit) continue;
    titles[e.paramId] = "";
    rows[e.samplePos + e.sampleOffset][e.paramId] = e.value;
  }
  // Titles are filled only for parameters that appear in events; a parameter the listing does not
  // return keeps an empty title and is shown by its id.
  for (int i = 0; i < r.inst->NumParams(); ++i) {
    ParamInfo pi;
    if (r.inst->GetParamInfo(i, pi) && titles.count(pi.id)) titles[pi.id] = pi.title;
  }
  GainTable table;
  std::map<uint32_t, double> current;
  // Both maps are ordered by id, so column c and series c refer to the same parameter; current
  // starts from startValues, and an id missing there starts at normalised 0.
  for (auto& [id, title] : titles) {
    table.columns.push_back(title.empty() ? std::to_string(id) : title);
    current[id] = r.inst->NormalizedToPlain(id, r.startValues[id]);
  }
  table.series.resize(titles.size());
  // Each row holds every column: values not changed at this position carry over from the previous
  // row. For example, at 48000 Hz an event for id 5 at 522 gives a row at 0.010875 s, with id 7
  // still at its start value.
  for (auto& [pos, values] : rows) {
    for (auto& [id, norm] : values) current[id] = r.inst->NormalizedToPlain(id, norm);
    table.times.push_back(pos / rate);
    size_t c = 0;
    for (auto& [id, v] : current) table.series[c++].push_back(v);
  }
  return table;
}

// One space-separated line per event: position, kind, id, value, flags, offset within the block,
// and "audio" or "gui" for the thread the call came from.
std::string EventLog(const std::vector<HostEvent>& events) {
  std::ostringstream f;
  for (const HostEvent& e : events)
    f << e.samplePos << " " << KindName(e.kind) << " " << e.paramId << " " << e.value << " " << e.flags << " "
      << e.sampleOffset << " " << (e.duringProcess ? "audio" : "gui") << "\n";
  return f.str();
}

}  // namespace

// Splits at the first colon, inputs before and outputs after; "2:2" gives {3} and {3}, and "-:2"
// gives no input bus.
bool ParseLayout(const std::string& text, std::vector<uint64_t>& inputs, std::vector<uint64_t>& outputs) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  return ParseSide(text.substr(0, colon), inputs) && ParseSide(text.substr(colon + 1), outputs);
}

namespace {

// One input file, read block by block; several instances may take channels of it.
struct InputFile {
  std::string path;
  AudioReader reader;
  std::vector<std::vector<double>> block;
};

// Frames as seconds with three decimals, for example 96000 frames at 48000 Hz gives "2.000 s".
std::string Seconds(int64_t frames, double rate) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f s", frames / rate);
  return buf;
}

// Every input shares one rate and one length: a tool that mixed them silently would misalign speakers.
bool CheckInputsAgree(const std::vector<std::unique_ptr<InputFile>>& files, double requestedRate, std::string& error) {
  if (files.empty()) return true;
  const InputFile& first = *files[0];
  for (const auto& f : files) {
    if (f->reader.SampleRate() != first.reader.SampleRate()) {
      error = "sample rates differ: " + first.path + " is " + std::to_string(int(first.reader.SampleRate())) +
              " Hz, " + f->path + " " + std::to_string(int(f->reader.SampleRate())) +
              " Hz; the files of one run must share one rate (convert them first, e.g. sox IN.wav -r 48000 OUT.wav)";
      return false;
    }
    if (f->reader.Frames() != first.reader.Frames()) {
      const double r = first.reader.SampleRate();
      error = "lengths differ: " + first.path + " has " + std::to_string(first.reader.Frames()) + " frames (" +
              Seconds(first.reader.Frames(), r) + "), " + f->path + " " + std::to_string(f->reader.Frames()) + " (" +
              Seconds(f->reader.Frames(), r) +
              "); the files of one run must be equally long (pad or trim them first, e.g. sox IN.wav OUT.wav pad 0 "
              "SECONDS)";
      return false;
    }
  }
  if (requestedRate > 0 && requestedRate != first.reader.SampleRate()) {
    char text[96];
    std::snprintf(text, sizeof text, "--rate %.17g differs from the inputs' %.17g Hz", requestedRate,
                  first.reader.SampleRate());
    error = std::string(text) + "; the tool does not resample";
    return false;
  }
  return true;
}

}  // namespace

// ReadInputFile caps the read at kMaxStateBytes and sets error itself when it fails, so only the
// refusal case writes its own message here.
int LoadStateFile(PluginInstance& inst, const std::string& path, std::string& error) {
  std::string bytes;
  if (!ReadInputFile("--state-in", path, kMaxStateBytes, bytes, error)) return 2;
  if (inst.LoadState(std::vector<uint8_t>(bytes.begin(), bytes.end()))) return 0;
  error = "--state-in " + path + ": the plug-in refused the state in it (" + std::to_string(bytes.size()) +
          " bytes): not a state this plug-in saved, or damaged";
  return 3;
}

// How messages name an instance: its own name, else its place in the session.
std::string Who(const std::vector<InstanceSpec>& specs, size_t k) {
  return specs[k].name.empty() ? "instance " + std::to_string(k) : specs[k].name;
}

// Appends without clearing. The " of NAME" suffix is added only when there are several instances,
// so a single-instance run names the bare option.
void SessionPaths(const std::vector<InstanceSpec>& specs, std::vector<NamedPath>& inputs,
                  std::vector<NamedPath>& outputs) {
  for (size_t k = 0; k < specs.size(); ++k) {
    const InstanceSpec& s = specs[k];
    const std::string who = specs.size() > 1 ? " of " + Who(specs, k) : "";
    if (!s.input.empty()) inputs.push_back({s.input, "--in" + who});
    if (!s.stateIn.empty()) inputs.push_back({s.stateIn, "--state-in" + who});
    if (!s.output.empty()) outputs.push_back({s.output, "--out" + who});
    if (!s.stateOut.empty()) outputs.push_back({s.stateOut, "--state-out" + who});
    if (!s.automationCsv.empty()) outputs.push_back({s.automationCsv, "--automation" + who});
    if (!s.eventLog.empty()) outputs.push_back({s.eventLog, "--events" + who});
  }
}

// Every failure before the block loop returns at once: 2 for a path, input, layout, setup or
// setting problem, and 3 when the plug-in refuses a saved state.
int RunSession(PluginModule& module, const SessionOptions& opt, std::vector<InstanceSpec>& specs, bool quiet,
               Staging* callerStaging) {
  Staging ownStaging;
  // With a caller's staging, the temporaries join the caller's set and the final rename is left to
  // the caller.
  Staging& staging = callerStaging ? *callerStaging : ownStaging;
  std::vector<Running> runs(specs.size());
  std::vector<std::unique_ptr<InputFile>> files;  // each input file read once, however many instances it feeds
  std::vector<InputFile*> fileOf(specs.size(), nullptr);
  std::string error;
  {
    std::vector<NamedPath> inputs, outputs;
    SessionPaths(specs, inputs, outputs);
    if (!CheckOutputs(inputs, outputs, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    for (const InstanceSpec& s : specs) {
      const std::string problem = s.output.empty() ? "" : WavNameProblem(s.output);
      if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
      }
    }
  }
  // Inputs are matched by exact path string, so one file named two ways is opened twice.
  for (size_t k = 0; k < specs.size(); ++k) {
    runs[k].spec = &specs[k];
    const std::string& path = specs[k].input;
    if (path.empty()) continue;
    auto it = std::find_if(files.begin(), files.end(), [&](auto& f) { return f->path == path; });
    if (it == files.end()) {
      auto f = std::make_unique<InputFile>();
      f->path = path;
      if (!f->reader.Open(path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      files.push_back(std::move(f));
      // push_back may invalidate it, so it is reset to the element just added.
      it = files.end() - 1;
    }
    // The InputFile lives in a unique_ptr, so this pointer stays valid when files grows.
    fileOf[k] = it->get();
  }
  if (!CheckInputsAgree(files, opt.sampleRate, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The rate comes from the files, else from the requested rate, else 48000 Hz.
  double rate = files.empty() ? opt.sampleRate : files[0]->reader.SampleRate();
  if (rate <= 0) rate = 48000.0;
  const int64_t fileFrames = files.empty() ? 0 : files[0]->reader.Frames();
  // The outputs are as long as the inputs and the tail. Settings reach the plug-in with a block: a
  // shorter run still processes one, and without any input that block of silence is the output.
  int64_t frames = fileFrames + std::clamp<int64_t>(opt.tailFrames, 0, kMaxTailFrames);
  const int64_t runFrames = std::max<int64_t>(frames, opt.blockSize);
  if (files.empty()) frames = runFrames;

  for (size_t k = 0; k < runs.size(); ++k) {
    Running& r = runs[k];
    if (InputFile* f = fileOf[k]) {
      r.inFrames = f->reader.Frames();
      // Every channel starts as a block of zeros, so a pointer taken below already refers to a
      // full-length block.
      f->block.assign(f->reader.Channels(), std::vector<double>(opt.blockSize, 0.0));
      if (r.spec->inChannels.empty()) {
        for (const auto& ch : f->block) r.in.push_back(&ch);
      } else {
        for (int c : r.spec->inChannels) {
          // Channel numbers count from 1, matching inChannels.
          if (c < 1 || c > f->reader.Channels()) {
            std::fprintf(stderr, "%s: %s has %d channels, no channel %d\n", Who(specs, k).c_str(), f->path.c_str(),
                         f->reader.Channels(), c);
            return 2;
          }
          r.in.push_back(&f->block[c - 1]);
        }
      }
    }
  }

  std::vector<std::unique_ptr<AudioWriter>> writers(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    Running& r = runs[k];
    // Every instance is made from the module's first class.
    r.inst = module.CreateInstance(0, opt.host, error);
    if (!r.inst) {
      std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
      return 2;
    }
    std::vector<uint64_t> ins, outs;
    bool propose = false;
    if (!r.spec->layout.empty()) {
      if (!ParseLayout(r.spec->layout, ins, outs)) {
        std::fprintf(stderr, "%s: bad layout %s (IN:OUT channel counts, e.g. 2:2 or 1:1)\n", Who(specs, k).c_str(),
                     r.spec->layout.c_str());
        return 2;
      }
      propose = true;
    } else if (!r.in.empty() && static_cast<int>(r.in.size()) != TotalChannels(r.inst->Buses(true))) {
      const std::string n = std::to_string(r.in.size());
      ParseLayout(n + ":" + n, ins, outs);
      propose = true;
    }
    if (propose) {
      const bool ok = r.inst->ProposeArrangement(ins, outs);
      if (!quiet)
        std::printf("instance %zu arrangement %s %s\n", k, r.spec->layout.empty() ? "(from input)" : r.spec->layout.c_str(),
                    ok ? "accepted" : "refused");
      if (!ok) {
        std::string offered;
        for (bool input : {true, false})
          offered += std::string(input ? "" : ":") + std::to_string(TotalChannels(r.inst->Buses(input)));
        std::fprintf(stderr,
                     "%s: the plug-in refused %s channels (it stays at %s); give each instance one speaker "
                     "(--in-channels N) or use the automix command for a multi-channel file\n",
                     Who(specs, k).c_str(), r.spec->layout.empty() ? (std::to_string(r.in.size()) + " input").c_str() : r.spec->layout.c_str(),
                     offered.c_str());
        return 2;
      }
    }
    // Taken after any proposal, because the counts may have changed.
    r.nIn = TotalChannels(r.inst->Buses(true));
    r.nOut = TotalChannels(r.inst->Buses(false));
    // Setup comes before the state load, the setting lookups and SetActive.
    if (!r.inst->Setup(rate, opt.blockSize, opt.double64)) {
      std::fprintf(stderr, "%s: setupProcessing refused\n", Who(specs, k).c_str());
      return 2;
    }
    if (!r.spec->stateIn.empty()) {
      const int rc = LoadStateFile(*r.inst, r.spec->stateIn, error);
      if (rc == 2) {
        std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
        return 2;
      }
      // A failed load is printed even when quiet.
      if (!quiet || rc) std::printf("instance %zu state load %s\n", k, rc ? "failed" : "ok");
      if (rc) {
        std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
        return 3;
      }
    }
    for (ParamSetting& s : r.spec->settings) {
      ResolvedSetting resolved;
      // Frame 0 is always accepted; any other frame must lie before frames, so a 1000-frame run
      // accepts 999 and rejects 1000.
      if (s.frame < 0 || (s.frame > 0 && s.frame >= frames)) {
        std::fprintf(stderr, "%s: --set-at %lld:%s lies outside the run (frames 0 .. %lld)\n", Who(specs, k).c_str(),
                     static_cast<long long>(s.frame), s.name.c_str(), static_cast<long long>(std::max<int64_t>(frames - 1, 0)));
        return 2;
      }
      // Only the lookup happens here; the value reaches the plug-in through SetParam in the block
      // that contains its frame.
      if (!ResolveSetting(*r.inst, s.name, s.value, resolved, error)) {
        std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
        return 2;
      }
      if (!resolved.warning.empty()) std::fprintf(stderr, "warning: %s: %s\n", Who(specs, k).c_str(), resolved.warning.c_str());
      s.id = resolved.id;
      s.normalized = resolved.normalized;
      s.used = resolved.shown;
    }
    // Read after any state load but before any queued setting is processed; Automation starts its
    // columns from these values.
    for (int i = 0; i < r.inst->NumParams(); ++i) {
      ParamInfo pi;
      if (r.inst->GetParamInfo(i, pi)) r.startValues[pi.id] = r.inst->GetParamNormalized(pi.id);
    }
    r.inst->SetActive(true);
    r.out.sampleRate = rate;
    r.out.channels.assign(r.nOut, std::vector<double>(opt.blockSize, 0.0));
    if (!r.spec->output.empty()) {
      writers[k] = std::make_unique<AudioWriter>();
      std::string temporary;
      // The writer writes to the staging temporary and is told to expect frames frames.
      if (!staging.Add(r.spec->output, temporary, error) ||
          !writers[k]->Open(temporary, rate, r.nOut, opt.outFormat, frames, error, r.spec->output)) {
        std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
        return 2;
      }
    }
  }

  // The GUI thread's run-loop turn comes every 20 ms of audio.
  const int64_t idleEvery = std::max<int64_t>(1, static_cast<int64_t>(std::llround(0.02 * rate)));
  int64_t nextIdle = idleEvery;
  // Channel counts above 64 are cut off by these fixed buffers. Each instance gets its own copy of
  // its n input frames.
  std::vector<std::vector<double>> inBlock(64, std::vector<double>(opt.blockSize));
  std::vector<const double*> inPtrs(64);
  std::vector<double*> outPtrs(64);
  std::vector<const double*> writePtrs;
  for (int64_t pos = 0; pos < runFrames; pos += opt.blockSize) {
    // A file that ends before its header's length stops the run: its missing part is not silence.
    const int n = static_cast<int>(std::min<int64_t>(opt.blockSize, runFrames - pos));
    // written limits the output to frames, and have counts the frames still in the input files.
    // With a 100-frame file and a 512-frame block, both are 100.
    const int64_t written = std::clamp<int64_t>(frames - pos, 0, n);
    const int64_t have = std::clamp<int64_t>(fileFrames - pos, 0, n);
    for (auto& f : files) {
      // Each file is read once per block, however many instances use it.
      if (have > 0 && !f->reader.ReadAll(f->block, have, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      for (auto& ch : f->block) {
        ch.resize(static_cast<size_t>(opt.blockSize));
        // Frames past the file's end are zeroed, so the tail and any extra block feed silence.
        std::fill(ch.begin() + have, ch.end(), 0.0);
      }
    }
    for (size_t k = 0; k < runs.size(); ++k) {
      Running& r = runs[k];
      for (const ParamSetting& s : r.spec->settings)
        if (s.frame >= pos && s.frame < pos + n) r.inst->SetParam(s.id, s.normalized, static_cast<int>(s.frame - pos));
      for (int c = 0; c < r.nIn && c < 64; ++c) {
        if (c < static_cast<int>(r.in.size()))
          std::copy(r.in[c]->begin(), r.in[c]->begin() + n, inBlock[c].begin());
        else
          std::fill(inBlock[c].begin(), inBlock[c].begin() + n, 0.0);
        inPtrs[c] = inBlock[c].data();
      }
      for (int c = 0; c < r.nOut && c < 64; ++c) {
        // Outputs are zeroed before each call to Process.
        std::fill(r.out.channels[c].begin(), r.out.channels[c].end(), 0.0);
        outPtrs[c] = r.out.channels[c].data();
      }
      Transport t;
      t.playing = !opt.transportStopped;
      t.samplePos = pos;
      r.inst->Process(inPtrs.data(), std::min(r.nIn, 64), outPtrs.data(), std::min(r.nOut, 64), n, t);
      for (HostEvent& e : r.inst->TakeEvents()) r.events.push_back(e);
      // Frames past frames are processed but never written.
      if (writers[k] && written > 0) {
        writePtrs.assign(r.nOut, nullptr);
        for (int c = 0; c < r.nOut; ++c) writePtrs[c] = r.out.channels[c].data();
        if (!writers[k]->Write(writePtrs, written, error)) {
          std::fprintf(stderr, "%s: %s\n", Who(specs, k).c_str(), error.c_str());
          return 2;
        }
      }
    }
    // One idle turn per block at most once the processed position passes nextIdle. At 48000 Hz
    // (idleEvery 960) with 512-frame blocks, turns follow the blocks ending at 1024, 2048 and so
    // on.
    if (pos + n >= nextIdle) {
      nextIdle += idleEvery;
      for (Running& r : runs) {
        r.inst->Idle();
        for (HostEvent& e : r.inst->TakeEvents()) {
          // Events from an idle turn are stamped with the end of the block just processed.
          e.samplePos = pos + n;
          r.events.push_back(e);
        }
      }
    }
  }

  // rc keeps the last failure, and the loop goes on so that every instance is deactivated and
  // reported.
  int rc = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    Running& r = runs[k];
    r.inst->SetActive(false);
    int outputs = 0, performs = 0, restarts = 0, editsDuringProcess = 0;
    for (const HostEvent& e : r.events) {
      outputs += e.kind == HostEvent::kOutputParam;
      performs += e.kind == HostEvent::kPerformEdit;
      if (e.kind == HostEvent::kLatency && !quiet)
        std::printf("instance %zu latency-changed %d at %lld\n", k, static_cast<int>(e.value),
                    static_cast<long long>(e.samplePos));
      restarts += e.kind == HostEvent::kRestart;
      // Counts edit and restart calls that came from inside process; output changes and latency
      // reports are left out.
      editsDuringProcess += e.kind != HostEvent::kOutputParam && e.kind != HostEvent::kLatency && e.duringProcess;
    }
    if (!quiet)
      std::printf("instance %zu host \"%s\" latency %d output-changes %d perform-edits %d restarts %d "
                  "handler-calls-during-process %d\n",
                  k, r.inst->HostName().c_str(), r.inst->Latency(), outputs, performs, restarts, editsDuringProcess);
    if (writers[k]) {
      if (writers[k]->Clipped() > 0)
        std::fprintf(stderr, "warning: %s: %lld samples beyond full scale clipped (--out-bits 32 keeps them)\n",
                     r.spec->output.c_str(), static_cast<long long>(writers[k]->Clipped()));
      if (!writers[k]->Close(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rc = 2;
      }
    }
    if (!r.spec->stateOut.empty()) {
      std::vector<uint8_t> bytes;
      if (!r.inst->SaveState(bytes)) {
        std::fprintf(stderr, "%s: getState failed\n", Who(specs, k).c_str());
        rc = 3;
      } else if (!StageFile(staging, r.spec->stateOut, std::string(bytes.begin(), bytes.end()), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rc = 2;
      }
    }
    // The table is built when a CSV is asked for or when the caller supplied a table to receive
    // it.
    if (!r.spec->automationCsv.empty() || r.spec->automation) {
      GainTable table = Automation(r, rate);
      if (!r.spec->automationCsv.empty() && !StageFile(staging, r.spec->automationCsv, GainsCsvText(table), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rc = 2;
      }
      if (r.spec->automation) *r.spec->automation = std::move(table);
    }
    if (!r.spec->eventLog.empty() && !StageFile(staging, r.spec->eventLog, EventLog(r.events), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      rc = 2;
    }
  }
  // Nothing replaces a user's file unless every output is complete.
  if (rc == 0 && !callerStaging && !staging.Commit(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    rc = 2;
  }
  return rc;
}

}  // namespace host
