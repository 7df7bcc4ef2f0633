#pragma once
#include "platform/IPlugAPIBase.h"
#include "platform/IPlugProcessor.h"

namespace iplug {

// The base a plug-in class derives from: both sides of the framework, with host-facing
// latency changes going to the format wrapper's link.
class IPlugFormatBase : public IPlugAPIBase, public IPlugProcessor {
 public:
  IPlugFormatBase(const Config& config, EAPI api) : IPlugAPIBase(config, api), IPlugProcessor(config, api) {}

 protected:
  void InformHostOfLatencyChange(int latency) override {
    if (IHostLink* link = GetHostLink()) link->InformHostOfLatencyChange(latency);
  }
};

class IPlugVST3 : public IPlugFormatBase {
 public:
  IPlugVST3(const InstanceInfo&, const Config& config) : IPlugFormatBase(config, kAPIVST3) {}
};

// IPlugVST2 and IPlugAAX: platform/vst2/IPlugVST2.h and platform/aax/IPlugAAX.h.

}  // namespace iplug
