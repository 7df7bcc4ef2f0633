#pragma once
// A VST2 host callback that records every request and answers the few a plug-in asks.
#include <memory>
#include <string>
#include <vector>

#include "core/Varnolt.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"

namespace varnolt::test {

struct FakeVst2Host {
  struct Request {
    int opcode;
    int index;
    VstIntPtr value;
    float opt;
  };

  FakeVst2Host();
  ~FakeVst2Host();

  // The callback the plug-in gets; it reports to the host made last.
  static VstIntPtr Callback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);

  std::vector<Request> Of(int opcode) const;
  std::vector<int> Indices(int opcode) const;

  std::string productName = "Fake Host";
  VstIntPtr vendorVersion = 0;
  bool provideTime = false;
  VstTimeInfo time{};
  std::vector<Request> requests;
};

// An instance made the way the VST2 entry makes it, with the fake host's callback; the
// host's close request deletes it.
struct Vst2Plug {
  explicit Vst2Plug(bool open = true);
  ~Vst2Plug();
  VstIntPtr Dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f);
  std::string Text(int opcode, int index = 0);

  Varnolt* plug = nullptr;
  AEffect* effect = nullptr;
};

}  // namespace varnolt::test
