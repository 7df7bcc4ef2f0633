// The VST3 state load: any bytes as the stream setState reads. A refused state changes
// nothing (values, preset name, bypass word); an accepted one reads back as written and
// keeps the bypass word that followed its block.
#include <cstring>
#include <memory>

#include "platform/vst3/IPlugVST3Component.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/host/Vst3HostObjects.h"

namespace {

using namespace varnolt::fuzz;
using Steinberg::kResultOk;

struct Instance {
  Instance() {
    plug = &NewPlug();
    component = new iplug::vst3::IPlugVST3Component(std::unique_ptr<iplug::IPlugFormatBase>(plug));
    Require(component->initialize(static_cast<Steinberg::Vst::IHostApplication*>(&app)) == kResultOk, "initialize");
  }
  Bytes GetState() {
    host::vst3::MemoryStream out;
    Require(component->getState(&out) == kResultOk, "getState");
    return out.Bytes();
  }
  Steinberg::tresult SetState(const Bytes& bytes) {
    host::vst3::MemoryStream in(bytes);
    return component->setState(&in);
  }
  host::vst3::HostApplication app{"Fuzz Host"};
  varnolt::Varnolt* plug = nullptr;
  iplug::vst3::IPlugVST3Component* component = nullptr;
};

// The instance's values before every input: away from the defaults, bypassed.
Bytes Baseline(Instance& inst, int salt, bool bypass) {
  SetOffDefault(*inst.plug, salt);
  Bytes state = inst.GetState();
  state[state.size() - 4] = bypass ? 1 : 0;
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!SeedFolder()) return 0;
  Instance inst;
  WriteSeed("state-a", Baseline(inst, 1, false));
  WriteSeed("state-b-bypassed", Baseline(inst, 2, true));
  Bytes small = SmallBlock(*inst.plug);
  small.insert(small.end(), {1, 0, 0, 0});
  WriteSeed("state-small", small);
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Instance inst;
  static const Bytes baseline = Baseline(inst, 5, true);
  static bool moved = true;  // the instance holds other values than the baseline
  if (moved) {
    Require(inst.SetState(baseline) == kResultOk, "the baseline is refused");
    Require(inst.GetState() == baseline, "the baseline does not read back");
    moved = false;
  }

  const Bytes input(data, data + size);
  const Steinberg::tresult result = inst.SetState(input);
  const Bytes after = inst.GetState();
  if (result != kResultOk) {
    Require(after == baseline, "a refused state changed the instance");
    return 0;
  }
  moved = true;
  // The bypass word follows the block the plug-in read.
  const iplug::IByteChunk chunk = ChunkOf(data, size);
  const int blockEnd = inst.plug->CheckState(chunk, 0);
  int32_t bypass = 0;
  Require(blockEnd > 0 && chunk.Get(&bypass, blockEnd) >= 0, "a state without block and bypass word was accepted");
  int32_t bypassAfter = 0;
  std::memcpy(&bypassAfter, after.data() + after.size() - 4, 4);
  Require(bypassAfter == (bypass != 0 ? 1 : 0), "the bypass word was not taken");
  // What the instance writes now, it reads back unchanged.
  Require(inst.SetState(after) == kResultOk, "the instance's own state is refused");
  Require(inst.GetState() == after, "an accepted state does not read back as written");
  return 0;
}
