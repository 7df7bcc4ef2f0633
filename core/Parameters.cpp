/*
 * Creates every host parameter from the table rows and the output-strength formula, then the
 * factory presets, then one extra parameter held outside the host list. FixedGUIScaleFactor turns
 * that extra parameter's choice into a GUI Scale value.
 */
#include <cstdio>

#include "core/ParameterTable.h"
#include "core/Varnolt.h"

namespace varnolt {

using iplug::IParam;

// Constructor only. Every parameter comes from its row of the parameter table.
void Varnolt::InitParams() {
  for (const GlobalParamRow& r : GlobalParamRows())
    InitParamFromRow(*GetParam(r.id), r.name, r.kind, r.min, r.max, r.step, r.defaultValue, r.label, r.flags,
                     r.group, r.texts);

  for (int n = 0; n < kNumChannels; ++n) {
    char group[32], name[64];
    std::snprintf(group, sizeof group, "Channel %d", n + 1);
    for (const ChannelParamRow& r : ChannelParamRows()) {
      // Channel index 0 gives "Mute Ch1" for id 19, in group "Channel 1".
      std::snprintf(name, sizeof name, r.name, n + 1);
      InitParamFromRow(*GetParam(ChannelParam(n, r.which)), name, r.kind, r.min, r.max, r.step, r.defaultValue,
                       r.label, r.flags, group, r.texts);
    }
  }

  // Cleared first so the list holds only the ids this loop pushes, one per channel.
  mOutStrengthParamIdx.clear();
  for (int j = kOutStrength_db0; j < kOutStrength_db0 + kNumChannels; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "OUT:Ch%02d Strength", j - kOutStrength_db0 + 1);
    // The default equals the minimum, -144 dB.
    GetParam(j)->InitDouble(name, kOutStrengthMinDb, kOutStrengthMinDb, kOutStrengthMaxDb, 0.1, "dB", 0, "Automation");
    mOutStrengthParamIdx.push_back(j);
  }

  MakeFactoryPresets();

  mExtraParamBase = kCmdFixedGUIScale;
  auto fixed = std::make_unique<IParam>();
  // Eleven choices with default 2, which shows as "100%".
  fixed->InitEnum("Fixed GUI Scale", 2, 11);
  static const char* const kScaleTexts[] = {"50%",  "75%",  "100%", "125%", "150%", "175%",
                                            "200%", "225%", "250%", "275%", "300%"};
  for (int c = 0; c < 11; ++c) fixed->SetDisplayText(c, kScaleTexts[c]);
  mExtraParams.push_back(std::move(fixed));
}

double Varnolt::FixedGUIScaleFactor(unsigned choice) const {
  const IParam* scale = GetParam(kGUIScale);
  if (choice == 0) return scale->GetMin();
  // Choices 1 to 9 step by 25%: choice 1 gives 0.75, 2 gives 1.0 and 9 gives 2.75. Choices 0 and
  // 10 take GUI Scale's own min and max (0.5 and 3.0), and anything above 10 takes its default of
  // 1.0.
  if (choice <= 9) return 0.75 + 0.25 * (choice - 1);
  if (choice == 10) return scale->GetMax();
  return scale->GetDefault();
}

}  // namespace varnolt
