/*
 * Stands in for a VST2 host in tests. Constructing a FakeVst2Host stores it in a file-level
 * pointer that the static Callback reads, so plug-ins report to the host made last, and destroying
 * that host detaches it. Callback records each request before answering it. Of and Indices filter
 * that record by opcode. Vst2Plug builds a wrapper the way the VST2 entry does, sending open when
 * constructed and close when destroyed.
 */
#include "tests/vst2/FakeVst2Host.h"

#include <cstring>

namespace varnolt::test {
namespace {

FakeVst2Host* gHost = nullptr;

}  // namespace

FakeVst2Host::FakeVst2Host() { gHost = this; }
FakeVst2Host::~FakeVst2Host() {
  if (gHost == this) gHost = nullptr;
}

VstIntPtr FakeVst2Host::Callback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  // With no host alive, a request is not recorded and every answer is 0.
  if (!gHost) return 0;
  gHost->requests.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterVersion: return kVstVersion;
    case audioMasterGetProductString:
      std::strncpy(static_cast<char*>(ptr), gHost->productName.c_str(), kVstMaxProductStrLen - 1);
      return 1;
    case audioMasterGetVendorVersion: return gHost->vendorVersion;
    // The pointer refers to the host's own field, so it stays valid only while that host lives.
    case audioMasterGetTime: return gHost->provideTime ? reinterpret_cast<VstIntPtr>(&gHost->time) : 0;
    default: return 0;
  }
}

std::vector<FakeVst2Host::Request> FakeVst2Host::Of(int opcode) const {
  std::vector<Request> out;
  for (const Request& r : requests)
    if (r.opcode == opcode) out.push_back(r);
  return out;
}

std::vector<int> FakeVst2Host::Indices(int opcode) const {
  std::vector<int> out;
  for (const Request& r : Of(opcode)) out.push_back(r.index);
  return out;
}

Vst2Plug::Vst2Plug(bool open) {
  iplug::InstanceInfo info;
  info.hostCallback = reinterpret_cast<void*>(&FakeVst2Host::Callback);
  auto* wrapper = new iplug::IPlugVST2(std::unique_ptr<iplug::IPlugFormatBase>(MakePlug(info)), info);
  // plug and effect point into the wrapper, so they are usable only until the destructor sends
  // effClose.
  plug = static_cast<Varnolt*>(&wrapper->Plug());
  effect = wrapper->GetAEffect();
  if (open) Dispatch(effOpen);
}

Vst2Plug::~Vst2Plug() { Dispatch(effClose); }

VstIntPtr Vst2Plug::Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string Vst2Plug::Text(int opcode, int index) {
  // Zero-filled, so the text ends even if the dispatcher writes nothing.
  char buf[256] = {};
  Dispatch(opcode, index, 0, buf);
  return buf;
}

}  // namespace varnolt::test
