/*
 * Turns text into parts of an address: PercentEscape escapes it byte by byte, and FileURL builds a
 * file address on top of it.
 */
#include "editor/UrlText.h"

namespace varnolt {

std::string PercentEscape(std::string_view text, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/');
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      // High four bits first, then low: a space (0x20) becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FileURL(std::string_view path) {
  std::string url = "file://";
  if (path.empty() || path.front() != '/') url += '/';
  url += PercentEscape(path, true);
  return url;
}

}  // namespace varnolt
