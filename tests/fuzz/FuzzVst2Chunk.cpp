// The VST2 chunk set: any bytes as a program chunk and as a bank chunk. A refused chunk
// changes nothing (values, preset slot and name); an accepted one reads back as written.
#include <memory>

#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace varnolt::fuzz;

// Wraps one plug-in instance in the VST2 wrapper, so chunks pass through the dispatcher as a host
// would send them; effOpen is sent once here, before any chunk call.
struct Instance {
  Instance() {
    plug = &NewPlug();
    iplug::InstanceInfo info;  // no host callback: the wrapper asks nothing
    wrapper = new iplug::IPlugVST2(std::unique_ptr<iplug::IPlugFormatBase>(plug), info);
    effect = wrapper->GetAEffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.f);
  }
  Bytes GetChunk(bool program) {
    void* data = nullptr;
    // Index 1 asks for the program chunk and 0 for the bank; the dispatcher returns the size and
    // points data at the bytes, which are copied out at once.
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, program ? 1 : 0, 0, &data, 0.f);
    Require(size > 0 && data, "effGetChunk");
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  VstIntPtr SetChunk(bool program, Bytes bytes) {
    // Empty input goes over as a null pointer with size 0 instead of an empty vector's data
    // pointer.
    return effect->dispatcher(effect, effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                              bytes.empty() ? nullptr : bytes.data(), 0.f);
  }
  varnolt::Varnolt* plug = nullptr;
  iplug::IPlugVST2* wrapper = nullptr;
  AEffect* effect = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!SeedFolder()) return 0;
  Instance inst;
  SetOffDefault(*inst.plug, 1);
  WriteSeed("program-a", inst.GetChunk(true));
  SetOffDefault(*inst.plug, 2);
  const Bytes bank = inst.GetChunk(false);
  WriteSeed("bank-b", bank);
  // The marker, then the block; a bank's one slot: its name, initialised, the block.
  const Bytes block = SmallBlock(*inst.plug);
  // The first 8 bytes of a real bank chunk are reused as the marker, so the small seeds begin as
  // the wrapper's own chunks do.
  Bytes program(bank.begin(), bank.begin() + 8);
  program.insert(program.end(), block.begin(), block.end());
  WriteSeed("program-small", program);
  Bytes smallBank(bank.begin(), bank.begin() + 8);
  const std::string name = "Slot";
  // The bank slot is laid out as an int32 name length (4 for "Slot"), the name bytes, an int32
  // initialised flag of 1, then the state block.
  const int32_t length = static_cast<int32_t>(name.size()), initialised = 1;
  smallBank.insert(smallBank.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
  smallBank.insert(smallBank.end(), name.begin(), name.end());
  smallBank.insert(smallBank.end(), reinterpret_cast<const uint8_t*>(&initialised),
                   reinterpret_cast<const uint8_t*>(&initialised) + 4);
  smallBank.insert(smallBank.end(), block.begin(), block.end());
  WriteSeed("bank-small", smallBank);
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Instance inst;
  // The baseline bank is taken once with salt 5; programBefore is set right after it, so both
  // describe the same state.
  static const Bytes baseline = [] {
    SetOffDefault(*inst.plug, 5);
    return inst.GetChunk(false);
  }();
  static const Bytes programBefore = inst.GetChunk(true);
  static bool moved = false;  // the instance holds other values than the baseline
  const Bytes input(data, data + size);
  for (const bool program : {true, false}) {
    // Each pass starts from the baseline, restored only after an accepted chunk moved the instance
    // and checked by reading the bank back.
    if (moved) {
      Require(inst.SetChunk(false, baseline) == 1, "the baseline is refused");
      Require(inst.GetChunk(false) == baseline, "the baseline does not read back");
      moved = false;
    }
    // Only a return of 1 counts as accepted; any other result must leave both the program and the
    // bank chunk as they were.
    if (inst.SetChunk(program, input) != 1) {
      Require(inst.GetChunk(true) == programBefore, "a refused chunk changed the state");
      Require(inst.GetChunk(false) == baseline, "a refused chunk changed the bank");
      continue;
    }
    moved = true;
    // The accepted chunk is compared with itself after a second set, not with the input: the
    // instance's own chunk must round-trip unchanged.
    const Bytes after = inst.GetChunk(program);
    Require(inst.SetChunk(program, after) == 1, "the instance's own chunk is refused");
    Require(inst.GetChunk(program) == after, "an accepted chunk does not read back as written");
  }
  return 0;
}
