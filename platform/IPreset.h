#pragma once
#include <string>

#include "platform/IByteChunk.h"

namespace iplug {

constexpr int kMaxPresetNameLen = 255;

// One preset slot: a name (UTF-8, at most 255 bytes) and the state chunk it recalls.
struct IPreset {
  bool mInitialized = false;
  std::string mName = "empty";
  IByteChunk mChunk;

  void SetName(const std::string& name) {
    mName = name.size() > kMaxPresetNameLen ? name.substr(0, kMaxPresetNameLen) : name;
  }
};

}  // namespace iplug
