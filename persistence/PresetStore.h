#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "persistence/XMLParamKeys.h"
#include "persistence/XMLPreset.h"
#include "platform/IPlugAPIBase.h"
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
  // The user presets of the last rescan in file-name order, each holding only its name until
  // it is chosen (LoadUserPreset); mUserPresetFiles holds their files.
  std::vector<std::unique_ptr<iplug::IPreset>> mUserPresets;
  std::vector<std::string> mUserPresetFiles;
  iplug::IPreset mInitPreset;                                    // every parameter at its default
  bool mFactoryInOwnList = false;
  // Set only around the recall of a factory or user preset: the state read then restores
  // only the key-table parameters. Read by whichever thread restores state.
  iplug::Relaxed<bool> mFilterStateRestore{false};
  const XMLParamKey* mKeyTable = nullptr;

  // The operations below work on the plug-in's framework base: its parameters and its slots.
  // Constructor thread: a new factory preset (or one into a free slot) from named values;
  // every other parameter at its default. The parameters themselves are not touched.
  iplug::IPreset* MakePresetFromNamedParams(iplug::IPlugAPIBase& plug, const char* name,
                                            std::span<const NamedParam> params);
  static void FillPresetFromNamedParams(const iplug::IPlugAPIBase& plug, iplug::IPreset& preset, const char* name,
                                        std::span<const NamedParam> params);
  // The first framework slot not yet initialised, or null.
  static iplug::IPreset* FindUninitializedPreset(iplug::IPlugAPIBase& plug);
  // GUI thread: fills a preset from a preset file (its stored name, its values, defaults for the
  // rest). False when the file failed a check; the preset then holds what was read before.
  static bool MakePresetFromFile(const iplug::IPlugAPIBase& plug, const IXMLPreset& xml, iplug::IPreset* preset,
                                 const std::string& path, bool filter);
  static void CopyPresetToSlot(iplug::IPlugAPIBase& plug, const iplug::IPreset& source, int slot);
  // GUI thread (preset menu): recalls a stored preset through the framework's slot. Factory and
  // user presets restore only the key-table parameters; mInitPreset restores all of them.
  void RecallListPreset(iplug::IPlugAPIBase& plug, const iplug::IPreset& preset);
  // GUI thread: rebuilds mUserPresets from the preset files of the data folder, reading of
  // each file only the header that names it.
  void RescanUserPresets(iplug::IPlugAPIBase& plug, IXMLPreset& xml, const std::string& dataPath);
  // GUI thread: reads user preset idx from its file as it is now, ready to recall. False when
  // there is no such preset or its file no longer passes the checks; the entry is then unchanged.
  bool LoadUserPreset(const iplug::IPlugAPIBase& plug, const IXMLPreset& xml, int idx);
};

}  // namespace varnolt
