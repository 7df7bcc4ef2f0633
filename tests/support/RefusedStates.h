#pragma once
// Ways a good state block goes bad. Every entry point that takes a state refuses each of them
// and keeps the values it had; the block inside them carries other values, so a load that
// applied part of it before refusing shows.
#include <algorithm>
#include <cstddef>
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
  // The first Param's value replaced by text, or its val attribute renamed when text is null;
  // the element keeps its length (spaces after the value), so the block's sizes still hold.
  auto valued = [&](const char* text) {
    std::vector<uint8_t> b = good;
    const std::string at = " val=\"";
    auto open = std::search(b.begin(), b.end(), at.begin(), at.end());
    if (open == b.end()) return b;
    auto first = open + static_cast<std::ptrdiff_t>(at.size());
    auto close = std::find(first, b.end(), static_cast<uint8_t>('"'));
    const std::string value = text ? text : std::string(first, close);
    if (!text) open[3] = 'x';  // " vax=": no val
    if (value.size() > static_cast<size_t>(close - first)) return b;
    std::string element = value + "\"";
    element.resize(static_cast<size_t>(close - first) + 1, ' ');
    std::copy(element.begin(), element.end(), first);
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
      {"empty value", valued("")},
      {"value not a number", valued("abc")},
      {"value cut inside its exponent", valued("1e")},
      {"value with a tail", valued("0.5x")},
      {"value NaN", valued("nan")},
      {"value infinite", valued("inf")},
      {"no value", valued(nullptr)},
  };
}

}  // namespace varnolt::test
