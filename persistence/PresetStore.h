#pragma once
#include <memory>
#include <vector>

#include "persistence/XMLParamKeys.h"
#include "platform/IPreset.h"
#include "platform/Relaxed.h"

namespace varnolt {

// Marks an entry of a preset's value array that no named parameter has set.
constexpr double PARAM_UNINIT = 9.999e-8;

// One parameter of a preset made from named values.
struct NamedParam {
  int paramIdx;
  double value;
};

// The presets the user can choose: each holds a complete state block, recalled by copying
// it into the framework's single preset slot and restoring that slot.
struct PresetStore {
  std::vector<std::unique_ptr<iplug::IPreset>> mFactoryPresets;  // menu order
  std::vector<std::unique_ptr<iplug::IPreset>> mUserPresets;     // file-name order of the last rescan
  iplug::IPreset mInitPreset;                                    // every parameter at its default
  bool mFactoryInOwnList = false;
  // Set only around the recall of a factory or user preset: the state read then restores
  // only the key-table parameters. Read by whichever thread restores state.
  iplug::Relaxed<bool> mFilterStateRestore{false};
  const XMLParamKey* mKeyTable = nullptr;
};

}  // namespace varnolt
