/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions. A table of pairs must
 * convert exactly both ways, a sweep over every non-zero byte value must survive a round trip, and
 * a set of UTF-8 inputs that Windows-1252 cannot hold must turn into question marks.
 */
#include <gtest/gtest.h>

#include "platform/os/Cp1252.h"

namespace {

struct Conversion {
  const char* utf8;
  const char* cp1252;
};

// Each entry pairs a UTF-8 text with its Windows-1252 bytes, and the conversion must be exact in
// both directions. The unassigned-byte entry shows that such bytes still round trip, as two-byte
// UTF-8 sequences.
const Conversion kRoundTrips[] = {
    {"plain ASCII 0-9", "plain ASCII 0-9"},
    {"K\xC3\xB6ln \xC3\xA9t\xC3\xA9 \xC3\xBF", "K\xF6ln \xE9t\xE9 \xFF"},
    {"\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xA0 \xE2\x84\xA2 \xC5\xB8", "\x80 \x93q\x94 \x8A \x99 \x9F"},
    {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},  // the unassigned bytes
    {"\xC2\xA0", "\xA0"},
};

TEST(Cp1252Test, RoundTrips) {
  for (const Conversion& c : kRoundTrips) {
    EXPECT_EQ(iplug::Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(iplug::Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
  }
  std::string every;
  // The loop starts at 1, so the string holds no zero byte. All 255 other values must come back
  // unchanged, assigned or not.
  for (int b = 1; b < 256; ++b) every += char(b);
  EXPECT_EQ(iplug::Utf8ToCp1252(iplug::Cp1252ToUtf8(every)), every);
}

TEST(Cp1252Test, WhatWindows1252CannotHoldBecomesAQuestionMark) {
  const Conversion kLossy[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},          // CJK
      {"\xF0\x9F\x8E\xB5 x", "? x"},               // outside the BMP
      {"\xC2\x80", "?"},                            // a C1 control Windows-1252 does not map
      {"a\xC3", "a?"},                              // cut sequence
      {"\xC3(", "?("},                              // bad continuation
      {"\xC0\xAF", "??"},                           // overlong
      {"\xED\xA0\x80", "???"},                      // surrogate
      {"\xFF", "?"},
  };
  // These cases run in one direction only. By the expected strings, each whole character that
  // cannot be held gives one question mark, while each byte of an invalid sequence gives its own,
  // so a three-byte surrogate yields three.
  for (const Conversion& c : kLossy) EXPECT_EQ(iplug::Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
}

}  // namespace
