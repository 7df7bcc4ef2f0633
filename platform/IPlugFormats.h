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

class IPlugVST2 : public IPlugFormatBase {
 public:
  IPlugVST2(const InstanceInfo& info, const Config& config)
      : IPlugFormatBase(config, kAPIVST2), mHostCallback(info.hostCallback) {}
  void* GetHostCallback() const { return mHostCallback; }

 private:
  void* mHostCallback;
};

class IPlugAAX : public IPlugFormatBase {
 public:
  IPlugAAX(const InstanceInfo&, const Config& config) : IPlugFormatBase(config, kAPIAAX) {}
};

}  // namespace iplug
