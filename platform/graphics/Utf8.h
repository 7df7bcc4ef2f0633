#pragma once
// Small UTF-8 helpers for the editor's text fields: moving by whole characters.
#include <string>

namespace iplug::utf8 {

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character after / before the one at pos.
inline int Next(const std::string& s, int pos) {
  const int n = static_cast<int>(s.size());
  if (pos >= n) return n;
  ++pos;
  while (pos < n && IsContinuation(s[pos])) ++pos;
  return pos;
}

inline int Prev(const std::string& s, int pos) {
  if (pos <= 0) return 0;
  --pos;
  while (pos > 0 && IsContinuation(s[pos])) --pos;
  return pos;
}

inline int Count(const std::string& s) {
  int n = 0;
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// Typed text that may go into a field: no control characters.
inline bool IsPrintable(const std::string& s) {
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return !s.empty();
}

// Well-formed UTF-8: every lead byte followed by its continuation bytes, nothing beyond U+10FFFF.
inline bool IsValid(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 && c >= 0xC2 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (!IsContinuation(s[i + k])) return false;
    i += n;
  }
  return true;
}

}  // namespace iplug::utf8
