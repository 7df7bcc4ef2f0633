#include "editor/ShortenMiddle.h"

namespace varnolt {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ShortenMiddle(const std::string& text, int n) {
  if (n < 7 || text.size() < static_cast<size_t>(n)) return text;
  size_t headEnd = static_cast<size_t>(n / 2 - 2);
  size_t tailStart = text.size() - static_cast<size_t>(n - n / 2 - 3);
  // Back the head off a character that the cut would split; move the tail onto a character's start.
  while (headEnd > 0 && IsContinuationByte(text[headEnd])) --headEnd;
  while (tailStart < text.size() && IsContinuationByte(text[tailStart])) ++tailStart;
  return text.substr(0, headEnd) + " ... " + text.substr(tailStart);
}

}  // namespace varnolt
