// The one source compiled once per deliverable: its format traits and its instances.
#include <new>

#include "core/FormatTraits.h"
#include "core/Varnolt.h"

namespace varnolt {

#if defined(VARNOLT_FORMAT_VST3)
const FormatTraits kFormat{"1-1 2-2", "VST3", iplug::kAPIVST3, true};
#elif defined(VARNOLT_FORMAT_VST2)
const FormatTraits kFormat{
    "1-1 2-2 4-4 6-6 8-8 10-10 12-12 14-14 16-16 18-18 20-20 22-22 24-24 26-26 28-28 30-30 32-32 64-64", "VST2",
    iplug::kAPIVST2, true};
#elif defined(VARNOLT_FORMAT_AAX)
const FormatTraits kFormat{"1-1 2-2", "AAX", iplug::kAPIAAX, false};
#else
#error "Define one of VARNOLT_FORMAT_VST3, VARNOLT_FORMAT_VST2, VARNOLT_FORMAT_AAX"
#endif

// Serialises construction of the instances of this library (each deliverable has its own).
static iplug::CriticalSection& MakePlugLock() {
  static iplug::CriticalSection gMakePlugLock;  // built on first use, thread-safe
  return gMakePlugLock;
}

Varnolt* MakePlug(const iplug::InstanceInfo&) {
  iplug::ScopedLock lock(MakePlugLock());
  return new (std::nothrow) Varnolt(kFormat);
}

}  // namespace varnolt
