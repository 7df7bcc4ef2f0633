#include "tools/host/Automix.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/host/AudioFile.h"
#include "tools/host/GainPlot.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Session.h"

namespace host {

const char* const kAutomixHelp =
    "Mixes speakers' microphones automatically: one instance of the plug-in in \"Send CH n\" per speaker\n"
    "and one in \"Ext. Mixer\" that shares the gain between them, block by block in one process, as in\n"
    "a DAW. The mix is stereo. Inputs: one file per speaker (mono; stereo for a stereo pair), or one\n"
    "file with one speaker per channel; WAV, RF64, FLAC, AIFF and the other formats libsndfile reads,\n"
    "all at one sample rate and of one length. Up to 32 speakers.\n"
    "  --out FILE           the mix (required)\n"
    "  --mode MODE          the mix mode: Off, Auto, \"Auto Bal.\" (default) or Prio\n"
    "  --gate DB            noise gate in dBFS (default -50): quieter channels take no part\n"
    "  --set NAME=VALUE     any other setting of the mixer, e.g. \"Attack=0.05\" (repeatable)\n"
    "  --gains CSV          each speaker's gain over time, in dB (-144: off)\n"
    "  --plot PNG           a picture of the gains over time\n"
    "  --names A,B,...      speaker names for the CSV and the picture (default: file names, or\n"
    "                       \"Speaker 1\"... for channels of one file)\n"
    "  --timeline CSV       who talks when, drawn beneath the gains (\"speaker,start_s,end_s\")\n"
    "  --out-bits 24|32|64  the mix as 24-bit PCM (default), 32- or 64-bit float\n"
    "  --block N            block size in frames (default 512)\n"
    "Example: varnolt-host automix build-main/Varnolt.vst3 anna.flac ben.flac --out mix.wav --mode Prio\n";

namespace {

int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "varnolt-host automix: %s\n", message.c_str());
  return code;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The gains CSV under the speakers' names instead of the parameters' titles.
bool RenameColumns(const std::string& csv, const std::vector<std::string>& names) {
  std::ifstream in(csv);
  std::string header, rest, line;
  if (!std::getline(in, header)) return false;
  while (std::getline(in, line)) rest += line + "\n";
  in.close();
  const auto cells = SplitList(header);
  std::string renamed = cells.empty() ? "time_s" : cells[0];
  for (size_t c = 1; c < cells.size(); ++c) renamed += "," + (c - 1 < names.size() ? names[c - 1] : cells[c]);
  std::ofstream out(csv);
  out << renamed << "\n" << rest;
  return static_cast<bool>(out);
}

}  // namespace

int AutomixCommand(const std::vector<std::string>& args) {
  std::string plugin, out, gains, plot, timeline, mode = "Auto Bal.", gate = "-50";
  std::vector<std::string> inputs, names, sets;
  SessionOptions opt;
  opt.outFormat = SampleFormat::kPcm24;
  for (size_t a = 0; a < args.size(); ++a) {
    const std::string& arg = args[a];
    if (arg.rfind("--", 0) != 0) {
      (plugin.empty() ? plugin : inputs.emplace_back()) = arg;
      continue;
    }
    if (a + 1 >= args.size()) return Fail("missing value after " + arg);
    const std::string v = args[++a];
    if (arg == "--out") out = v;
    else if (arg == "--mode") mode = v;
    else if (arg == "--gate") gate = v;
    else if (arg == "--set") sets.push_back(v);
    else if (arg == "--gains") gains = v;
    else if (arg == "--plot") plot = v;
    else if (arg == "--names") names = SplitList(v);
    else if (arg == "--timeline") timeline = v;
    else if (arg == "--out-bits") {
      if (!ParseSampleFormat(v, opt.outFormat)) return Fail("--out-bits takes 24, 32 or 64, not " + v);
    } else if (arg == "--block") {
      opt.blockSize = std::atoi(v.c_str());
      if (opt.blockSize <= 0 || opt.blockSize > 8192) return Fail("--block: from 1 to 8192 frames, not " + v);
    } else {
      return Fail("unknown option " + arg + " (see varnolt-host automix --help)");
    }
  }
  if (plugin.empty() || inputs.empty()) return Fail("give the plug-in and the speakers' files (see --help)");
  if (out.empty()) return Fail("--out MIX.wav is required");

  // The speakers: each file, or each channel of the one file.
  struct Speaker {
    std::string file, name;
    int channel = 0;  // from 1; 0: every channel of the file
  };
  std::vector<Speaker> speakers;
  std::string error;
  if (inputs.size() == 1) {
    AudioReader r;
    if (!r.Open(inputs[0], error)) return Fail(error, 2);
    for (int c = 1; c <= r.Channels(); ++c) speakers.push_back({inputs[0], "Speaker " + std::to_string(c), c});
    if (r.Channels() < 2) return Fail(inputs[0] + " has one channel: give one file per speaker, or a file with a speaker per channel");
  } else {
    for (const std::string& in : inputs) {
      AudioReader r;
      if (!r.Open(in, error)) return Fail(error, 2);
      if (r.Channels() > 2)
        return Fail(in + " has " + std::to_string(r.Channels()) +
                    " channels; with several files each holds one speaker (mono, or a stereo pair)");
      speakers.push_back({in, std::filesystem::path(in).stem().string(), 0});
    }
  }
  if (speakers.size() > 32) return Fail(std::to_string(speakers.size()) + " speakers: the mixer takes up to 32");
  if (!names.empty() && names.size() != speakers.size())
    return Fail("--names gives " + std::to_string(names.size()) + " names for " + std::to_string(speakers.size()) +
                " speakers");
  for (size_t k = 0; k < names.size(); ++k) speakers[k].name = names[k];

  std::vector<InstanceSpec> specs;
  for (size_t k = 0; k < speakers.size(); ++k) {
    InstanceSpec s;
    s.name = "the sender of " + speakers[k].name;
    s.input = speakers[k].file;
    if (speakers[k].channel) s.inChannels = {speakers[k].channel};
    s.settings.push_back({0, "Plugin Mode", "Send CH " + std::to_string(k + 1)});
    specs.push_back(s);
  }
  InstanceSpec mixer;
  mixer.name = "the mixer";
  mixer.output = out;
  mixer.settings = {{0, "Plugin Mode", "Ext. Mixer"},
                    {0, "Channel Count", std::to_string(speakers.size())},
                    {0, "Mix Mode", mode},
                    {0, "NoiseGate", gate},
                    {0, "Propagate sender gain Off/On", "On"}};
  std::string csv = gains;
  std::filesystem::path tmpCsv;
  if (csv.empty() && !plot.empty()) {
    tmpCsv = std::filesystem::temp_directory_path() / ("varnolt-automix-" + std::to_string(getpid()) + ".csv");
    csv = tmpCsv.string();
  }
  if (!csv.empty()) {
    mixer.settings.push_back({0, "Write Automation Off/On", "On"});
    mixer.automationCsv = csv;
  }
  for (const std::string& v : sets) {
    const auto eq = v.find('=');
    if (eq == std::string::npos) return Fail("--set takes NAME=VALUE, not " + v);
    mixer.settings.push_back({0, v.substr(0, eq), v.substr(eq + 1)});
  }
  specs.push_back(mixer);

  std::unique_ptr<PluginModule> module = OpenModule(plugin, error);
  if (!module) return Fail(error, 2);
  const int rc = RunSession(*module, opt, specs, /*quiet=*/true);
  if (rc != 0) {
    if (!tmpCsv.empty()) std::filesystem::remove(tmpCsv);
    return rc;
  }
  std::vector<std::string> speakerNames;
  for (const Speaker& s : speakers) speakerNames.push_back(s.name);
  if (!csv.empty()) RenameColumns(csv, speakerNames);
  if (!plot.empty()) {
    PlotOptions po;
    po.title = "Gains of the automatic mix (" + mode + ")";
    po.names = speakerNames;
    po.timelineCsv = timeline;
    const bool ok = PlotGainsCsv(csv, plot, po, error);
    if (!tmpCsv.empty()) std::filesystem::remove(tmpCsv);
    if (!ok) return Fail(error, 2);
  }

  AudioReader mix;
  if (!mix.Open(out, error)) return Fail(error, 2);
  std::printf("Mixed %zu speakers (mode %s, gate %s dB): %.1f s at %.0f Hz\n", speakers.size(), mode.c_str(),
              gate.c_str(), mix.Frames() / mix.SampleRate(), mix.SampleRate());
  std::printf("  mix (stereo):          %s\n", Absolute(out).c_str());
  if (!gains.empty()) std::printf("  gains over time (dB):  %s\n", Absolute(gains).c_str());
  if (!plot.empty()) std::printf("  picture of the gains:  %s\n", Absolute(plot).c_str());
  return 0;
}

}  // namespace host
