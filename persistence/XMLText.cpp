#include "persistence/XMLText.h"

#include <locale.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "persistence/WidePath.h"
#include "platform/os/ByteOrderMark.h"
#include "platform/os/RegularFile.h"

namespace varnolt {
namespace {

// Bytes TinyXML's UTF-8 reading takes as one character when it meets this lead byte.
int Utf8SequenceLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

size_t Find(std::string_view t, std::string_view what, size_t from) {
  const size_t at = t.find(what, from);
  return at == std::string_view::npos ? t.size() : at + what.size();
}

// Walks the markup the way TinyXML reads it and measures nesting and attributes per element.
// Where TinyXML would stop with an error the walk may go on: it can only count more.
bool WithinLimits(std::string_view t, bool checkUtf8) {
  int depth = 0;
  size_t i = 0;
  while (i < t.size()) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (checkUtf8 && c >= 0x80) {
      const int n = Utf8SequenceLength(c);
      for (int k = 1; k < n; ++k)
        if (i + k >= t.size() || static_cast<unsigned char>(t[i + k]) < 0x80) return false;
    }
    if (c != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = t.substr(i);
    if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      i = Find(t, ">", i);
    } else if (rest.starts_with("<!--")) {
      i = Find(t, "-->", i + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      i = Find(t, "]]>", i + 9);
    } else if (rest.size() < 2 || rest[1] == '!' || rest[1] == '?' ||
               !(std::isalpha(static_cast<unsigned char>(rest[1])) || rest[1] == '_' ||
                 static_cast<unsigned char>(rest[1]) >= 127)) {
      i = Find(t, ">", i);  // declaration or something TinyXML keeps as unknown
    } else {
      if (++depth > kMaxXMLDepth) return false;
      int attributes = 0;
      for (++i; i < t.size();) {
        const char ch = t[i];
        if (ch == '"' || ch == '\'') {
          i = Find(t, std::string_view(&ch, 1), i + 1);
        } else if (ch == '=') {
          if (++attributes > kMaxXMLAttributes) return false;
          ++i;
        } else if (ch == '/' && i + 1 < t.size() && t[i + 1] == '>') {
          --depth;
          i += 2;
          break;
        } else if (ch == '>') {
          ++i;
          break;
        } else {
          ++i;
        }
      }
    }
  }
  return true;
}

// The "C" locale for number conversions, made once per process.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches this thread to the "C" locale for the lifetime of the guard.
class CLocaleScope {
 public:
  CLocaleScope() : mPrevious(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
  ~CLocaleScope() {
    if (mPrevious) uselocale(mPrevious);
  }

 private:
  locale_t mPrevious;
};

}  // namespace

bool ParseXMLText(TiXmlDocument& doc, std::string_view text, TiXmlEncoding encoding) {
  text = text.substr(0, text.find('\0'));
  if (text.empty() || text.size() > kMaxXMLTextBytes) return false;
  if (!WithinLimits(text, encoding != TIXML_ENCODING_LEGACY)) return false;
  // TinyXML may step up to three bytes past the terminator when the text ends inside a
  // UTF-8 sequence; the zero bytes behind the text keep those reads inside the buffer.
  std::string padded(text);
  padded.append(8, '\0');
  doc.Parse(padded.c_str(), nullptr, encoding);
  return !doc.Error();
}

namespace {

void NormalizeLineEnds(const std::string& raw, std::string& text) {
  text.clear();
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text += raw[i];
    }
  }
}

}  // namespace

bool ReadXMLFile(const std::string& path, std::string& text) {
  return ReadXMLFileHead(path, kMaxXMLTextBytes, text);
}

bool ReadXMLFileHead(const std::string& path, size_t headBytes, std::string& text) {
  std::string raw;
  WidePath wide(path);
  if (!iplug::ReadRegularFile(wide, kMaxXMLTextBytes, raw, headBytes)) return false;
  iplug::SkipByteOrderMark(raw);
  NormalizeLineEnds(raw, text);
  return true;
}

std::string FormatParamValue(double value) {
  CLocaleScope c;
  char buf[512];  // "%f" of the largest double has 316 characters
  std::snprintf(buf, sizeof buf, "%f", value);
  return buf;
}

bool ParseParamValue(const char* text, double& value) {
  if (!text || !CLocale()) return false;
  char* end = nullptr;
  const double read = strtod_l(text, &end, CLocale());
  if (end == text) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0' || !std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace varnolt
