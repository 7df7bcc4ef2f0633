#pragma once
// Channel lanes side by side in one value (2, 4 or 8 doubles, the width of the instruction
// set's registers), so a loop over frames keeps a group of lanes' filter and envelope states
// in registers. Every operation is the scalar one lane by lane (IEEE, no contraction), so a
// step written once for T = double and T = a lane vector gives bit-identical results in both.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// x > y ? x : y, lane by lane. The x86 max instructions answer exactly this (the second
// operand for NaNs and equal zeros), in one instruction instead of a compare and a blend.
// Each vector width is used by the one source built for its instruction set.
template <class T>
[[gnu::always_inline]] inline T Larger(T x, T y) {
#if defined(__AVX512F__)
  // All lanes selected: the masked form, since GCC 12 warns about the plain one's undefined source.
  if constexpr (std::is_same_v<T, LaneVector8>) return (T)_mm512_mask_max_pd((__m512d)x, 0xFF, (__m512d)x, (__m512d)y);
#endif
#if defined(__AVX__)
  if constexpr (std::is_same_v<T, LaneVector4>) return (T)_mm256_max_pd((__m256d)x, (__m256d)y);
#endif
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, LaneVector2>) return (T)_mm_max_pd((__m128d)x, (__m128d)y);
#endif
  return Pick(x > y, x, y);
}

// x < y ? x : y, lane by lane; like Larger, one min instruction where the set has it.
template <class T>
[[gnu::always_inline]] inline T Smaller(T x, T y) {
#if defined(__AVX512F__)
  if constexpr (std::is_same_v<T, LaneVector8>) return (T)_mm512_mask_min_pd((__m512d)x, 0xFF, (__m512d)x, (__m512d)y);
#endif
#if defined(__AVX__)
  if constexpr (std::is_same_v<T, LaneVector4>) return (T)_mm256_min_pd((__m256d)x, (__m256d)y);
#endif
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, LaneVector2>) return (T)_mm_min_pd((__m128d)x, (__m128d)y);
#endif
  return Pick(x < y, x, y);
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
