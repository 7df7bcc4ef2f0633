#pragma once
// Everything that differs between the three deliverables. The shared code is compiled once
// and gets the traits of its deliverable at construction; core/Flavour.cpp, the one source
// compiled per flavour, defines them.
#include "platform/IPlugConfig.h"

namespace varnolt {

struct FormatTraits {
  const char* channelIO;   // announced channel configurations
  const char* dataFolder;  // per-format subfolder of the data folder
  iplug::EAPI api;
  bool writeGestures;      // Write Automation opens host write gestures on the output strengths
};

// The traits of the deliverable this library is linked into.
extern const FormatTraits kFormat;

}  // namespace varnolt
