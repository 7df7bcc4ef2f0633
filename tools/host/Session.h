#pragma once
// Several plug-in instances of one module in one process, each fed its own file, processed
// block by block in a fixed order (the order they were given).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/AudioFile.h"
#include "tools/host/PluginBackend.h"

namespace host {

struct ParamSetting {
  int64_t frame = 0;  // timeline position where the change takes effect
  std::string name;   // parameter id or title
  std::string value;  // display text, plain number, or #normalised
  // Filled by the session: the parameter and its exact normalised value.
  uint32_t id = 0;
  double normalized = 0.0;
};

struct InstanceSpec {
  std::string name;  // how messages name it; empty: "instance N"
  std::string input, output, stateIn, stateOut, automationCsv, eventLog;
  std::string layout;  // "IN:OUT" channel counts per bus, '+' between buses; empty: follow the input file
  std::vector<int> inChannels;  // channels of the input file that feed this instance (from 1); empty: all
  std::vector<ParamSetting> settings;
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

// Returns the process exit code; prints a summary per instance on stdout unless quiet.
// Input files must share one sample rate and one length: anything else is an error, never mixed.
int RunSession(PluginModule& module, const SessionOptions& options, std::vector<InstanceSpec>& specs,
               bool quiet = false);

// "2" -> stereo, "1" -> mono, "0x..." a speaker mask; buses separated by '+'.
bool ParseLayout(const std::string& text, std::vector<uint64_t>& inputs, std::vector<uint64_t>& outputs);

}  // namespace host
