#pragma once
// Measurement helpers shared by the signal-processing tests.
#include <cmath>
#include <complex>

#include "engine/dsp/Biquad.h"

namespace varnolt::test {

inline constexpr double kTestPi = 3.141592653589793;

inline double ToDb(double gain) { return 20.0 * std::log10(gain); }

// Magnitude of a section's normalised transfer function at freqHz.
inline double BiquadMagnitude(const BiquadSection& s, double freqHz, double rate) {
  const double w = 2.0 * kTestPi * freqHz / rate;
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  const double* c = s.mCoefs;
  const std::complex<double> num = c[kB0] + c[kB1] * z1 + c[kB2] * z2;
  const std::complex<double> den = c[kA0] + c[kA1] * z1 + c[kA2] * z2;
  return std::abs(num / den);
}

// Steady-state gain of ProcessBiquad for a sine at freqHz: runs `settle`
// samples, then correlates `measure` samples with sine and cosine.
inline double MeasuredGain(BiquadSection s, double freqHz, double rate, int settle = 48000,
                           int measure = 48000) {
  double sc = 0.0, cc = 0.0;
  for (int i = 0; i < settle + measure; ++i) {
    const double ph = 2.0 * kTestPi * freqHz * i / rate;
    const double y = ProcessBiquad(s, std::sin(ph));
    if (i >= settle) {
      sc += y * std::sin(ph);
      cc += y * std::cos(ph);
    }
  }
  return 2.0 * std::sqrt(sc * sc + cc * cc) / measure;
}

}  // namespace varnolt::test
