// The entry points of Varnolt-vst2: a VST2 host calls one of them per instance it wants.
#include <algorithm>
#include <memory>
#include <new>

#include "core/Varnolt.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"

#define VARNOLT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Host thread: a new instance with at least one program; null when none can be made.
AEffect* CreateEffect(audioMasterCallback hostCallback) {
  iplug::InstanceInfo info;
  info.hostCallback = reinterpret_cast<void*>(hostCallback);
  iplug::IPlugVST2* wrapper = nullptr;
  try {
    std::unique_ptr<iplug::IPlugFormatBase> made(varnolt::MakePlug(info));
    if (!made) return nullptr;
    wrapper = new (std::nothrow) iplug::IPlugVST2(std::move(made), info);
  } catch (...) {
    return nullptr;  // nothing may unwind into the host
  }
  if (!wrapper) return nullptr;
  iplug::IPlugFormatBase* plug = &wrapper->Plug();

  // Slots the constructor left empty take the state after construction.
  for (int n = plug->NPresets(); n > 0; --n) {
    iplug::IPreset* free = nullptr;
    for (int i = 0; i < plug->NPresets() && !free; ++i)
      if (!plug->GetPreset(i)->mInitialized) free = plug->GetPreset(i);
    if (!free) break;
    free->mInitialized = true;
    free->SetName("Empty");
    free->mChunk.Clear();
    plug->SerializeState(free->mChunk);
  }

  AEffect* effect = wrapper->GetAEffect();
  effect->numPrograms = std::max(effect->numPrograms, 1);
  return effect;
}

}  // namespace

VARNOLT_EXPORT AEffect* VSTPluginMain(audioMasterCallback hostCallback) { return CreateEffect(hostCallback); }

// The older name of the entry. `main` cannot be declared as a C++ function of this type,
// so the symbol name is given to the linker directly.
VARNOLT_EXPORT AEffect* VSTPluginMainLegacy(audioMasterCallback hostCallback) __asm__("main");
AEffect* VSTPluginMainLegacy(audioMasterCallback hostCallback) { return VSTPluginMain(hostCallback); }
