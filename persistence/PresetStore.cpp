#include "persistence/PresetStore.h"

#include "core/Varnolt.h"
#include "persistence/StateChunk.h"
#include "platform/os/Cp1252.h"

namespace varnolt {
namespace {

// The state block of a preset from one plain value per parameter; entries nobody set take
// their parameter's default.
void WritePresetBlock(Varnolt& plug, iplug::IPreset& preset, std::vector<double>& values) {
  const int start = BeginStateBlock(preset.mChunk);
  for (int i = 0; i < plug.NParams(); ++i)
    if (values[i] == PARAM_UNINIT) values[i] = plug.GetParam(i)->GetDefault();
  Varnolt::SerializePresetParams2XMLString(plug, values, preset.mChunk, preset.mName.c_str());
  EndStateBlock(preset.mChunk, start);
}

}  // namespace

iplug::IPreset* Varnolt::MakePresetFromNamedParams(const char* name, std::span<const NamedParam> params) {
  iplug::IPreset* preset = nullptr;
  if (mPresetStore.mFactoryInOwnList) {
    mPresetStore.mFactoryPresets.push_back(std::make_unique<iplug::IPreset>());
    preset = mPresetStore.mFactoryPresets.back().get();
  } else {
    preset = FindUninitializedPreset();
  }
  if (preset) FillPresetFromNamedParams(*preset, name, params);
  return preset;
}

void Varnolt::FillPresetFromNamedParams(iplug::IPreset& preset, const char* name, std::span<const NamedParam> params) {
  preset.mInitialized = true;
  preset.SetName(name ? name : "");
  std::vector<double> values(NParams(), PARAM_UNINIT);
  for (const NamedParam& p : params)
    if (p.paramIdx >= 0 && p.paramIdx < NParams()) values[p.paramIdx] = p.value;  // a later pair wins
  WritePresetBlock(*this, preset, values);
}

iplug::IPreset* Varnolt::FindUninitializedPreset() {
  for (int i = 0; i < NPresets(); ++i)
    if (!GetPreset(i)->mInitialized) return GetPreset(i);
  return nullptr;
}

void Varnolt::MakePresetFromFile(iplug::IPreset* preset, const std::string& path, bool filter) {
  if (!preset) return;
  preset->mInitialized = true;
  std::vector<double> values(NParams(), PARAM_UNINIT);
  std::string name;
  LoadPresetXML2ParamArray(*this, path, values, name, filter);  // a file that fails leaves defaults and no name
  preset->SetName(iplug::Cp1252ToUtf8(name));
  WritePresetBlock(*this, *preset, values);
}

void Varnolt::CopyPresetToSlot(const iplug::IPreset& source, int slot) {
  iplug::IPreset* target = GetPreset(slot);
  if (!target || target == &source) return;
  target->mChunk.Clear();
  target->mChunk.PutChunk(source.mChunk);
  target->mInitialized = true;
  target->SetName(source.mName);
}

void Varnolt::RecallListPreset(const iplug::IPreset& preset) {
  // "Reset to default" brings back every parameter; a chosen preset only the mix settings.
  mPresetStore.mFilterStateRestore = &preset != &mPresetStore.mInitPreset;
  CopyPresetToSlot(preset, 0);
  RestorePreset(0);
  DirtyParametersFromUI();
  mPresetStore.mFilterStateRestore = false;
}

}  // namespace varnolt
