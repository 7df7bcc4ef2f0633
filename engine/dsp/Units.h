#pragma once
// Conversions shared by every record and by the engine: dB and linear values,
// time constants as per-sample coefficients, times as sample counts.
#include <cmath>
#include <cstdint>
#include <limits>

namespace varnolt {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// ln(10) / 20 and 20 / ln(10), as literals so every caller rounds the same way.
inline constexpr double kDbToLinearFactor = 0.11512925464970228;
inline constexpr double kLinearToDbFactor = 8.685889638065037;
// -144 dB stands for silence.
inline constexpr double kSilenceDb = -144.0;

inline double DbToLinear(double db) {
  return db > kSilenceDb ? std::exp(db * kDbToLinearFactor) : 0.0;
}

// Per-sample coefficient that closes the distance to a target by 20 dB in
// `seconds`; 0 seconds gives 0, an instant step.
inline double TimeCoefficient(double rate, double seconds) {
  return std::pow(10.0, -1.0 / (rate * seconds));
}

// A time as a whole number of samples, truncated toward zero. Values that do not
// fit (negative, NaN, huge) are pinned so the conversion never overflows.
inline int32_t SampleCount(double rate, double seconds) {
  const double n = rate * seconds;
  if (!(n > 0.0)) return 0;
  if (n >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(n);
}

}  // namespace varnolt
