// The plug-in's state and presets: its operations, carried out by persistence/ on the
// framework base, the parameter key table and the preset store.
#include <string>
#include <vector>

#include "core/Varnolt.h"
#include "persistence/StateChunk.h"

namespace varnolt {

// Host threads and preset capture (any thread); allocates, takes the presets lock.
bool Varnolt::SerializeState(iplug::IByteChunk& chunk) const { return WriteStateChunk(chunk); }

// Host threads and preset recall (GUI thread); allocates, takes the presets lock.
int Varnolt::UnserializeState(const iplug::IByteChunk& chunk, int startPos) { return ReadStateChunk(chunk, startPos); }

int Varnolt::CheckState(const iplug::IByteChunk& chunk, int startPos) const {
  return CheckStateBlock(*this, chunk, startPos);
}

bool Varnolt::WriteStateChunk(iplug::IByteChunk& chunk) const {
  // The values the host shows: Mod. and Solo changes it made that are still on their way to
  // the dispatch are saved as they will end, never as two channels on.
  std::vector<double> values(static_cast<size_t>(NParams()));
  std::string name;
  {
    // Under the presets lock: a state applied on another thread is either all in or not yet.
    const auto lock = LockPresets();
    for (int i = 0; i < NParams(); ++i) values[static_cast<size_t>(i)] = GetParam(i)->Value();
    name = GetPresetName(0);
  }
  SettleExclusiveSwitches(values);
  const int start = BeginStateBlock(chunk);
  const bool written = SerializePresetParams2XMLString(*this, values, chunk, name.c_str());
  EndStateBlock(chunk, start);
  return written;
}

int Varnolt::ReadStateChunk(const iplug::IByteChunk& chunk, int startPos) {
  return ReadStateBlock(*this, chunk, startPos, mPresetStore.mFilterStateRestore, gXMLParamKeys);
}

iplug::IPreset* Varnolt::MakePresetFromNamedParams(const char* name, std::span<const NamedParam> params) {
  return mPresetStore.MakePresetFromNamedParams(*this, name, params);
}

void Varnolt::FillPresetFromNamedParams(iplug::IPreset& preset, const char* name, std::span<const NamedParam> params) {
  PresetStore::FillPresetFromNamedParams(*this, preset, name, params);
}

iplug::IPreset* Varnolt::FindUninitializedPreset() { return PresetStore::FindUninitializedPreset(*this); }

void Varnolt::MakePresetFromFile(iplug::IPreset* preset, const std::string& path, bool filter) {
  PresetStore::MakePresetFromFile(*this, *this, preset, path, filter);
}

void Varnolt::CopyPresetToSlot(const iplug::IPreset& source, int slot) {
  PresetStore::CopyPresetToSlot(*this, source, slot);
}

void Varnolt::RecallListPreset(const iplug::IPreset& preset) { mPresetStore.RecallListPreset(*this, preset); }

void Varnolt::RescanUserPresets() { mPresetStore.RescanUserPresets(*this, *this, mDataPath); }

void Varnolt::RecallUserPreset(int idx) {
  if (mPresetStore.LoadUserPreset(*this, *this, idx)) {
    RecallListPreset(*mPresetStore.mUserPresets[static_cast<size_t>(idx)]);
  } else if (idx >= 0 && idx < static_cast<int>(mPresetStore.mUserPresetFiles.size())) {
    TellPresetNotLoaded(mPresetStore.mUserPresetFiles[static_cast<size_t>(idx)]);
  }
}

}  // namespace varnolt
