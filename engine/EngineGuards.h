#pragma once
// The edge where host samples enter the engine.
#include "engine/dsp/SampleGuards.h"

namespace varnolt {

// +120 dBFS: far above any real signal, low enough that 32 channels at the highest
// pre-gain, weight, pan and main volume (and a strength exponent of 10 on their
// levels) stay finite.
inline constexpr double kMaxInputMagnitude = 1e6;

// A host sample as the engine reads it (T is double or a lane vector): non-finite reads as 0,
// a huge one is clipped.
template <class T>
[[gnu::always_inline]] inline T EngineInput(T x) {
  x = FiniteOrZero(x);
  const T hi = Splat<T>(kMaxInputMagnitude), lo = Splat<T>(-kMaxInputMagnitude);
  // Above hi: hi; below lo: lo (x is finite here).
  return Smaller(hi, Larger(lo, x));
}

}  // namespace varnolt
