#pragma once
// NAME=VALUE settings resolved against a plug-in's parameters, with messages a user can act on:
// the closest titles for a mistyped name, the accepted texts of a switch, a warning when a
// number lies outside a parameter's range and is clamped.
#include <cstdint>
#include <string>

#include "tools/host/PluginBackend.h"

namespace host {

// Finds a parameter by id or (case-insensitive) title; -1 when none.
int64_t FindParam(PluginInstance& inst, const std::string& name);

struct ResolvedSetting {
  uint32_t id = 0;
  double normalized = 0.0;  // exactly the plug-in's reading of the value, never rounded
  std::string warning;      // set when the value was clamped into the parameter's range
  std::string shown;        // the value as the plug-in shows it, with its units
};

// VALUE: a display text or number as the plug-in reads it, or "#0.25" (normalised, as it stands).
bool ResolveSetting(PluginInstance& inst, const std::string& name, const std::string& value, ResolvedSetting& out,
                    std::string& error);

}  // namespace host
