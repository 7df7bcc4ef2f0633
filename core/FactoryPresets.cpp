#include <vector>

#include "core/Varnolt.h"

namespace varnolt {
namespace {

// The mixing presets name the global mix settings and the first 16 channels; the other
// channels and the set-up parameters keep their defaults.
std::vector<NamedParam> MixingPreset(int mixMode, double balanceStrength) {
  std::vector<NamedParam> p = {
      {kPreFilterActive, 1},   {kPreDelay_mode, kPreDelayOff}, {kNoiseGate_db, -48.0},
      {kMixMode, double(mixMode)}, {kModeratorAtt_db, -12.0}, {kAttack_pct, 0.3},
      {kHold_pct, 0.0},        {kRelease_pct, 0.3},           {kBalanceStrength, balanceStrength},
      {kMainVolume_db, 0.0},
  };
  for (int n = 0; n < 16; ++n)
    for (int k = kChModMode; k <= kChWeight; ++k) p.push_back({ChannelParam(n, EChannelParam(k)), 0.0});
  return p;
}

}  // namespace

// Constructor thread, from InitParams once every parameter exists.
void Varnolt::MakeFactoryPresets() {
  FillPresetFromNamedParams(mPresetStore.mInitPreset, "Init", {});
  MakePresetFromNamedParams("Init", {});
  // "Init" is the current preset until a preset file named "default" is loaded.
  if (mPresetStore.mFactoryInOwnList) CopyPresetToSlot(mPresetStore.mInitPreset, 0);
  MakePresetFromNamedParams("Normal Mixing", MixingPreset(kMixModeOff, 0.0));
  MakePresetFromNamedParams("Auto Mixing", MixingPreset(kMixModeAuto, 0.5));
  MakePresetFromNamedParams("Auto Balanced Mixing", MixingPreset(kMixModeAutoBal, 0.0));
  MakePresetFromNamedParams("Prio Mixing", MixingPreset(kMixModePrio, 0.0));
}

}  // namespace varnolt
