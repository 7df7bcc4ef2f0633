#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace iplug {

enum EAPI { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAAX = 3 };

constexpr uint32_t FourCC(const char (&c)[5]) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint32_t(uint8_t(c[3]));
}

// What a plug-in hands its base at construction: counts, names, identifiers, editor sizes.
struct Config {
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0;  // 0xMMMMmmpp
  uint32_t uniqueID = 0;
  uint32_t mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false, plugDoesMidiOut = false, plugDoesMPE = false;
  bool plugDoesChunks = true;
  int plugType = 0;
  bool plugHasUI = true;
  int plugWidth = 0, plugHeight = 0;
  int plugMinWidth = 0, plugMaxWidth = 0, plugMinHeight = 0, plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
};

// One I/O configuration of the channel-I/O string: "2-2" is one input bus of two channels
// and one output bus of two channels.
struct IOConfig {
  std::vector<int> inBuses;   // channel count per input bus
  std::vector<int> outBuses;  // channel count per output bus
  int NIn() const;
  int NOut() const;
};

// Parses "1-1 2-2 4-4": configurations separated by blanks, inputs and outputs by '-',
// buses by '.'. A malformed entry is skipped.
std::vector<IOConfig> ParseChannelIOStr(const std::string& str);

// Per-instance creation data of a format: the VST2 host callback, nothing elsewhere.
struct InstanceInfo {
  void* hostCallback = nullptr;
};

}  // namespace iplug
