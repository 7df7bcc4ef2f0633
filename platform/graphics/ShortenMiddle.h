#pragma once
#include <functional>
#include <string>

namespace iplug {

// Pure: a text of n bytes or more (n >= 7) becomes its first n/2 - 2 bytes, " ... " and its last
// n - n/2 - 3 bytes; shorter texts stay whole. A cut never splits a UTF-8 character: the kept
// head and tail shrink to whole characters, so the result may be a few bytes shorter than n.
// Blanks at the cut are dropped, so the dots never stand between two blanks.
std::string ShortenMiddle(const std::string& text, int n);

// The text shortened in the middle to at most maxBytes bytes (as ShortenMiddle), and further
// while `fits` refuses it, down to 7 bytes: the longest such text that fits.
std::string ShortenMiddleToFit(const std::string& text, int maxBytes,
                               const std::function<bool(const std::string&)>& fits);

}  // namespace iplug
