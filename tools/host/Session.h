#pragma once
// Several plug-in instances of one module in one process, each fed its own file, processed
// block by block in a fixed order (the order they were given).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/AudioFile.h"
#include "tools/host/GainTable.h"
#include "tools/host/OutputFiles.h"
#include "tools/host/PluginBackend.h"

namespace host {

struct ParamSetting {
  int64_t frame = 0;  // timeline position where the change takes effect
  std::string name;   // parameter id or title
  std::string value;  // display text, plain number, or #normalised
  // Filled by the session: the parameter and its exact normalised value.
  uint32_t id = 0;
  double normalized = 0.0;
  std::string used{};  // the value as the plug-in shows it, with its units
};

struct InstanceSpec {
  std::string name;  // how messages name it; empty: "instance N"
  std::string input, output, stateIn, stateOut, automationCsv, eventLog;
  std::string layout;  // "IN:OUT" channel counts per bus, '+' between buses; empty: follow the input file
  std::vector<int> inChannels;  // channels of the input file that feed this instance (from 1); empty: all
  std::vector<ParamSetting> settings;
  GainTable* automation = nullptr;  // when set, receives the parameters the plug-in wrote
};

struct SessionOptions {
  HostOptions host;
  int blockSize = 512;
  bool double64 = true;
  SampleFormat outFormat = SampleFormat::kFloat32;
  double sampleRate = 0;  // 0: the input files' rate (all must share one)
  int64_t tailFrames = 0;
  bool transportStopped = false;
};

// The longest tail, in frames.
constexpr int64_t kMaxTailFrames = (int64_t{1} << 31) - 1;

// Returns the process exit code; prints a summary per instance on stdout unless quiet.
// Input files must share one sample rate and one length: anything else is an error, never mixed.
// Every output is written through a temporary file; with staging the caller renames them (with
// its own outputs), else the session does when everything succeeded.
int RunSession(PluginModule& module, const SessionOptions& options, std::vector<InstanceSpec>& specs,
               bool quiet = false, Staging* staging = nullptr);

// The files a session reads and writes, for CheckOutputs.
void SessionPaths(const std::vector<InstanceSpec>& specs, std::vector<NamedPath>& inputs,
                  std::vector<NamedPath>& outputs);

// Loads the state saved in the file at path: 0 done; 2 the file cannot be read, 3 the plug-in refused
// it, with error saying which file and why.
int LoadStateFile(PluginInstance& inst, const std::string& path, std::string& error);

// "2" -> stereo, "1" -> mono, "0x..." a speaker mask; buses separated by '+'.
bool ParseLayout(const std::string& text, std::vector<uint64_t>& inputs, std::vector<uint64_t>& outputs);

}  // namespace host
