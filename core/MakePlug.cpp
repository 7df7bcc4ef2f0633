#include <mutex>
#include <new>

#include "core/Varnolt.h"

namespace varnolt {

// Serialises construction of the instances of this library (each deliverable has its own).
static iplug::CriticalSection& MakePlugLock() {
  static iplug::CriticalSection gMakePlugLock;  // built on first use, thread-safe
  return gMakePlugLock;
}

Varnolt* MakePlug(const iplug::InstanceInfo& info) {
  iplug::ScopedLock lock(MakePlugLock());
  return new (std::nothrow) Varnolt(info);
}

}  // namespace varnolt
