// Program and bank chunks of the VST2 wrapper. Both begin with an 8-byte version marker;
// a program chunk then holds the plug-in's state, a bank chunk every preset slot.
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/vst2/Vst2Instance.h"

namespace iplug {
namespace {

constexpr char kMarkerTag[4] = {'V', 'n', 'C', 'k'};
// Marker versions above this one carry a bank of presets.
constexpr int32_t kLastSingleStateVersion = 0xFFFF;

void PutMarker(IByteChunk& chunk, int32_t version) {
  chunk.PutBytes(kMarkerTag, 4);
  chunk.Put(&version);
}

// The marker's version, or -1 when the chunk does not begin with a marker.
int32_t MarkerVersion(const IByteChunk& chunk) {
  char tag[4];
  int32_t version = 0;
  if (chunk.GetBytes(tag, 4, 0) < 0 || std::memcmp(tag, kMarkerTag, 4) != 0) return -1;
  return chunk.Get(&version, 4) < 0 ? -1 : version;
}

// A state was read from startPos when the reader moved on and stayed inside the chunk:
// a read that consumed nothing found no state, one that ends past the chunk is cut short.
bool StateRead(const IByteChunk& chunk, int startPos, int endPos) {
  return endPos > startPos && endPos <= chunk.Size();
}

}  // namespace

IByteChunk& Vst2Instance::HostChunkOfThisThread() {
  const std::lock_guard<std::mutex> lock(mHostChunksLock);
  return mHostChunks[std::this_thread::get_id()];  // a node: stays put while others are added
}

// A chunk is written under the presets lock, so that a state or a bank being read on another
// thread never shows halfway: the state read sets its values in one step under the lock, and
// the bank read fills its slots in one.
VstIntPtr Vst2Instance::GetChunk(bool isProgram, void** data) {
  *data = nullptr;
  IByteChunk& chunk = HostChunkOfThisThread();
  chunk.Clear();
  PutMarker(chunk, mPlug.GetPluginVersion(false));
  bool ok = false;
  {
    const auto lock = mPlug.LockPresets();
    ok = isProgram ? mPlug.SerializeState(chunk) : WriteBank(chunk);
  }
  if (!ok) {
    chunk.Clear();
    return 0;
  }
  *data = chunk.GetData();
  return chunk.Size();
}

VstIntPtr Vst2Instance::SetChunk(bool isProgram, const void* data, VstIntPtr size) {
  if (!data || size <= 0 || size > INT_MAX) return 0;
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  const int32_t version = MarkerVersion(chunk);
  const int pos = version >= 0 ? 8 : 0;
  if (!isProgram && version > kLastSingleStateVersion) return ReadBank(chunk, pos) ? 1 : 0;

  if (!StateRead(chunk, pos, mPlug.CheckState(chunk, pos))) return 0;
  if (!StateRead(chunk, pos, mPlug.UnserializeState(chunk, pos))) return 0;
  mPlug.ModifyCurrentPreset();
  mPlug.OnRestoreState();
  return 1;
}

// Per preset slot: name, initialised flag, and for an initialised slot its stored state.
// The caller holds the presets lock.
bool Vst2Instance::WriteBank(IByteChunk& chunk) {
  mPlug.ModifyCurrentPreset();
  for (int i = 0; i < mPlug.NPresets(); ++i) {
    const IPreset* preset = mPlug.GetPreset(i);
    const int32_t initialized = preset->mInitialized ? 1 : 0;
    chunk.PutStr(preset->mName);
    chunk.Put(&initialized);
    if (initialized) chunk.PutChunk(preset->mChunk);
  }
  return true;
}

// Every slot is checked before the first is filled, so a bank with a slot that cannot be read
// changes nothing and fails. The slots are filled under the presets lock; the current one is
// then recalled from a copy, outside it.
bool Vst2Instance::ReadBank(const IByteChunk& chunk, int pos) {
  IByteChunk current;
  {
    const auto lock = mPlug.LockPresets();
    if (!ForEachBankSlot(chunk, pos, false) || !ForEachBankSlot(chunk, pos, true)) return false;
    const IPreset* preset = mPlug.GetPreset(mPlug.GetCurrentPresetIdx());
    if (!preset || !preset->mInitialized) return true;
    current.PutChunk(preset->mChunk);
  }
  mPlug.RestorePreset(mPlug.GetCurrentPresetIdx(), current);
  return true;
}

bool Vst2Instance::ForEachBankSlot(const IByteChunk& chunk, int pos, bool fill) {
  for (int i = 0; i < mPlug.NPresets(); ++i) {
    std::string name;
    int32_t initialized = 0;
    pos = chunk.GetStr(name, pos);
    if (pos >= 0) pos = chunk.Get(&initialized, pos);
    if (pos < 0) return false;
    if (!initialized) continue;
    const int end = mPlug.CheckState(chunk, pos);
    if (!StateRead(chunk, pos, end)) return false;
    if (fill) {
      IPreset* preset = mPlug.GetPreset(i);
      preset->SetName(name);
      preset->mInitialized = true;
      preset->mChunk.Clear();
      preset->mChunk.PutBytes(chunk.GetData() + pos, end - pos);
    }
    pos = end;
  }
  return true;
}

}  // namespace iplug
