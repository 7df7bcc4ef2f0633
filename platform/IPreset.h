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

  // Cut to 255 bytes at a character boundary: half a UTF-8 character would swallow the
  // closing quote of the name when the state document is read back.
  void SetName(const std::string& name) {
    size_t n = name.size();
    if (n > kMaxPresetNameLen) {
      n = kMaxPresetNameLen;
      while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    }
    mName.assign(name, 0, n);
  }
};

}  // namespace iplug
