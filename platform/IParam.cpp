/*
 * Holds one parameter's range, step, flags and display texts, and converts its values between
 * plain, normalised and text forms. The Init functions set everything up and constrain the
 * default. Set and InitCommon store values only through Constrain, so the stored value stays in
 * range, and on the step when stepped.
 */
#include "platform/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace iplug {

const char* ParamSourceName(EParamSource source) {
  switch (source) {
    case kReset: return "Reset";
    case kHost: return "Host";
    case kPresetRecall: return "Preset";
    case kUI: return "UI";
    case kDelegate: return "Editor Delegate";
    case kRecompile: return "Recompile";
    default: return "Unknown";
  }
}

void IParam::InitCommon(const char* name, EType type, double defaultValue, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group) {
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  // A max below min is raised to min, leaving a one-value range; a step of zero or less becomes 1.
  mMax = std::max(maxVal, minVal);
  mStep = step > 0.0 ? step : 1.0;
  mFlags = flags;
  mDisplayTexts.clear();
  // Decimal places of the step: 0.01 shows two, 1 shows none.
  mDisplayPrecision = 0;
  // The step is multiplied by ten until it is whole within 1e-9, at most six times, so a step of
  // one third shows six places.
  for (double s = mStep; mDisplayPrecision < 6 && std::fabs(s - std::round(s)) > 1e-9; s *= 10.0)
    ++mDisplayPrecision;
  mDefault = Constrain(defaultValue);
  mValue = mDefault;
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags,
                      const char* group) {
  // nEnums of 4 gives the range 0..3; zero or fewer gives the single value 0.
  InitCommon(name, kTypeEnum, defaultValue, 0.0, static_cast<double>(nEnums > 0 ? nEnums - 1 : 0), 1.0,
             label, flags | kFlagStepped, group);
}

void IParam::InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group) {
  InitCommon(name, kTypeDouble, defaultValue, minVal, maxVal, step, label, flags, group);
}

void IParam::SetDisplayText(double value, const char* text) {
  // A value that already has a text gets the new text, so each value keeps one entry.
  for (auto& [v, t] : mDisplayTexts) {
    if (v == value) {
      t = text;
      return;
    }
  }
  mDisplayTexts.emplace_back(value, text);
}

double IParam::Constrain(double value) const {
  if (std::isnan(value)) value = mMin;
  // Stepping counts from zero, not from mMin: with step 0.5, 1.3 becomes 1.5, then the clamp
  // applies.
  if (mFlags & kFlagStepped) value = std::round(value / mStep) * mStep;
  if (value < mMin) value = mMin;
  if (value > mMax) value = mMax;
  return value;
}

double IParam::ToNormalized(double plain) const {
  // An empty range maps every value to 0; otherwise min -12, max 12 and plain 0 give 0.5.
  if (mMax <= mMin) return 0.0;
  return (Constrain(plain) - mMin) / (mMax - mMin);
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) normalized = 0.0;
  normalized = std::clamp(normalized, 0.0, 1.0);
  return Constrain(mMin + normalized * (mMax - mMin));
}

const char* IParam::GetDisplayText(double value) const {
  for (const auto& [v, t] : mDisplayTexts)
    if (v == value) return t.c_str();
  return nullptr;
}

std::string IParam::GetDisplay(double value) const {
  if (const char* text = GetDisplayText(value)) return text;
  char buf[64];
  if (mType == kTypeEnum)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%.*f", mDisplayPrecision, value);
  return buf;
}

bool IParam::StringToValue(const std::string& text, double& value) const {
  for (const auto& [v, t] : mDisplayTexts) {
    if (t == text) {
      value = v;
      return true;
    }
  }
  const char* begin = text.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  // strtod takes a leading number and ignores what follows, so "3 dB" parses as 3; infinities and
  // NaN are refused.
  if (end == begin || !std::isfinite(v)) return false;
  value = Constrain(v);
  return true;
}

int IParam::GetNumSteps() const {
  if (!(mFlags & kFlagStepped)) return 0;
  // An enumeration of four values, 0..3 with step 1, has 3 steps.
  return static_cast<int>(std::lround((mMax - mMin) / mStep));
}

}  // namespace iplug
