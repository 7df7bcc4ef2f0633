#pragma once
// UTF-16 texts of the VST3 interfaces, for the ASCII names this plug-in and its host use.
#include <string>

#include "pluginterfaces/base/ftypes.h"

namespace iplug::vst3 {

// Copies text into a zero-terminated UTF-16 field of size units, widening byte by byte.
inline void WidenInto(Steinberg::char16* dst, int size, const std::string& text) {
  if (size <= 0) return;
  int n = 0;
  for (; n < size - 1 && n < static_cast<int>(text.size()); ++n)
    dst[n] = static_cast<Steinberg::char16>(static_cast<unsigned char>(text[n]));
  dst[n] = 0;
}

// Each UTF-16 unit narrowed to its low byte, at most maxLen units.
inline std::string Narrow(const Steinberg::char16* src, int maxLen) {
  std::string out;
  if (!src) return out;
  for (int i = 0; i < maxLen && src[i]; ++i) out.push_back(static_cast<char>(src[i] & 0xFF));
  return out;
}

// Copies text into a fixed 8-bit field, cut to the field and padded with zeros.
inline void CopyField(char* dst, int size, const char* text) {
  int n = 0;
  for (; text && text[n] && n < size - 1; ++n) dst[n] = text[n];
  for (; n < size; ++n) dst[n] = 0;
}

}  // namespace iplug::vst3
