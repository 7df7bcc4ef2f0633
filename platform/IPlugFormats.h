#pragma once
#include "platform/IPlugAPIBase.h"
#include "platform/IPlugProcessor.h"

namespace iplug {

// The base a plug-in class derives from: both sides of the framework, with host-facing
// latency changes going to the format wrapper's link. A format wrapper (platform/vst3,
// platform/vst2, platform/aax) owns one such object and speaks to it only through this base.
class IPlugFormatBase : public IPlugAPIBase, public IPlugProcessor {
 public:
  IPlugFormatBase(const Config& config, EAPI api) : IPlugAPIBase(config, api), IPlugProcessor(config, api) {}

 protected:
  void InformHostOfLatencyChange(int latency) override {
    if (IHostLink* link = GetHostLink()) link->InformHostOfLatencyChange(latency);
  }
};

}  // namespace iplug
