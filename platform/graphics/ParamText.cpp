/*
 * Converts between plain parameter values and text with std::to_chars and std::from_chars, which
 * do not depend on the C locale.
 */
#include "platform/graphics/ParamText.h"

#include <charconv>
#include <cmath>

#include "platform/IParam.h"

namespace iplug {

std::string ParamValueAsNumber(const IParam& p, double plain) {
  char buf[64];
  std::to_chars_result r;
  // Enum values are rounded to the nearest integer; others are written in fixed notation with the
  // parameter's display precision.
  if (p.Type() == IParam::kTypeEnum)
    r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::llround(plain)));
  else
    r = std::to_chars(buf, buf + sizeof buf, plain, std::chars_format::fixed, p.GetDisplayPrecision());
  return std::string(buf, r.ptr);
}

bool ParseParamText(const IParam& p, const std::string& text, double& plain) {
  size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  std::string t = text.substr(b, e - b + 1);
  // Display texts are matched exactly after trimming, before any comma becomes a point.
  for (int i = 0; i < p.NDisplayTexts(); ++i) {
    if (p.GetDisplayTextAtIdx(i).second == t) {
      plain = p.Constrain(p.GetDisplayTextAtIdx(i).first);
      return true;
    }
  }
  for (char& c : t)
    if (c == ',') c = '.';
  const char* first = t.c_str();
  // from_chars accepts no leading plus sign, so it is stepped over.
  if (*first == '+') ++first;
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(first, t.c_str() + t.size(), v);
  // Refuses text with no number at its start, infinities and NaN.
  if (ec != std::errc() || ptr == first || !std::isfinite(v)) return false;
  // Trailing text after the number is allowed only as the parameter's unit ("-12 dB").
  std::string rest(ptr);
  if (size_t nb = rest.find_first_not_of(" \t"); nb != std::string::npos) {
    rest = rest.substr(nb);
    // Example: with label "dB", "-12 dB" and "-12dB" give -12, but "-12 db" is refused.
    if (p.GetLabel().empty() || rest != p.GetLabel()) return false;
  }
  plain = p.Constrain(v);
  return true;
}

}  // namespace iplug
