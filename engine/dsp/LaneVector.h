#pragma once
// Channel lanes side by side in one value (2, 4 or 8 doubles, the width of the instruction
// set's registers), so a loop over frames keeps a group of lanes' filter and envelope states
// in registers. Every operation is the scalar one lane by lane (IEEE, no contraction), so a
// step written once for T = double and T = a lane vector gives bit-identical results in both.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Only inline helpers pass these values, so the ABI note on wide vectors does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace varnolt {

typedef double LaneVector2 __attribute__((vector_size(2 * sizeof(double))));
typedef double LaneVector4 __attribute__((vector_size(4 * sizeof(double))));
typedef double LaneVector8 __attribute__((vector_size(8 * sizeof(double))));

// Lanes in a T: 1 for a double.
template <class T>
inline constexpr int kLanesIn = static_cast<int>(sizeof(T) / sizeof(double));

template <class T>
[[gnu::always_inline]] inline T Splat(double x) {
  if constexpr (std::is_same_v<T, double>) {
    return x;
  } else {
    return T{} + x;
  }
}

// c ? a : b, lane by lane for vectors (c is then a comparison's mask).
template <class C, class T>
[[gnu::always_inline]] inline T Pick(C c, T a, T b) {
  return c ? a : b;
}

template <class T>
[[gnu::always_inline]] inline T Abs(T x) {
  if constexpr (std::is_same_v<T, double>) {
    return std::fabs(x);
  } else {
    using Mask = decltype(x < x);
    return (T)((Mask)x & INT64_C(0x7FFFFFFFFFFFFFFF));
  }
}

template <class T>
[[gnu::always_inline]] inline T LoadLanes(const double* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
[[gnu::always_inline]] inline void StoreLanes(double* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace varnolt
