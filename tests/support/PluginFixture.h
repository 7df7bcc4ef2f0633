#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "core/Varnolt.h"
#include "tests/support/RecordingHostLink.h"

namespace varnolt::test {

// A freshly made instance with a recording host link, identified as the given host.
inline std::unique_ptr<Varnolt> MakeTestPlug(RecordingHostLink* link = nullptr, const char* hostName = nullptr) {
  std::unique_ptr<Varnolt> plug(MakePlug(iplug::InstanceInfo{}));
  if (link) plug->SetHostLink(link);
  if (hostName) plug->SetHost(hostName, 0);
  return plug;
}

// Sets a parameter the way a host does: value first, then the change dispatch.
inline void HostSets(Varnolt& plug, int idx, double value, iplug::EParamSource source = iplug::kHost) {
  plug.GetParam(idx)->Set(value);
  plug.OnParamChange(idx, source, 0);
}

}  // namespace varnolt::test
