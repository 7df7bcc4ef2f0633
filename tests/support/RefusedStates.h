#pragma once
// Ways a good state block goes bad. Every entry point that takes a state refuses each of them
// and keeps the values it had; the block inside them carries other values, so a load that
// applied part of it before refusing shows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace varnolt::test {

struct RefusedState {
  const char* name;
  std::vector<uint8_t> bytes;
};

// good holds a whole state block at offset block (and may hold more after it).
inline std::vector<RefusedState> RefusedVariants(const std::vector<uint8_t>& good, size_t block) {
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::vector<uint8_t> b = good;
    auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
    if (at != b.end()) std::copy(to.begin(), to.end(), at);
    return b;
  };
  auto patched = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> b = good;
    if (offset + 4 <= b.size()) std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + std::min(size, good.size())); };
  return {
      {"another plug-in's document", replaced("<PluginName>Varnolt<", "<PluginName>Varnolx<")},
      {"another vendor's document", replaced("<PluginVendor>Keldrith<", "<PluginVendor>Keldrit_<")},
      {"malformed document", replaced("</PresetXMLTree>", "</PresetXMLTreX>")},
      {"outer version 2", patched(block + 8, 2)},
      {"inner size 0", patched(block + 20, 0)},
      {"text length past the block", patched(block + 28, 0x7FFFFF00)},
      {"outer size past the chunk", patched(block + 4, 0x7FFFFF00)},
      {"cut inside the text", cut(block + 40)},
      {"header cut short", cut(block + 7)},
  };
}

}  // namespace varnolt::test
