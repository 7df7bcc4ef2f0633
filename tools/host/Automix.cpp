/*
 * Runs the automix command: parses its arguments, turns the input files into speakers, checks
 * every path, then builds one sender InstanceSpec per speaker and one stereo mixer that records
 * its gains into a GainTable. RunSession plays them all through the loaded module with staging;
 * afterwards the gains CSV and the picture are staged too and Commit completes the outputs
 * together. The speaker names flow into the CSV columns, the timeline lookup, the picture and the
 * closing per-speaker report. Exit status is 1 for usage mistakes, 2 for other failures,
 * RunSession's code when it fails, 0 on success.
 */
#include "tools/host/Automix.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/host/AudioFile.h"
#include "tools/host/GainPlot.h"
#include "tools/host/GainTable.h"
#include "tools/host/Numbers.h"
#include "tools/host/OutputFiles.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Session.h"

namespace host {

const char* const kAutomixHelp =
    "Mixes speakers' microphones automatically: one instance of the plug-in in \"Send CH n\" per speaker\n"
    "and one in \"Ext. Mixer\" that shares the gain between them, block by block in one process, as in\n"
    "a DAW. The mix is stereo. Inputs: one file per speaker (mono; stereo for a stereo pair), or one\n"
    "file with one speaker per channel; WAV, RF64, FLAC, AIFF and the other formats libsndfile reads,\n"
    "all at one sample rate and of one length. Up to 32 speakers. A file whose data ends before its\n"
    "header says stops the run with the place it ends.\n"
    "  --out FILE           the mix, a WAV file (required; a name such as mix.mp3 is refused)\n"
    "  --mode MODE          the mix mode: Off, Auto, \"Auto Bal.\" (default) or Prio\n"
    "  --gate DB            noise gate in dBFS (default -50, at most 0): quieter channels take no part\n"
    "  --set NAME=VALUE     any other setting of the mixer, e.g. \"Attack=0.05\" (repeatable; numbers\n"
    "                       with a decimal point: 1.5, not 1,5)\n"
    "  --gains CSV          each speaker's gain over time, in dB (-144: off)\n"
    "  --plot PNG           a picture of the gains over time, each speaker in a lane of its own\n"
    "  --names A,B,...      speaker names for the CSV, the picture and the timeline (default: file\n"
    "                       names, or \"Speaker 1\"... for channels of one file)\n"
    "  --timeline CSV       who talks when, shaded in the picture: \"speaker,start_s,end_s\" lines, the\n"
    "                       speaker a number from 1 or one of the names; an unknown one is refused\n"
    "  --out-bits 24|32|64  the mix as 24-bit PCM (default), 32- or 64-bit float\n"
    "  --block N            block size in frames (1 to 8192, default 512)\n"
    "After the run it prints the settings used (a clamped gate shows the value it became) and, per\n"
    "speaker, how much of the time the channel was open and its median gain while open; a speaker who\n"
    "never (or almost never) rose above the gate is named in a warning with the fix: raise that\n"
    "channel's PreGain or lower the gate.\n"
    "Example: varnolt-host automix build-main/Varnolt.vst3 anna.flac ben.flac --out mix.wav --mode Prio\n";

namespace {

// Prints the message on stderr under the command's name and returns code, so callers return
// Fail(...) directly.
int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "varnolt-host automix: %s\n", message.c_str());
  return code;
}
int Usage(const std::string& message) { return Fail(message + " (see --help)", 1); }

// Falls back to the path as given when it cannot be made absolute; lexically_normal turns a/../b
// into b.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// A name goes into a CSV header and a picture: no commas, quotes or control characters.
bool Printable(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == ',' || c == '"') return false;
  return !name.empty();
}

// Replaces each character Printable rejects with a space; bytes from 0x80 up pass, so UTF-8 names
// stay whole.
std::string Clean(std::string name) {
  for (char& c : name)
    if (!Printable(std::string(1, c))) c = ' ';
  return name;
}

// Rounds to whole percent: 0.017 prints as 2%.
std::string Percent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", 100.0 * share);
  return buf;
}

// How long each speaker's channel was open (above -144 dB, the mixer's "off") and its median gain
// while open, weighted by time; a speaker who (almost) never opened is named with the fixes.
void ReportSpeakers(const GainTable& table, const std::vector<std::string>& names, double seconds,
                    const std::string& gateUsed) {
  // Just above -144 dB so a gain of exactly -144, the mixer's off, never counts as open.
  constexpr double kOff = -143.9;
  constexpr double kAlmostNever = 0.02;  // of the run
  size_t width = 0;
  for (const std::string& n : names) width = std::max(width, n.size());
  std::vector<std::pair<size_t, double>> silent;
  std::printf("  per speaker: time open, median gain while open\n");
  for (size_t s = 0; s < names.size() && s < table.series.size(); ++s) {
    std::vector<std::pair<double, double>> open;  // gain, duration
    double openTime = 0;
    for (size_t i = 0; i < table.times.size(); ++i) {
      // Each gain row lasts until the next row's time; the last one lasts until the end of the
      // recording, or zero time if it lies past that end.
      const double until = i + 1 < table.times.size() ? table.times[i + 1] : std::max(seconds, table.times[i]);
      const double d = std::max(0.0, until - table.times[i]);
      if (table.series[s][i] > kOff && d > 0) {
        open.emplace_back(table.series[s][i], d);
        openTime += d;
      }
    }
    // Capped at 1 and 0 for an empty recording, so the percentage stays in 0 to 100.
    const double share = seconds > 0 ? std::min(1.0, openTime / seconds) : 0.0;
    std::string median = "-";
    if (!open.empty()) {
      // Sorted by gain, the time-weighted median is the first gain at which the running time
      // reaches half the open time. Example: -6 dB for 1 s and -3 dB for 3 s give 4 s open; after
      // -6 dB only 1 s is reached, after -3 dB 4 s, so the median is -3.0 dB.
      std::sort(open.begin(), open.end());
      double acc = 0;
      for (const auto& [gain, d] : open) {
        acc += d;
        if (acc >= openTime / 2) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.1f dB", gain);
          median = buf;
          break;
        }
      }
    }
    std::printf("    %-*s  open %4s  %s\n", static_cast<int>(width), names[s].c_str(), Percent(share).c_str(),
                median.c_str());
    // Example: open 1 s of 60 s is 0.017, under 0.02, so the speaker is warned about and shown as
    // open 2%.
    if (share < kAlmostNever) silent.emplace_back(s, share);
  }
  // Warnings come after the whole table, and the PreGain suggestion names the speaker's mixer
  // channel, s + 1.
  for (auto [s, share] : silent)
    std::fprintf(stderr,
                 "warning: %s %s rose above the gate (%s): the mix leaves this speaker out. Raise the level "
                 "before the gate (--set \"PreGain Ch%zu=+12\") or lower the gate (e.g. --gate -60)\n",
                 names[s].c_str(), share == 0 ? "never" : ("almost never (open " + Percent(share) + ")").c_str(),
                 gateUsed.c_str(), s + 1);
}

}  // namespace

int AutomixCommand(const std::vector<std::string>& args) {
  std::string plugin, out, gains, plot, timeline, mode = "Auto Bal.", gate = "-50";
  std::vector<std::string> inputs, names, sets;
  bool namesGiven = false;
  SessionOptions opt;
  opt.outFormat = SampleFormat::kPcm24;
  static const std::vector<std::string> kOptions = {"--out",   "--mode",  "--gate",     "--set",      "--gains",
                                                   "--plot",  "--names", "--timeline", "--out-bits", "--block"};
  for (size_t a = 0; a < args.size(); ++a) {
    const std::string& arg = args[a];
    // The first bare argument is the plug-in, every later one a speaker file.
    if (arg.rfind("--", 0) != 0) {
      (plugin.empty() ? plugin : inputs.emplace_back()) = arg;
      continue;
    }
    if (std::find(kOptions.begin(), kOptions.end(), arg) == kOptions.end()) return Usage("unknown option " + arg);
    if (a + 1 >= args.size()) return Usage("missing value after " + arg);
    const std::string v = args[++a];
    if (arg == "--out") out = v;
    else if (arg == "--mode") mode = v;
    else if (arg == "--gate") gate = v;
    else if (arg == "--set") sets.push_back(v);
    else if (arg == "--gains") gains = v;
    else if (arg == "--plot") plot = v;
    else if (arg == "--names") names = SplitList(v), namesGiven = true;
    else if (arg == "--timeline") timeline = v;
    else if (arg == "--out-bits") {
      if (!ParseSampleFormat(v, opt.outFormat)) return Fail("--out-bits takes 24, 32 or 64, not " + v, 2);
    } else {  // --block
      int64_t n = 0;
      const std::string problem = CheckInteger(v, 1, 8192, n);
      if (!problem.empty()) return Fail("--block: " + problem + " frames", 2);
      opt.blockSize = static_cast<int>(n);
    }
  }
  if (plugin.empty()) return Usage("give the plug-in and the speakers' files");
  if (inputs.empty()) return Usage("give the speakers' files: one per speaker, or one file with a speaker per channel");
  if (out.empty()) return Usage("--out MIX.wav is required");
  if (const std::string problem = WavNameProblem(out); !problem.empty()) return Fail(problem, 2);
  // Names must be printable and distinct, checked against every earlier name.
  if (namesGiven) {
    for (size_t k = 0; k < names.size(); ++k) {
      if (!Printable(names[k]))
        return Fail("--names: name " + std::to_string(k + 1) +
                        " is empty or holds a quote or a control character (a line break?); give plain names",
                    2);
      for (size_t j = 0; j < k; ++j)
        if (names[j] == names[k]) return Fail("--names: \"" + names[k] + "\" is given twice", 2);
    }
  }

  // The speakers: each file, or each channel of the one file.
  struct Speaker {
    std::string file, name;
    int channel = 0;  // from 1; 0: every channel of the file
  };
  std::vector<Speaker> speakers;
  std::string error;
  double seconds = 0, rate = 0;
  // One file means one speaker per channel, so it needs 2 to 32 channels; channel numbers start at
  // 1.
  if (inputs.size() == 1) {
    AudioReader r;
    if (!r.Open(inputs[0], error)) return Fail(error, 2);
    if (r.Channels() < 2) return Fail(inputs[0] + " has one channel: give one file per speaker, or a file with a speaker per channel", 2);
    if (r.Channels() > 32) return Fail(std::to_string(r.Channels()) + " speakers: the mixer takes up to 32", 2);
    for (int c = 1; c <= r.Channels(); ++c) speakers.push_back({inputs[0], "Speaker " + std::to_string(c), c});
    seconds = r.Frames() / r.SampleRate();
    rate = r.SampleRate();
  } else {
    // With several files each file is one speaker of at most 2 channels, named after its file stem
    // with unprintable characters blanked.
    if (inputs.size() > 32) return Fail(std::to_string(inputs.size()) + " speakers: the mixer takes up to 32", 2);
    for (const std::string& in : inputs) {
      AudioReader r;
      if (!r.Open(in, error)) return Fail(error, 2);
      if (r.Channels() > 2)
        return Fail(in + " has " + std::to_string(r.Channels()) +
                        " channels; with several files each holds one speaker (mono, or a stereo pair)",
                    2);
      speakers.push_back({in, Clean(std::filesystem::path(in).stem().string()), 0});
      // Length and rate come from the last file opened.
      seconds = r.Frames() / r.SampleRate();
      rate = r.SampleRate();
    }
  }
  if (namesGiven && names.size() != speakers.size())
    return Fail("--names gives " + std::to_string(names.size()) + " names for " + std::to_string(speakers.size()) +
                    " speakers",
                2);
  // With no --names the list is empty and the default names stay.
  for (size_t k = 0; k < names.size(); ++k) speakers[k].name = names[k];
  std::vector<std::string> speakerNames;
  for (const Speaker& s : speakers) speakerNames.push_back(s.name);

  // Everything the run reads is checked before anything is written.
  std::vector<NamedPath> readPaths, writePaths = {{out, "--out"}};
  for (const std::string& in : inputs) readPaths.push_back({in, "the speaker file"});
  if (!timeline.empty()) readPaths.push_back({timeline, "--timeline"});
  if (!gains.empty()) writePaths.push_back({gains, "--gains"});
  if (!plot.empty()) writePaths.push_back({plot, "--plot"});
  if (!CheckOutputs(readPaths, writePaths, error)) return Fail(error, 2);
  std::vector<Talk> talks;
  if (!timeline.empty() && !ReadTimeline(timeline, speakerNames, talks, error)) return Fail(error, 2);

  std::vector<InstanceSpec> specs;
  for (size_t k = 0; k < speakers.size(); ++k) {
    InstanceSpec s;
    s.name = "the sender of " + speakers[k].name;
    s.input = speakers[k].file;
    // Only a speaker taken from a shared file picks one input channel; a speaker file feeds all
    // its channels.
    if (speakers[k].channel) s.inChannels = {speakers[k].channel};
    s.settings.push_back({0, "Plugin Mode", "Send CH " + std::to_string(k + 1)});
    specs.push_back(s);
  }
  GainTable table;
  InstanceSpec mixer;
  mixer.name = "the mixer";
  mixer.output = out;
  mixer.layout = "2:2";  // the mix is stereo, whatever the plug-in offers at most
  // The mixer must stay last in specs and its settings in this order: after the run the mode and
  // gate are read from specs.back() at indices 2 and 3.
  mixer.automation = &table;
  mixer.settings = {{0, "Plugin Mode", "Ext. Mixer"},
                    {0, "Channel Count", std::to_string(speakers.size())},
                    {0, "Mix Mode", mode},
                    {0, "NoiseGate", gate},
                    {0, "Propagate sender gain Off/On", "On"},
                    {0, "Write Automation Off/On", "On"}};
  for (const std::string& v : sets) {
    const auto eq = v.find('=');
    if (eq == std::string::npos) return Fail("--set takes NAME=VALUE, not " + v, 2);
    // Appended after the defaults, so a --set of Mix Mode or NoiseGate is applied later and
    // overrides them.
    mixer.settings.push_back({0, v.substr(0, eq), v.substr(eq + 1)});
  }
  specs.push_back(mixer);

  std::unique_ptr<PluginModule> module = OpenModule(plugin, error);
  if (!module) return Fail(error, 2);
  Staging staging;
  if (const int rc = RunSession(*module, opt, specs, /*quiet=*/true, &staging)) return rc;
  // The mixer gives its first gains after a few blocks: a shorter run has no mix to speak of.
  if (table.columns.empty()) {
    char length[64];
    std::snprintf(length, sizeof length, "%.0f frame%s (%.3f s)", seconds * rate, seconds * rate == 1 ? "" : "s", seconds);
    return Fail(std::string("the recordings are ") + length +
                    " long: too short to mix, the mixer gave no gains in that time; give longer recordings "
                    "(nothing was written)",
                2);
  }
  // The mixer's own column names are replaced only when there is one column per speaker.
  if (table.columns.size() == speakerNames.size()) table.columns = speakerNames;
  if (!gains.empty() && !StageFile(staging, gains, GainsCsvText(table), error)) return Fail(error, 2);
  // The mode and gate as used: a later --set of the same parameter wins.
  const auto& settings = specs.back().settings;
  std::string modeUsed = settings[2].used, gateUsed = settings[3].used;
  // Matches by parameter id, so the last setting of the same parameter, from --set, gives the
  // value reported as used.
  for (const ParamSetting& s : settings) {
    if (s.id == settings[2].id) modeUsed = s.used;
    if (s.id == settings[3].id) gateUsed = s.used;
  }
  if (!plot.empty()) {
    PlotOptions po;
    po.title = "Gains of the automatic mix (" + modeUsed + ")";
    po.names = speakerNames;
    po.duration = seconds;
    std::string png;
    if (!PlotGains(table, talks, po, png, error) || !StageFile(staging, plot, png, error)) return Fail(error, 2);
  }
  // The gains and the picture were only staged until here, so a failure above leaves them
  // unwritten.
  if (!staging.Commit(error)) return Fail(error, 2);

  std::printf("Mixed %zu speakers (mode %s, gate %s): %.1f s at %.0f Hz\n", speakers.size(), modeUsed.c_str(),
              gateUsed.c_str(), seconds, rate);
  std::printf("  mix (stereo):          %s\n", Absolute(out).c_str());
  if (!gains.empty()) std::printf("  gains over time (dB):  %s\n", Absolute(gains).c_str());
  if (!plot.empty()) std::printf("  picture of the gains:  %s\n", Absolute(plot).c_str());
  ReportSpeakers(table, speakerNames, seconds, gateUsed);
  return 0;
}

}  // namespace host
