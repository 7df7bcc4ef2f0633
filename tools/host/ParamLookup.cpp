/*
 * Turns a parameter name and value from the command line into a plug-in instance's parameter id
 * and normalised value, with messages that say what to type instead. FindParam matches by numeric
 * id, by title regardless of case, or by a title cut at 23 characters. ResolveSetting then reads
 * the value as #normalised or through the plug-in's own text conversion. It refuses hexadecimal
 * and numbers read only in part, and records a warning when the plug-in clamped the value.
 * Suggestions and StepTexts build hints from the instance's titles and step texts.
 */
#include "tools/host/ParamLookup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/host/Numbers.h"

namespace host {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Levenshtein distance kept in one row, where diag holds the previous row's upper-left value;
// "gian" to "gain" costs 2.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// Unlike ParseReal, this accepts surrounding spaces, since strtod skips leading ones and the loop
// skips trailing ones, so a plug-in text such as "0.5 " counts as a number.
bool ParseNumber(const std::string& text, double& v) {
  if (Hexadecimal(text)) return false;
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return !text.empty() && end && *end == 0 && std::isfinite(v);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Titles that a mistyped name most likely meant: the nearest by edit distance, and titles that contain it.
std::string Suggestions(PluginInstance& inst, const std::string& name) {
  const std::string want = Lower(name);
  std::vector<std::pair<size_t, std::string>> scored;
  for (int i = 0; i < inst.NumParams(); ++i) {
    ParamInfo pi;
    if (!inst.GetParamInfo(i, pi)) continue;
    const std::string t = Lower(pi.title);
    size_t d = EditDistance(want, t);
    // A title that contains the name scores at most 1, so "freq" still suggests "Low Freq".
    if (!want.empty() && t.find(want) != std::string::npos) d = std::min<size_t>(d, 1);
    scored.emplace_back(d, pi.title);
  }
  // The stable sort keeps the plug-in's order among equal scores.
  std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // For a 9-letter name the limit is 3, and at most three titles within it are suggested.
  const size_t limit = std::max<size_t>(2, want.size() / 3);
  std::string out;
  for (size_t k = 0; k < scored.size() && k < 3 && scored[k].first <= limit; ++k)
    out += (out.empty() ? "" : ", ") + Quoted(scored[k].second);
  return out;
}

std::string StepTexts(PluginInstance& inst, const ParamInfo& p) {
  double first = 0, last = 0, v = 0;
  // The texts count as numbers only if every step from 0 to stepCount parses; the ends 0 and 1 are
  // checked first.
  bool numbers = ParseNumber(inst.ParamToText(p.id, 0.0), first) && ParseNumber(inst.ParamToText(p.id, 1.0), last);
  for (int s = 1; numbers && s < p.stepCount; ++s)
    numbers = ParseNumber(inst.ParamToText(p.id, static_cast<double>(s) / p.stepCount), v);
  // More than 4 numeric steps show as a range; otherwise every text is listed, so stepCount 2
  // gives the texts at 0, 0.5 and 1.
  if (numbers && p.stepCount > 4) return Number(first) + " .. " + Number(last);
  std::string texts;
  for (int s = 0; s <= p.stepCount; ++s)
    texts += (s ? ", " : "") + Quoted(inst.ParamToText(p.id, static_cast<double>(s) / p.stepCount));
  return texts;
}

}  // namespace

int64_t FindParam(PluginInstance& inst, const std::string& name) {
  // At most nine digits keep stoul in range, and a numeric name is only ever matched as an id,
  // never as a title.
  const bool numeric = !name.empty() && name.size() < 10 && std::all_of(name.begin(), name.end(), ::isdigit);
  // A VST2 plug-in hands its host at most 23 characters of a name: a title of that length
  // stands for every name it begins.
  constexpr size_t kCutTitleLen = 23;
  int64_t cut = -1;
  for (int i = 0; i < inst.NumParams(); ++i) {
    ParamInfo pi;
    if (!inst.GetParamInfo(i, pi)) continue;
    if (numeric) {
      if (pi.id == std::stoul(name)) return pi.id;
      continue;
    }
    const std::string title = Lower(pi.title), want = Lower(name);
    if (title == want) return pi.id;
    // Only the first cut title is kept, and an exact match later in the list still wins over it.
    if (cut < 0 && title.size() == kCutTitleLen && want.size() > title.size() && want.compare(0, title.size(), title) == 0)
      cut = pi.id;
  }
  // -1 when nothing matched.
  return cut;
}

bool ResolveSetting(PluginInstance& inst, const std::string& name, const std::string& value, ResolvedSetting& out,
                    std::string& error) {
  const int64_t id = FindParam(inst, name);
  if (id < 0) {
    const std::string near = Suggestions(inst, name);
    error = "no parameter named " + Quoted(name) + (near.empty() ? "" : "; did you mean " + near + "?") +
            " (`varnolt-host params PLUGIN` lists them all)";
    return false;
  }
  ParamInfo p;
  // The loop stops with p holding the info of the id that FindParam returned.
  for (int i = 0; i < inst.NumParams(); ++i)
    if (inst.GetParamInfo(i, p) && p.id == static_cast<uint32_t>(id)) break;
  out = ResolvedSetting{};
  out.id = static_cast<uint32_t>(id);
  // Only 1 to 64 steps count as stepped: hints list texts for those and a range otherwise.
  const bool stepped = p.stepCount > 0 && p.stepCount <= 64;

  if (!value.empty() && value[0] == '#') {
    double v = 0;
    // "#0.5" sets the normalised value directly, without the plug-in's text conversion.
    if (!ParseNumber(value.substr(1), v) || v < 0.0 || v > 1.0) {
      error = Quoted(value) + " for " + Quoted(p.title) + ": a normalised value is a number from #0 to #1";
      return false;
    }
    out.normalized = v;
    return true;
  }
  // The plug-in would read it as a hexadecimal number: refused as any number not written whole.
  if (Hexadecimal(value)) {
    error = Quoted(value) + " for " + Quoted(p.title) + ": not a number as the tool reads them (write it in decimals)";
    return false;
  }
  if (!inst.TextToParam(out.id, value, out.normalized) || !std::isfinite(out.normalized)) {
    // min and max order the bounds because a parameter's plain value may fall as its normalised
    // value rises.
    const double lo = inst.NormalizedToPlain(out.id, 0.0), hi = inst.NormalizedToPlain(out.id, 1.0);
    error = Quoted(value) + " is not a value of " + Quoted(p.title) + "; " +
            (stepped ? "accepted: " + StepTexts(inst, p)
                     : "give a number from " + Number(std::min(lo, hi)) + " to " + Number(std::max(lo, hi)) +
                           (p.units.empty() ? "" : " " + p.units) + ", or #0..#1 normalised");
    return false;
  }
  // The clamp keeps the result within 0..1 even when the plug-in's conversion gives a value
  // outside it.
  out.normalized = std::clamp(out.normalized, 0.0, 1.0);
  out.shown = inst.ParamToText(out.id, out.normalized) + (p.units.empty() ? "" : " " + p.units);

  // A number the plug-in read only in part ("1,5" as 1): refused, unless the rest is the units or
  // the whole text is one of the parameter's own texts.
  double prefix = 0;
  char* end = nullptr;
  // For "1,5", strtod stops at the comma, so rest is ",5" and the hint proposes 1.5.
  prefix = std::strtod(value.c_str(), &end);
  std::string rest = end ? std::string(end) : "";
  rest.erase(0, rest.find_first_not_of(" \t"));
  bool ownText = false;
  for (int s = 0; stepped && s <= p.stepCount && !ownText; ++s)
    ownText = Lower(inst.ParamToText(out.id, static_cast<double>(s) / p.stepCount)) == Lower(value);
  // When end is at the start, no number was read, and the plug-in accepted the text as its own; "3
  // dB" with units dB passes because its rest matches.
  if (end != value.c_str() && !rest.empty() && !ownText && Lower(rest) != Lower(p.units)) {
    std::string hint;
    if (rest.size() > 1 && rest[0] == ',' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
      std::string fixed = value;
      fixed[fixed.find(',')] = '.';
      hint = "; write a decimal point: " + p.title + "=" + fixed;
    }
    error = Quoted(value) + " for " + Quoted(p.title) + ": only " +
            Quoted(value.substr(0, static_cast<size_t>(end - value.c_str()))) + " reads as a number (it would be " +
            Number(prefix) + (p.units.empty() ? "" : " " + p.units) + ")" + hint;
    return false;
  }

  // A number the plug-in clamped: its reading shows another number than the one asked for.
  double asked = 0, got = 0;
  if (ParseNumber(value, asked)) {
    const std::string shown = inst.ParamToText(out.id, out.normalized);
    double lo = inst.NormalizedToPlain(out.id, 0.0), hi = inst.NormalizedToPlain(out.id, 1.0);
    if (lo > hi) std::swap(lo, hi);
    // Counts as clamped when a stepped reading lies more than 0.5 from the asked number, or a
    // continuous number lies past the range by more than a billionth of the bound.
    const bool outside = stepped ? ParseNumber(shown, got) && std::fabs(got - asked) > 0.5
                                 : asked < lo - 1e-9 * std::fabs(lo) || asked > hi + 1e-9 * std::fabs(hi);
    // A warning does not refuse the value: with range 0 .. 10, asking 12 sets the clamped value
    // and reports it.
    if (outside)
      out.warning = p.title + "=" + value + " is outside the parameter's range" +
                    (stepped ? " (" + StepTexts(inst, p) + ")" : " (" + Number(lo) + " .. " + Number(hi) + ")") +
                    ": set to " + shown + (p.units.empty() ? "" : " " + p.units);
  }
  return true;
}

}  // namespace host
