#pragma once
// Every host parameter's facts in one row: id, name, kind, range, step, default, label,
// display texts, group, flags, the mirror it drives and what a change of it sets off.
// InitParams, the mirrors' defaults and the change dispatch all read these rows.
#include <span>

#include "core/ChannelRecord.h"
#include "core/ParamIds.h"
#include "platform/IParam.h"
#include "platform/Relaxed.h"

namespace varnolt {

class Varnolt;

enum class ParamKind { kDouble, kEnum, kSwitch };  // a switch is an Off/On enum

// What a change of the mirror sets off, beside the mirror itself.
enum EParamEffect : unsigned {
  kEffectNone = 0,
  kEffectTimeConstants = 1 << 0,  // the engine takes new times (UpdateTimeConstants)
  kEffectVisibility = 1 << 1,     // the editor shows other controls (UpdateGUIVisibility)
  kEffectTooltips = 1 << 2,       // the editor's tooltips go on or off
  kEffectGUIScale = 1 << 3,       // the editor resizes on its next tick
  kEffectWriteGestures = 1 << 4,  // the output-strength lanes open or close on the host
  kEffectExclusive = 1 << 5,      // one channel at most: turning one on turns the others off
};

struct DisplayText {
  double value;
  const char* text;
};

// One global parameter.
struct GlobalParamRow {
  int id;
  const char* name;
  ParamKind kind;
  double min, max, step;  // enums: min 0, max the last value, step 1
  double defaultValue;
  const char* label;
  const char* group;
  int flags;
  std::span<const DisplayText> texts;
  iplug::Relaxed<int> Varnolt::*intMirror;        // one of the two mirrors is set
  iplug::Relaxed<double> Varnolt::*doubleMirror;
  unsigned effects;
};

// One of the eight parameters every channel has; name is a format taking the channel number.
struct ChannelParamRow {
  EChannelParam which;
  const char* name;
  ParamKind kind;
  double min, max, step;
  double defaultValue;
  const char* label;
  int flags;
  std::span<const DisplayText> texts;
  iplug::Relaxed<int> ChannelRecord::*intMirror;
  iplug::Relaxed<double> ChannelRecord::*doubleMirror;
  unsigned effects;
};

// The rows, in id order; channel rows in the order of EChannelParam.
std::span<const GlobalParamRow> GlobalParamRows();
std::span<const ChannelParamRow> ChannelParamRows();
// The row of a global parameter id, or null (channel parameters and output strengths have none).
const GlobalParamRow* FindGlobalParamRow(int id);

// The output strengths: "OUT:Chnn Strength", one per channel, written by the plug-in itself.
inline constexpr double kOutStrengthMinDb = -144.0;
inline constexpr double kOutStrengthMaxDb = 0.0;

// Constructor thread: initialises the parameter from its row (name formatted with channel).
void InitParamFromRow(iplug::IParam& param, const char* name, ParamKind kind, double min, double max, double step,
                      double defaultValue, const char* label, int flags, const char* group,
                      std::span<const DisplayText> texts);

}  // namespace varnolt
