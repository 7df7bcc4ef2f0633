// varnolt-host: loads a plug-in through its real entry points and drives it like a host.
// Every command is one entry of kCommands (name, usage, help, handler); `varnolt-host CMD --help`
// prints the entry's help.
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host/Automix.h"
#include "tools/host/EditorSession.h"
#include "tools/host/GainPlot.h"
#include "tools/host/Numbers.h"
#include "tools/host/OutputFiles.h"
#include "tools/host/PluginBackend.h"
#include "tools/host/Session.h"

using namespace host;

namespace {

using Args = std::vector<std::string>;

// One table entry per command. main finds an entry by name, the help printers use usage and help,
// and run receives the arguments that follow the command name.
struct Command {
  const char* name;
  const char* usage;  // one line: the arguments
  std::string help;   // what it does and its options
  // Returns the process exit status, with the meanings listed in kExitCodes.
  int (*run)(const Args& args);
};

// Declared ahead because FindCommand and Overview read the table, and the table is defined at the
// end, after the handlers it points to.
extern const std::vector<Command> kCommands;

// Appended to the run command's help text in kCommands.
const char* kRunOptions =
    "  session options:\n"
    "    --host NAME         the host name the plug-in is told (default \"Varnolt Host\")\n"
    "    --host-version N    VST2: the host's vendor version (7.3.0 is 70300)\n"
    "    --program-chunk     VST2: state as the program chunk instead of the bank\n"
    "    --block N           block size in frames (default 512)\n"
    "    --precision 32|64   sample precision asked of the plug-in (default 64)\n"
    "    --out-bits 24|32|64 written WAV files: 24-bit PCM, 32-bit float (default) or 64-bit float\n"
    "    --rate HZ           sample rate when no input file gives one (1000 to 768000)\n"
    "    --tail FRAMES       frames processed past the end of the inputs (0 to 2147483647)\n"
    "    --stopped           the transport is stopped\n"
    "  instance options (after --instance; instances run block by block in the order given):\n"
    "    --in FILE           input audio (WAV, RF64, FLAC, AIFF, ... ); all inputs share one rate and length\n"
    "    --in-channels 1,2   channels of the input that feed this instance (from 1; default all)\n"
    "    --out FILE          output WAV (a name such as out.mp3 is refused: the tool writes WAV)\n"
    "    --set NAME=VALUE    a parameter before the first block\n"
    "    --set-at FRAME:NAME=VALUE   a parameter change at a timeline frame\n"
    "    --state-in FILE / --state-out FILE   load the state before, save it after\n"
    "    --automation CSV    the parameters the plug-in wrote (gains in dB over time)\n"
    "    --events FILE       every call the plug-in made to its host\n"
    "    --layout IN:OUT     channels to propose per bus (e.g. 1:1, 2:2; '+' between buses)\n"
    "  NAME is a parameter title (as `params` lists it) or id; VALUE a display text or number as the\n"
    "  plug-in reads it (\"Mix Mode=Prio\", \"NoiseGate=-40\"), or #0..#1 normalised. A number must read\n"
    "  whole, optionally with its units (\"Attack=1.5\", \"Attack=1.5 s\"; \"1,5\" is refused).\n";

// Prints to stderr with the tool's prefix and returns code, so callers can write return Fail(...).
// The default of 1 is the status for a wrong command line.
int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "varnolt-host: %s\n", message.c_str());
  return code;
}

// Scans the table for an exact name match; returns null for an unknown name.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Printed at the end of both the overview and each command's help.
const char* kExitCodes =
    "Files (run, automix, plot): an output that is also an input is refused; each output is written to\n"
    "a temporary file beside it and replaces the old file only when the whole command succeeded, so a\n"
    "failed command leaves your files as they were.\n"
    "Exit status: 0 done; 1 the command line is wrong (unknown command or option, missing value or\n"
    "argument); 2 a value, a file or the plug-in refused (a number out of range, an unreadable input,\n"
    "a failed write; the message says which); 3 the plug-in could not load or save its state.\n";

// Returns 0 so main can return it for --help. When the overview goes to stderr, main returns 1
// itself.
int Overview(FILE* to) {
  std::fprintf(to, "varnolt-host: runs a plug-in (VST3 bundle or VST2 .so) from the command line.\n\nusage:\n");
  for (const Command& c : kCommands) std::fprintf(to, "  varnolt-host %-7s %s\n", c.name, c.usage);
  std::fprintf(to, "\n`varnolt-host COMMAND --help` explains a command and its options.\n\n%s", kExitCodes);
  return 0;
}

int CommandHelp(const Command& c) {
  std::printf("usage: varnolt-host %s %s\n\n%s\n%s", c.name, c.usage, c.help.c_str(), kExitCodes);
  return 0;
}

// Reports the loader's error itself and returns null; each caller turns null into exit status 2.
std::unique_ptr<PluginModule> Open(const std::string& path) {
  std::string error;
  auto m = OpenModule(path, error);
  if (!m) Fail(error);
  return m;
}

// The options shared by params, buses and run.
struct Parsed {
  std::string plugin;
  SessionOptions opt;
  // One entry per --instance, in the order given; every instance option applies to the last entry.
  std::vector<InstanceSpec> specs;
  // The --propose texts, only checked when the buses command parses them.
  std::vector<std::string> proposals;
  std::string paramsStateIn;  // params: the state to load before listing
};

// A command line that is wrong in form (exit 1), or a value that cannot be used (exit 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// CheckInteger reports a problem as text rather than throwing. A non-empty problem becomes a
// ValueError (exit status 2) prefixed with the option name.
int64_t Integer(const std::string& option, const std::string& v, int64_t lo, int64_t hi) {
  int64_t n = 0;
  const std::string problem = CheckInteger(v, lo, hi, n);
  if (!problem.empty()) throw ValueError(option + ": " + problem);
  return n;
}

// Returns 0, or the exit code of an error (already reported).
int Parse(const char* command, const Args& args, Parsed& p) {
  // The plug-in path must come first; an option in its place is refused with status 1.
  if (args.empty() || args[0].rfind("--", 0) == 0) return Fail(std::string(command) + ": the first argument is the plug-in (see --help)");
  p.plugin = args[0];
  // kFlags options take no value. --state-in appears in both the session and instance lists:
  // before the first --instance it is the params state file, after it it belongs to the instance.
  static const std::vector<std::string> kFlags = {"--program-chunk", "--stopped", "--instance"};
  static const std::vector<std::string> kSession = {"--host", "--host-version", "--block", "--precision",
                                                   "--out-bits", "--rate", "--tail", "--propose", "--state-in"};
  static const std::vector<std::string> kInstance = {"--in", "--out", "--state-in", "--state-out", "--automation",
                                                    "--events", "--layout", "--in-channels", "--set", "--set-at"};
  auto known = [](const std::vector<std::string>& list, const std::string& a) {
    return std::find(list.begin(), list.end(), a) != list.end();
  };
  for (size_t a = 1; a < args.size(); ++a) {
    const std::string& arg = args[a];
    try {
      // params, buses and run all accept the same option set here; run then refuses the options it
      // does not use.
      if (!known(kFlags, arg) && !known(kSession, arg) && !known(kInstance, arg))
        throw UsageError("unknown option " + arg);
      // Until the first --instance, only flags and session options are valid.
      if (p.specs.empty() && !known(kFlags, arg) && !known(kSession, arg))
        throw UsageError(arg + " is an instance option (instance options follow --instance)");
      // Takes the value after the option and moves a past it. Running out of arguments is a usage
      // error with status 1.
      auto next = [&]() -> std::string {
        if (a + 1 >= args.size()) throw UsageError("missing value after " + arg);
        return args[++a];
      };
      if (arg == "--host") p.opt.host.hostName = next();
      else if (arg == "--host-version") p.opt.host.hostVersion = static_cast<int>(Integer(arg, next(), 0, INT32_MAX));
      else if (arg == "--program-chunk") p.opt.host.programChunk = true;
      else if (arg == "--block") p.opt.blockSize = static_cast<int>(Integer(arg, next(), 1, 1 << 16));
      else if (arg == "--precision") {
        const std::string v = next();
        if (v != "32" && v != "64") throw ValueError("--precision takes 32 or 64, not " + v);
        p.opt.double64 = v == "64";
      } else if (arg == "--out-bits") {
        const std::string v = next();
        if (!ParseSampleFormat(v, p.opt.outFormat)) throw ValueError("--out-bits takes 24, 32 or 64, not " + v);
      } else if (arg == "--rate") {
        const std::string v = next();
        const std::string problem = CheckReal(v, 1000, kMaxRate, p.opt.sampleRate);
        if (!problem.empty()) throw ValueError("--rate: " + problem + " Hz");
        // Audio files hold a whole number of Hz.
        if (p.opt.sampleRate != std::floor(p.opt.sampleRate)) throw ValueError("--rate: " + v + " is not a whole number of Hz");
      } else if (arg == "--tail") p.opt.tailFrames = Integer(arg, next(), 0, kMaxTailFrames);
      else if (arg == "--stopped") p.opt.transportStopped = true;
      else if (arg == "--propose") p.proposals.push_back(next());
      else if (arg == "--instance") p.specs.emplace_back();
      else if (arg == "--state-in" && p.specs.empty()) p.paramsStateIn = next();
      else if (arg == "--in") p.specs.back().input = next();
      else if (arg == "--out") p.specs.back().output = next();
      else if (arg == "--state-in") p.specs.back().stateIn = next();
      else if (arg == "--state-out") p.specs.back().stateOut = next();
      else if (arg == "--automation") p.specs.back().automationCsv = next();
      else if (arg == "--events") p.specs.back().eventLog = next();
      else if (arg == "--layout") p.specs.back().layout = next();
      else if (arg == "--in-channels") {
        // A comma-separated list of channel numbers. Each item is checked as an integer from 1 to
        // 1024, and the items are appended in order.
        std::stringstream list(next());
        for (std::string c; std::getline(list, c, ',');)
          p.specs.back().inChannels.push_back(static_cast<int>(Integer(arg, c, 1, 1024)));
      } else {  // --set, --set-at
        std::string v = next();
        ParamSetting s;
        // FRAME is everything before the first colon, so a NAME containing a colon still parses:
        // "480:A:B=1" gives frame 480, name A:B and value 1.
        if (arg == "--set-at") {
          const auto c = v.find(':');
          if (c == std::string::npos) throw ValueError("--set-at takes FRAME:NAME=VALUE, not " + v);
          s.frame = Integer(arg, v.substr(0, c), 0, INT64_MAX / 2);
          v = v.substr(c + 1);
        }
        // The first '=' splits the name from the value, so the value itself may contain '='.
        const auto eq = v.find('=');
        if (eq == std::string::npos) throw ValueError(arg + " takes NAME=VALUE, not " + v);
        s.name = v.substr(0, eq);
        s.value = v.substr(eq + 1);
        p.specs.back().settings.push_back(s);
      }
    } catch (const UsageError& e) {
      return Fail(std::string(command) + ": " + e.what() + " (see varnolt-host " + command + " --help)", 1);
    } catch (const ValueError& e) {
      return Fail(std::string(command) + ": " + e.what(), 2);
    }
  }
  return 0;
}

// Creates class 0 of the module and reports any failure on stderr; callers return 2 when the
// result is null.
std::unique_ptr<PluginInstance> Instantiate(PluginModule& m, const HostOptions& o) {
  std::string error;
  auto inst = m.CreateInstance(0, o, error);
  if (!inst) Fail(error, 2);
  return inst;
}

int InfoCommand(const Args& args) {
  // info takes exactly one argument, does not go through Parse, and accepts no options.
  if (args.size() != 1) return Fail("info takes the plug-in only (see --help)");
  auto module = Open(args[0]);
  if (!module) return 2;
  const ModuleInfo& i = module->Info();
  std::printf("format: %s\nvendor: %s\nurl: %s\nemail: %s\nflags: %d\n", i.format.c_str(), i.vendor.c_str(),
              i.url.c_str(), i.email.c_str(), i.flags);
  for (auto& [k, v] : i.extra) std::printf("%s: %s\n", k.c_str(), v.c_str());
  std::printf("classes: %zu\n", i.classes.size());
  // Every class field gets its own line prefixed with the class index, so each line stands alone.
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

int ParamsCommand(const Args& args) {
  Parsed p;
  // Any nonzero status from Parse is returned unchanged; its error has already been printed.
  if (int rc = Parse("params", args, p)) return rc;
  auto module = Open(p.plugin);
  if (!module) return 2;
  auto inst = Instantiate(*module, p.opt.host);
  if (!inst) return 2;
  if (!p.paramsStateIn.empty()) {
    std::string error;
    // A status of 2 means the file itself could not be used, and it is reported before any output.
    // Any other nonzero status is a refusal by the plug-in: "state load failed" is printed and the
    // command exits with 3.
    const int rc = LoadStateFile(*inst, p.paramsStateIn, error);
    if (rc == 2) return Fail(error, 2);
    std::printf("state load %s\n", rc ? "failed" : "ok");
    if (rc) return Fail(error, 3);
  }
  std::printf("count: %d\n", inst->NumParams());
  std::printf("# id\ttitle\tunits\tsteps\tdefault (normalised)\tdefault\tflags\tvalues (switches)\tnow (normalised)\tnow\n");
  for (int i = 0; i < inst->NumParams(); ++i) {
    ParamInfo pi;
    if (!inst->GetParamInfo(i, pi)) continue;
    std::string texts;
    // Value texts are listed only for parameters with 1 to 64 steps. s / stepCount walks the
    // normalised range in stepCount + 1 points; for example, 2 steps give 0, 0.5 and 1.
    if (pi.stepCount > 0 && pi.stepCount <= 64)
      for (int s = 0; s <= pi.stepCount; ++s) {
        if (s) texts += '|';
        texts += inst->ParamToText(pi.id, static_cast<double>(s) / pi.stepCount);
      }
    const double now = inst->GetParamNormalized(pi.id);
    std::printf("%u\t%s\t%s\t%d\t%.6f\t%s\t%d\t%s\t%.6f\t%s\n", pi.id, pi.title.c_str(), pi.units.c_str(),
                pi.stepCount, pi.defaultNormalized, inst->ParamToText(pi.id, pi.defaultNormalized).c_str(), pi.flags,
                texts.c_str(), now, inst->ParamToText(pi.id, now).c_str());
  }
  return 0;
}

void PrintBuses(PluginInstance& inst) {
  // Input buses come first, then output buses. A bus type of 0 prints as main, and any other type
  // prints as aux.
  for (bool input : {true, false})
    for (const BusInfo& b : inst.Buses(input))
      std::printf("%s bus \"%s\" channels %d arrangement 0x%llx type %s flags %u\n", input ? "in" : "out",
                  b.name.c_str(), b.channels, static_cast<unsigned long long>(b.arrangement),
                  b.busType == 0 ? "main" : "aux", b.flags);
}

int BusesCommand(const Args& args) {
  Parsed p;
  if (int rc = Parse("buses", args, p)) return rc;
  auto module = Open(p.plugin);
  if (!module) return 2;
  auto inst = Instantiate(*module, p.opt.host);
  if (!inst) return 2;
  PrintBuses(*inst);
  // Proposals apply in order to the same instance, so each one starts from whatever layout the
  // previous answer left. The buses are printed again after each proposal.
  for (const std::string& text : p.proposals) {
    std::vector<uint64_t> ins, outs;
    // A proposal that does not parse stops the command with status 2; the answers to earlier
    // proposals have already been printed.
    if (!ParseLayout(text, ins, outs)) return Fail("bad proposal " + text + " (IN:OUT, e.g. 2:2)", 2);
    std::printf("propose %s: %s\n", text.c_str(), inst->ProposeArrangement(ins, outs) ? "accepted" : "refused");
    PrintBuses(*inst);
  }
  return 0;
}

int RunCommand(const Args& args) {
  Parsed p;
  if (int rc = Parse("run", args, p)) return rc;
  // run needs at least one instance, and it refuses the options that only params and buses use,
  // before any module is loaded.
  if (p.specs.empty()) return Fail("run: no --instance given (see varnolt-host run --help)");
  if (!p.paramsStateIn.empty()) return Fail("run: --state-in belongs to an instance (after --instance)");
  if (!p.proposals.empty()) return Fail("run: --propose belongs to the buses command (see --help)");
  auto module = Open(p.plugin);
  if (!module) return 2;
  // RunSession's return value becomes the command's exit status.
  return RunSession(*module, p.opt, p.specs);
}

int PlotCommand(const Args& args) {
  // The CSV and PNG paths are positional and come first. Each later argument must be one of three
  // options followed by its value.
  if (args.size() < 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
    return Fail("plot takes CSV PNG, then its options (see varnolt-host plot --help)");
  PlotOptions o;
  for (size_t a = 2; a < args.size(); ++a) {
    const std::string& arg = args[a];
    if (arg != "--title" && arg != "--names" && arg != "--timeline")
      return Fail("plot: unknown option " + arg + " (see varnolt-host plot --help)");
    if (a + 1 >= args.size()) return Fail("plot: missing value after " + arg + " (see varnolt-host plot --help)");
    if (arg == "--title") o.title = args[++a];
    else if (arg == "--names") o.names = SplitList(args[++a]);
    else o.timelineCsv = args[++a];
  }
  std::string error;
  // Each path carries the name used in error messages. CheckOutputs checks the picture path
  // against the inputs before anything is drawn.
  std::vector<NamedPath> inputs = {{args[0], "the gains CSV"}};
  if (!o.timelineCsv.empty()) inputs.push_back({o.timelineCsv, "--timeline"});
  if (!CheckOutputs(inputs, {{args[1], "the picture"}}, error)) return Fail(error, 2);
  if (!PlotGainsCsv(args[0], args[1], o, error)) return Fail(error, 2);
  return 0;
}

// The order here is the order in which Overview lists the commands. automix and editor take their
// usage, help and handlers from their own headers.
const std::vector<Command> kCommands = {
    {"info", "PLUGIN", "Prints the module's factory and class information.\n", InfoCommand},
    {"params", "PLUGIN [--host NAME] [--state-in FILE]",
     "Lists the parameters, one a line (tab-separated, under a header line): id, title, units,\n"
     "steps, default (normalised, text), flags, the texts of a switch's values, current value.\n"
     "  --host NAME      the host name the plug-in is told\n"
     "  --state-in FILE  load a saved state first\n",
     ParamsCommand},
    {"buses", "PLUGIN [--host NAME] [--propose IN:OUT]...",
     "Prints the audio buses, then each proposal's answer and the buses after it.\n", BusesCommand},
    {"run", "PLUGIN [session options] --instance [instance options] [--instance ...]",
     std::string("Runs instances of the plug-in over audio files, block by block in one process (several\n"
                 "instances can talk through the plug-in's exchange, e.g. senders and a mixer).\n") +
         kRunOptions,
     RunCommand},
    {"automix", "PLUGIN --out MIX.wav [options] SPEAKER.wav... | MULTICHANNEL.wav", kAutomixHelp, AutomixCommand},
    {"editor", kEditorUsage, kEditorHelp, EditorCommand},
    {"plot", "CSV PNG [--title TEXT] [--names A,B,...] [--timeline CSV]",
     "Draws an automation CSV (time_s, then one gain column in dB per channel) as gains in dB over\n"
     "time into a PNG.\n"
     "  --names A,B,...  the channels' names (default: the CSV's column titles)\n"
     "  --timeline CSV   who talks when, shaded in each channel's lane: lines \"speaker,start_s,end_s\", the\n"
     "                   speaker a number from 1 or a name (as --names or the CSV's titles give it)\n"
     "Each channel has its own lane. A value or time that is not a finite number, or times that go\n"
     "backwards, are refused with the line number.\n",
     PlotCommand},
};

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is reported as a failed write (with its reason), not a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
  // argv[0] is skipped, so all holds the command name followed by its arguments.
  const Args all(argv + 1, argv + argc);
  if (all.empty()) {
    Overview(stderr);
    return 1;
  }
  const std::string& cmd = all[0];
  // "help COMMAND" prints that command's help. help alone, or with an unknown name, prints the
  // overview to stdout with status 0.
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    if (all.size() > 1)
      if (const Command* c = FindCommand(all[1])) return CommandHelp(*c);
    return Overview(stdout);
  }
  const Command* c = FindCommand(cmd);
  if (!c) {
    // The error and then the overview both go to stderr, and the status is 1.
    Fail("unknown command \"" + cmd + "\"");
    Overview(stderr);
    return 1;
  }
  const Args rest(all.begin() + 1, all.end());
  // A --help or -h anywhere after the command takes precedence over every other argument, even in
  // an option's value position: "run --host --help" prints help.
  for (const std::string& a : rest)
    if (a == "--help" || a == "-h") return CommandHelp(*c);
  return c->run(rest);
}
