#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/Relaxed.h"

namespace iplug {

// Where a parameter change comes from, as OnParamChange receives it.
enum EParamSource : int {
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kDelegate = 4,
  kRecompile = 5,
  kUnknown = 6,
};

const char* ParamSourceName(EParamSource source);

// One parameter: an enumeration (0 .. n-1, stepped, a text per value) or a real value
// with a linear range and step. Values are plain (not normalised) unless a name says so.
class IParam {
 public:
  enum EType { kTypeNone, kTypeEnum, kTypeDouble };
  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1,
    kFlagStepped = 2,
    kFlagMeta = 16,
  };

  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                const char* group = "");
  void InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "");

  // A text shown instead of the number for exactly this value.
  void SetDisplayText(double value, const char* text);

  // Rounds to the step when stepped, then clamps to the range. Any thread.
  void Set(double value) { mValue = Constrain(value); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }
  double Value() const { return mValue; }
  int Int() const { return static_cast<int>(Value()); }
  double GetNormalized() const { return ToNormalized(Value()); }

  double Constrain(double value) const;
  double ToNormalized(double plain) const;
  double FromNormalized(double normalized) const;

  // The text a host or control shows for a value: its display text, else the number.
  std::string GetDisplay(double value) const;
  std::string GetDisplay() const { return GetDisplay(Value()); }
  // Parses a display text or number back to a plain value; false when it means nothing.
  bool StringToValue(const std::string& text, double& value) const;

  EType Type() const { return mType; }
  const std::string& GetName() const { return mName; }
  const std::string& GetLabel() const { return mLabel; }
  const std::string& GetGroup() const { return mGroup; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetDefault() const { return mDefault; }
  double GetStep() const { return mStep; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  bool GetMeta() const { return mFlags & kFlagMeta; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayText(double value) const;  // null when the value has none
  const std::pair<double, std::string>& GetDisplayTextAtIdx(int idx) const { return mDisplayTexts[idx]; }
  // Number of steps a host shows (0 for a continuous parameter).
  int GetNumSteps() const;

 private:
  void InitCommon(const char* name, EType type, double defaultValue, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group);

  EType mType = kTypeNone;
  std::string mName, mLabel, mGroup;
  double mMin = 0.0, mMax = 1.0, mDefault = 0.0, mStep = 1.0;
  int mFlags = 0;
  int mDisplayPrecision = 0;
  Relaxed<double> mValue{0.0};
  std::vector<std::pair<double, std::string>> mDisplayTexts;
};

}  // namespace iplug
