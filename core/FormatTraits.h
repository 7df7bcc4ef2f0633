#pragma once
// Everything that differs between the three builds, chosen by one definition.
#include "platform/IPlugFormats.h"
#include "platform/aax/IPlugAAX.h"
#include "platform/vst2/IPlugVST2.h"

namespace varnolt {

struct FormatTraits {
  const char* channelIO;   // announced channel configurations
  const char* dataFolder;  // per-format subfolder of the data folder
  iplug::EAPI api;
  bool writeGestures;      // Write Automation opens host write gestures on the output strengths
};

#if defined(VARNOLT_FORMAT_VST3)
inline constexpr FormatTraits kFormat{"1-1 2-2", "VST3", iplug::kAPIVST3, true};
using PluginFormatBase = iplug::IPlugVST3;
#elif defined(VARNOLT_FORMAT_VST2)
inline constexpr FormatTraits kFormat{
    "1-1 2-2 4-4 6-6 8-8 10-10 12-12 14-14 16-16 18-18 20-20 22-22 24-24 26-26 28-28 30-30 32-32 64-64", "VST2",
    iplug::kAPIVST2, true};
using PluginFormatBase = iplug::IPlugVST2;
#elif defined(VARNOLT_FORMAT_AAX)
inline constexpr FormatTraits kFormat{"1-1 2-2", "AAX", iplug::kAPIAAX, false};
using PluginFormatBase = iplug::IPlugAAX;
#else
#error "Define one of VARNOLT_FORMAT_VST3, VARNOLT_FORMAT_VST2, VARNOLT_FORMAT_AAX"
#endif

}  // namespace varnolt
