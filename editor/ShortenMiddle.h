#pragma once
#include <string>

namespace varnolt {

// Pure: a text of n bytes or more (n >= 7) becomes its first n/2 - 2 bytes, " ... " and its last
// n - n/2 - 3 bytes; shorter texts stay whole. A cut never splits a UTF-8 character: the kept
// head and tail shrink to whole characters, so the result may be a few bytes shorter than n.
std::string ShortenMiddle(const std::string& text, int n);

}  // namespace varnolt
