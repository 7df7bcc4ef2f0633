#pragma once
// The edge where host samples enter the engine.
#include "engine/dsp/SampleGuards.h"

namespace varnolt {

// +120 dBFS: far above any real signal, low enough that 32 channels at the highest
// pre-gain, weight, pan and main volume (and a strength exponent of 10 on their
// levels) stay finite.
inline constexpr double kMaxInputMagnitude = 1e6;

// A host sample as the engine reads it: non-finite reads as 0, a huge one is clipped.
inline double EngineInput(double x) {
  x = FiniteOrZero(x);
  return x > kMaxInputMagnitude ? kMaxInputMagnitude : (x < -kMaxInputMagnitude ? -kMaxInputMagnitude : x);
}

}  // namespace varnolt
