/*
 * Builds the I/O table and latency from the config and reports the widest channel count.
 */
#include "platform/IPlugProcessor.h"

#include <algorithm>

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config, EAPI)
    : mIOConfigs(ParseChannelIOStr(config.channelIOStr)), mLatency(config.latency) {}

void IPlugProcessor::SetLatency(int latency) {
  mLatency = latency;
  InformHostOfLatencyChange(latency);
}

int IPlugProcessor::MaxNChannels(bool input) const {
  int n = 0;
  // Widest single configuration, not a sum across them; 0 when none parsed.
  for (const auto& c : mIOConfigs) n = std::max(n, input ? c.NIn() : c.NOut());
  return n;
}

}  // namespace iplug
