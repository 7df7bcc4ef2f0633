#pragma once
// Eight channel lanes in one value, so a loop over frames keeps a group's filter and
// envelope states in registers. Every operation is the scalar one lane by lane (IEEE,
// no contraction), so a step written once for T = double and T = LaneVector gives
// bit-identical results in both. Pick and Not let one step body serve both types.
#include <cmath>
#include <cstdint>

// Only inline helpers pass these values, so the ABI note on 64-byte vectors does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace varnolt {

inline constexpr int kLaneGroup = 8;

typedef double LaneVector __attribute__((vector_size(kLaneGroup * sizeof(double))));
typedef int64_t LaneMask __attribute__((vector_size(kLaneGroup * sizeof(int64_t))));

template <class T>
[[gnu::always_inline]] inline T Splat(double x) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return x;
  } else {
    return LaneVector{} + x;
  }
}

[[gnu::always_inline]] inline double Pick(bool c, double a, double b) { return c ? a : b; }
[[gnu::always_inline]] inline LaneVector Pick(LaneMask c, LaneVector a, LaneVector b) {
  return c ? a : b;
}

[[gnu::always_inline]] inline bool Not(bool c) { return !c; }
[[gnu::always_inline]] inline LaneMask Not(LaneMask c) { return ~c; }

[[gnu::always_inline]] inline double Abs(double x) { return std::fabs(x); }
[[gnu::always_inline]] inline LaneVector Abs(LaneVector x) {
  return (LaneVector)((LaneMask)x & INT64_C(0x7FFFFFFFFFFFFFFF));
}

// Lanes as they lie in double arrays (aligned to a double, may alias them).
typedef double LaneVectorInMemory __attribute__((vector_size(kLaneGroup * sizeof(double)), may_alias, aligned(8)));

[[gnu::always_inline]] inline LaneVector LoadLanes(const double* p) {
  return *reinterpret_cast<const LaneVectorInMemory*>(p);
}
[[gnu::always_inline]] inline void StoreLanes(double* p, LaneVector v) {
  *reinterpret_cast<LaneVectorInMemory*>(p) = v;
}

}  // namespace varnolt
