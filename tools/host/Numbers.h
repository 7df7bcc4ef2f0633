#pragma once
// Numbers read from the command line and from files: the whole text must be the number (no "1,5"
// read as 1), finite, and within the range the caller can use.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

// strtod also reads hexadecimal ("0x10" as 16): numbers here are written in decimals only.
inline bool Hexadecimal(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i != std::string::npos && (text[i] == '+' || text[i] == '-')) ++i;
  return i != std::string::npos && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

inline bool ParseReal(const std::string& text, double& v) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || Hexadecimal(text)) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(v);
}

inline bool ParseInteger(const std::string& text, int64_t& v) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  v = n;
  return end == text.c_str() + text.size() && errno != ERANGE;
}

// "" when text is a whole number within [lo, hi]; else what is wrong with it.
inline std::string CheckInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& v) {
  if (!ParseInteger(text, v)) return "not a whole number: \"" + text + "\"";
  if (v < lo || v > hi) return std::to_string(v) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi);
  return "";
}

inline std::string CheckReal(const std::string& text, double lo, double hi, double& v) {
  if (!ParseReal(text, v)) return "not a number: \"" + text + "\"";
  if (v < lo || v > hi) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g is outside %g .. %g", v, lo, hi);
    return buf;
  }
  return "";
}

}  // namespace host
