// Pure text rules of the editor: shortened preset names, addresses it opens.
#include <gtest/gtest.h>

#include "editor/AboutBox.h"
#include "editor/UrlText.h"
#include "platform/graphics/ShortenMiddle.h"

namespace varnolt {
namespace {

using iplug::ShortenMiddle;
using iplug::ShortenMiddleToFit;

TEST(ShortenMiddle, Table) {
  struct Case {
    const char* name;
    std::string text;
    int n;
    std::string expected;
  } cases[] = {
      {"factory name of 20 bytes", "Auto Balanced Mixing", 19, "Auto Ba ... Mixing"},
      // The blank before or after the cut goes: never two blanks around the dots.
      {"blank before the cut", "Ann Ben Cat Dan", 12, "Ann ... Dan"},
      {"blanks on both sides of the cut", "Ann Ben   Cat Dan", 14, "Ann B ... Dan"},
      {"short name whole", "Normal Mixing", 19, "Normal Mixing"},
      {"18 bytes whole", "123456789012345678", 19, "123456789012345678"},
      {"exactly n bytes shortened", "1234567890123456789", 19, "1234567 ... 3456789"},
      {"width below 7 keeps text", "a long preset name", 6, "a long preset name"},
      {"width 7", "abcdefgh", 7, "a ... h"},
      {"empty", "", 19, ""},
      // 'ü' is two bytes (C3 BC): byte 7 would split it, so the head keeps six bytes.
      {"head cut inside a character", "Sprechüberblendung lang", 19, "Sprech ... ng lang"},
      // The tail would start on the second byte of 'ä': the whole character is dropped.
      {"tail cut inside a character", "Zwei Sprecher, ähnlich", 19, "Zwei Sp ... hnlich"},
      {"four-byte characters", "\xF0\x9F\x8E\x99\xF0\x9F\x8E\x99\xF0\x9F\x8E\x99\xF0\x9F\x8E\x99\xF0\x9F\x8E\x99", 19,
       "\xF0\x9F\x8E\x99 ... \xF0\x9F\x8E\x99"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenMiddle(c.text, c.n), c.expected) << c.name;
}

// Shortened until a width rule takes it; here the rule is a count of bytes.
TEST(ShortenMiddle, ToFit) {
  struct Case {
    const char* name;
    std::string text;
    int maxBytes;
    size_t width;
    std::string expected;
  } cases[] = {
      {"fits whole", "Interview", 19, 9, "Interview"},
      {"capped by the byte limit", "Town hall meeting with the press", 19, 40, "Town ha ... e press"},
      {"narrower than the byte limit", "Town hall meeting with the press", 19, 10, "Tow ... ss"},
      {"nothing fits: the shortest form", "Town hall meeting with the press", 19, 3, "T ... s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortenMiddleToFit(c.text, c.maxBytes, [&](const std::string& s) { return s.size() <= c.width; }),
              c.expected)
        << c.name;
}

TEST(ShortenMiddle, NeverSplitsACharacter) {
  // Every cut of a text made only of two-byte characters must leave valid UTF-8.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "\xC3\xA4";
  for (int n = 7; n <= 40; ++n) {
    const std::string s = ShortenMiddle(text, n);
    for (size_t i = 0; i < s.size(); ++i) {
      if (static_cast<unsigned char>(s[i]) == 0xC3) {
        ASSERT_LT(i + 1, s.size()) << n;
        EXPECT_EQ(static_cast<unsigned char>(s[i + 1]), 0xA4) << n;
      } else if (static_cast<unsigned char>(s[i]) == 0xA4) {
        EXPECT_TRUE(i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC3) << n;
      }
    }
    EXPECT_LE(s.size(), static_cast<size_t>(n)) << n;
  }
}

TEST(UrlText, FileAddresses) {
  EXPECT_EQ(FileURL("/home/ann/.local/share/Varnolt"), "file:///home/ann/.local/share/Varnolt");
  EXPECT_EQ(FileURL("/home/ann/.local/share/Varnolt/Varnolt manual.pdf"),
            "file:///home/ann/.local/share/Varnolt/Varnolt%20manual.pdf");
  EXPECT_EQ(FileURL("/data/M\xC3\xBCller #1?x"), "file:///data/M%C3%BCller%20%231%3Fx");
}

TEST(VersionCheck, Address) {
  struct Case {
    const char* product;
    const char* version;
    const char* expected;
  } cases[] = {
      {"Varnolt", "2.1.0", "https://keldrith.example/productversioncheck?product=Varnolt&version=2.1.0"},
      {"Varnoltnogpu", "2.1.0", "https://keldrith.example/productversioncheck?product=Varnolt&version=2.1.0"},
      {"nogpu", "1", "https://keldrith.example/productversioncheck?product=&version=1"},
      {"nogp", "1", "https://keldrith.example/productversioncheck?product=nogp&version=1"},
      {"A&b=c d", "2.1.0#x", "https://keldrith.example/productversioncheck?product=A%26b%3Dc%20d&version=2.1.0%23x"},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionCheckURL(c.product, c.version, kVersionCheckURLFormat), c.expected);
  // A format with more %s than values, or other % sequences, is taken literally beyond the two values.
  EXPECT_EQ(VersionCheckURL("P", "1", "x/%s/%s/%s/%d"), "x/P/1/%s/%d");
}

}  // namespace
}  // namespace varnolt
