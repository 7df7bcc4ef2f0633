#pragma once
#include <string>
#include <vector>

#include "platform/IHostLink.h"

namespace varnolt::test {

// Keeps every host-facing call of a plug-in, in order.
class RecordingHostLink : public iplug::IHostLink {
 public:
  struct Call {
    std::string what;  // "param", "begin", "end", "latency"
    int idx;           // parameter index, or the latency
    double value;      // normalised value of "param"
    bool operator==(const Call&) const = default;
  };

  void InformHostOfParamChange(int idx, double v) override { calls.push_back({"param", idx, v}); }
  void BeginInformHostOfParamChange(int idx) override { calls.push_back({"begin", idx, 0}); }
  void EndInformHostOfParamChange(int idx) override { calls.push_back({"end", idx, 0}); }
  void InformHostOfLatencyChange(int latency) override { calls.push_back({"latency", latency, 0}); }

  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> out;
    for (const auto& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  std::vector<Call> calls;
};

}  // namespace varnolt::test
