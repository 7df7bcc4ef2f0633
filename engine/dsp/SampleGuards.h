#pragma once
// Guards for the engine's input edge: one bad sample from the host must not
// poison a filter or an envelope, and denormals must not slow the block down.
#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/dsp/LaneVector.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VARNOLT_HAS_MXCSR 1
#endif

namespace varnolt {

// A non-finite sample (NaN or infinity) reads as 0; finite samples pass bit-exact.
inline double FiniteOrZero(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const bool finite = (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
  return finite ? x : 0.0;
}
template <class T, class = std::enable_if_t<!std::is_arithmetic_v<T>>>
[[gnu::always_inline]] inline T FiniteOrZero(T x) {
  using Mask = decltype(x < x);
  const Mask exponent = (Mask)x & INT64_C(0x7FF0000000000000);
  return Pick(exponent != INT64_C(0x7FF0000000000000), x, T{});
}

// Sets flush-to-zero and denormals-are-zero for the lifetime of the object and
// restores the previous mode after. Audio thread, one per block.
class ScopedDenormalsOff {
 public:
  ScopedDenormalsOff() {
#ifdef VARNOLT_HAS_MXCSR
    mSaved = _mm_getcsr();
    _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
#endif
  }
  ~ScopedDenormalsOff() {
#ifdef VARNOLT_HAS_MXCSR
    _mm_setcsr(mSaved);
#endif
  }
  ScopedDenormalsOff(const ScopedDenormalsOff&) = delete;
  ScopedDenormalsOff& operator=(const ScopedDenormalsOff&) = delete;

 private:
#ifdef VARNOLT_HAS_MXCSR
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned mSaved = 0;
#endif
};

}  // namespace varnolt
