// Tooltips that list a control's choices list the choices its parameter has: as many, in the
// parameter's order, each naming the parameter's text (abbreviations and ranges allowed).
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "tests/editor/LaidOutEditor.h"

namespace varnolt::test {
namespace {

std::vector<std::string> Words(std::string s) {
  // "1 - 8" is one word, as "1-8" is.
  s = std::regex_replace(s, std::regex(" *- *"), "-");
  std::vector<std::string> words;
  std::string w;
  for (char ch : s + ' ') {
    if (ch == ' ') {
      while (!w.empty() && w.back() == '.') w.pop_back();
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += char(std::tolower(static_cast<unsigned char>(ch)));
    }
  }
  return words;
}

bool IsNumber(const std::string& w) {
  return !w.empty() && w.find_first_not_of("0123456789-") == std::string::npos;
}

// A word of the tooltip names a word of the parameter's text when one begins the other
// ("internal" and "int."), numbers only when equal.
bool WordNames(const std::string& tip, const std::string& text) {
  if (IsNumber(tip) || IsNumber(text)) return tip == text;
  return tip.compare(0, text.size(), text) == 0 || text.compare(0, tip.size(), tip) == 0;
}

// Every word of the tooltip's entry names a word of the text, in order ("send 3" names "Send CH 3").
bool EntryNames(const std::string& entry, const std::string& text) {
  const std::vector<std::string> tip = Words(entry), words = Words(text);
  size_t j = 0;
  for (const std::string& w : tip) {
    while (j < words.size() && !WordNames(w, words[j])) ++j;
    if (j == words.size()) return false;
    ++j;
  }
  return !tip.empty();
}

// The tooltip's list after `after`, split at `sep`; "send 1-32" stands for "send 1" to "send 32".
std::vector<std::string> ListedChoices(const std::string& tip, const std::string& after, char sep) {
  const size_t start = after.empty() ? 0 : tip.rfind(after);
  if (start == std::string::npos) return {};
  const std::string list = tip.substr(start + after.size());
  std::vector<std::string> entries;
  size_t from = 0;
  while (from <= list.size()) {
    size_t to = list.find(sep, from);
    if (to == std::string::npos) to = list.size();
    const std::string entry = list.substr(from, to - from);
    std::smatch m;
    static const std::regex kRange(R"(^\s*([A-Za-z][A-Za-z ]*?)\s+(\d+)-(\d+)\s*$)");
    if (std::regex_match(entry, m, kRange)) {
      for (int n = std::stoi(m[2]); n <= std::stoi(m[3]); ++n) entries.push_back(m[1].str() + " " + std::to_string(n));
    } else {
      entries.push_back(entry);
    }
    from = to + 1;
  }
  return entries;
}

TEST(EditorTooltips, ChoiceListsMatchTheirParameters) {
  struct Case {
    int param;
    const char* listAfter;  // the list of choices follows this in the tooltip ("" from the start)
    char separator;
  } cases[] = {
      {kPluginMode, "", ','},
      {kGroupNumber, "group ", '/'},
      {kPreDelay_mode, ", ", '/'},
      {kMixMode, ": ", '/'},
      {kPreFilterActive, ", ", '/'},
      {kWriteAutomation, ", ", '/'},
      {kMultiChannelOutput, ", ", '/'},
      {ChannelParam(0, kChModMode), ", ", '/'},
      {ChannelParam(0, kChMono), ", ", '/'},
      {ChannelParam(0, kChMute), ", ", '/'},
      {ChannelParam(0, kChSolo), ", ", '/'},
      {ChannelParam(0, kChBypass), ", ", '/'},
      {ChannelParam(0, kChPan), ", ", '/'},
  };
  LaidOutEditor ed;
  for (const Case& c : cases) {
    const iplug::IParam& param = *ed.plug->GetParam(c.param);
    SCOPED_TRACE(param.GetName());
    const iplug::IControl* control = nullptr;
    for (int i = 0; i < ed.g->NControls() && !control; ++i)
      if (ed.At(i)->GetParamIdx() == c.param && *ed.At(i)->GetTooltip()) control = ed.At(i);
    if (!control) {
      ADD_FAILURE() << "no control with a tooltip";
      continue;
    }
    const std::string tip = control->GetTooltip();
    const std::vector<std::string> listed = ListedChoices(tip, c.listAfter, c.separator);
    if (int(listed.size()) != param.NDisplayTexts()) {
      ADD_FAILURE() << "\"" << tip << "\" lists " << listed.size() << " choices, the parameter has "
                    << param.NDisplayTexts();
      continue;
    }
    for (int k = 0; k < param.NDisplayTexts(); ++k)
      EXPECT_TRUE(EntryNames(listed[k], param.GetDisplayTextAtIdx(k).second))
          << '"' << listed[k] << "\" of \"" << tip << "\" for \"" << param.GetDisplayTextAtIdx(k).second << '"';
  }
}

}  // namespace
}  // namespace varnolt::test
