#include "platform/graphics/ShortenMiddle.h"

#include <algorithm>

namespace iplug {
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
  while (headEnd > 0 && text[headEnd - 1] == ' ') --headEnd;
  while (tailStart < text.size() && text[tailStart] == ' ') ++tailStart;
  return text.substr(0, headEnd) + " ... " + text.substr(tailStart);
}

std::string ShortenMiddleToFit(const std::string& text, int maxBytes,
                               const std::function<bool(const std::string&)>& fits) {
  const std::string first = ShortenMiddle(text, maxBytes);
  if (fits(first)) return first;
  // Widths grow with n: the largest n from 7 up to the first try's that fits.
  int lo = 7, hi = std::min(maxBytes - 1, static_cast<int>(text.size()));
  if (hi < lo) return first;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(ShortenMiddle(text, mid))) lo = mid;
    else hi = mid - 1;
  }
  return ShortenMiddle(text, lo);
}

}  // namespace iplug
