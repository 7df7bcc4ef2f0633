#pragma once
// Header only: the plug-in's preset files and the host tool's CSV files follow one rule.
#include <string>

namespace iplug {

// A UTF-8 byte order mark at the start of a text is not part of it: spreadsheet programs and
// text editors on other systems write one. Only the first is dropped.
inline void SkipByteOrderMark(std::string& text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

}  // namespace iplug
