#pragma once

namespace iplug {

// What a format wrapper does for the plug-in towards its host. The plug-in base forwards
// its host-facing calls here; with no link installed they only change the plug-in itself.
class IHostLink {
 public:
  virtual ~IHostLink() = default;
  // Any thread the plug-in calls from, the audio thread included: implementations must not
  // allocate, wait on a lock or call back into the plug-in; what needs the GUI thread is
  // handed to the wrapper's next idle tick.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfLatencyChange(int latency) = 0;
};

}  // namespace iplug
