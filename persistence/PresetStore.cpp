/*
 * Builds and recalls presets. Each construction path fills a vector with PARAM_UNINIT and sets the
 * values it knows. WritePresetBlock then replaces the remaining markers with defaults and
 * serialises the values into the preset's chunk between BeginStateBlock and EndStateBlock.
 * RecallListPreset copies a stored preset into framework slot 0 and restores the plug-in from it,
 * with mFilterStateRestore set for the duration.
 */
#include "persistence/PresetStore.h"

#include "persistence/StateChunk.h"
#include "persistence/XMLParameters.h"
#include "platform/os/Cp1252.h"

namespace varnolt {
namespace {

void WritePresetBlock(const iplug::IPlugAPIBase& plug, iplug::IPreset& preset, std::vector<double>& values) {
  // values must hold one entry per parameter, and every marker still left becomes that parameter's
  // default before serialising.
  const int start = BeginStateBlock(preset.mChunk);
  for (int i = 0; i < plug.NParams(); ++i)
    if (values[i] == PARAM_UNINIT) values[i] = plug.GetParam(i)->GetDefault();
  IXMLParameters::SerializePresetParams2XMLString(plug, values, preset.mChunk, preset.mName.c_str());
  EndStateBlock(preset.mChunk, start);
}

}  // namespace

iplug::IPreset* PresetStore::MakePresetFromNamedParams(iplug::IPlugAPIBase& plug, const char* name,
                                                       std::span<const NamedParam> params) {
  iplug::IPreset* preset = nullptr;
  // With its own list, each call appends a new owned preset. Otherwise it takes the first
  // framework slot still uninitialised, or returns null when none is free.
  if (mFactoryInOwnList) {
    mFactoryPresets.push_back(std::make_unique<iplug::IPreset>());
    preset = mFactoryPresets.back().get();
  } else {
    preset = FindUninitializedPreset(plug);
  }
  if (preset) FillPresetFromNamedParams(plug, *preset, name, params);
  return preset;
}

void PresetStore::FillPresetFromNamedParams(const iplug::IPlugAPIBase& plug, iplug::IPreset& preset,
                                            const char* name, std::span<const NamedParam> params) {
  preset.mInitialized = true;
  preset.SetName(name ? name : "");
  std::vector<double> values(plug.NParams(), PARAM_UNINIT);
  for (const NamedParam& p : params)
    if (p.paramIdx >= 0 && p.paramIdx < plug.NParams()) values[p.paramIdx] = p.value;  // a later pair wins
  WritePresetBlock(plug, preset, values);
}

iplug::IPreset* PresetStore::FindUninitializedPreset(iplug::IPlugAPIBase& plug) {
  for (int i = 0; i < plug.NPresets(); ++i)
    if (!plug.GetPreset(i)->mInitialized) return plug.GetPreset(i);
  return nullptr;
}

bool PresetStore::MakePresetFromFile(const iplug::IPlugAPIBase& plug, const IXMLPreset& xml, iplug::IPreset* preset,
                                     const std::string& path, bool filter) {
  if (!preset) return false;
  // The preset is marked initialised even when the file fails, so FindUninitializedPreset passes
  // it over afterwards.
  preset->mInitialized = true;
  std::vector<double> values(plug.NParams(), PARAM_UNINIT);
  std::string name;
  const bool read = xml.LoadPresetXML2ParamArray(plug, path, values, name, filter);  // a failure leaves defaults
  // The stored name is Windows-1252 and is converted to UTF-8 for the preset.
  preset->SetName(iplug::Cp1252ToUtf8(name));
  WritePresetBlock(plug, *preset, values);
  return read;
}

bool PresetStore::LoadUserPreset(const iplug::IPlugAPIBase& plug, const IXMLPreset& xml, int idx) {
  if (idx < 0 || idx >= static_cast<int>(mUserPresets.size()) || idx >= static_cast<int>(mUserPresetFiles.size()))
    return false;
  auto preset = std::make_unique<iplug::IPreset>();
  // The file is read into a fresh preset, so a failure leaves entry idx as it was.
  if (!MakePresetFromFile(plug, xml, preset.get(), mUserPresetFiles[static_cast<size_t>(idx)], mFilterStateRestore))
    return false;
  mUserPresets[static_cast<size_t>(idx)] = std::move(preset);
  return true;
}

void PresetStore::CopyPresetToSlot(iplug::IPlugAPIBase& plug, const iplug::IPreset& source, int slot) {
  const auto lock = plug.LockPresets();
  iplug::IPreset* target = plug.GetPreset(slot);
  // If the slot does not exist, or the source is the slot itself, nothing is copied.
  if (!target || target == &source) return;
  target->mChunk.Clear();
  target->mChunk.PutChunk(source.mChunk);
  target->mInitialized = true;
  target->SetName(source.mName);
}

void PresetStore::RecallListPreset(iplug::IPlugAPIBase& plug, const iplug::IPreset& preset) {
  // Every preset other than mInitPreset restores with the filter on.
  mFilterStateRestore = &preset != &mInitPreset;
  // Recalled from a copy of what went into the slot: a host's bank chunk taken meanwhile
  // captures the live values into the slot first.
  iplug::IByteChunk state;
  {
    const auto lock = plug.LockPresets();
    state.PutChunk(preset.mChunk);
    CopyPresetToSlot(plug, preset, 0);
  }
  plug.RestorePreset(0, state);
  plug.DirtyParametersFromUI();
  // Cleared again so that later state reads restore all parameters.
  mFilterStateRestore = false;
}

}  // namespace varnolt
