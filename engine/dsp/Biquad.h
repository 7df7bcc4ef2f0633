#pragma once
// One second-order IIR section in direct form I: designed at engine resets,
// ticked per sample on the audio thread.
#include <cmath>
#include <cstdint>

#include "engine/dsp/LaneVector.h"

namespace varnolt {

enum BiquadType : int32_t {
  kBiquadPeaking = 0,
  kBiquadHighPass = 1,
  kBiquadLowPass = 2,
  kBiquadHighShelf = 3,
  kBiquadLowShelf = 4,
  kBiquadBandPassSkirt = 5,
  kBiquadBandPass = 6,
  kBiquadNotch = 7,
  kBiquadAllPass = 8,
  kBiquadPeakingNyquist = 9,
  kBiquadBandPassNyquist = 10,
  kBiquadNotchNyquist = 11,
  kBiquadLowPassOversampled = 12,
  kBiquadHighPass1 = 13,
  kBiquadLowPass1 = 14,
  kBiquadLowPass1Oversampled = 15,
  kBiquadUnity = 16,
  kBiquadPeakingMatched = 17,
  kBiquadHighPassMatched = 18,
  kBiquadLowPassMatched = 19,
  kBiquadBandPassMatched = 20,
  kBiquadGain = 21,
};
inline constexpr int kBiquadTypeCount = 22;

// Positions in mRawCoefs and mCoefs.
enum BiquadCoef : int { kA0 = 0, kA1, kA2, kB0, kB1, kB2 };

// Added to every input and output so the recursion never runs on exact zeros
// (and so never decays into denormals).
inline constexpr double kBiquadOffset = 1e-24;

struct BiquadSection {
  double mX1 = 0.0;   // last input, offset included
  double mX2 = 0.0;   // input before that
  double mIn = 0.0;   // copy of the last input
  double mY1 = 0.0;   // last output
  double mY2 = 0.0;   // output before that
  double mOut = 0.0;  // copy of the last output
  double mRawCoefs[6] = {};  // a0 a1 a2 b0 b1 b2 as designed
  double mReserved[6] = {};
  double mCoefs[6] = {};     // the same divided by a0; all 0 until the first design
  int32_t mType = 0;
  double mClipHi;  // +-10^0.3, kept with the section; no processing reads them
  double mClipLo;

  BiquadSection() : mClipHi(std::exp(0.6907755278982)), mClipLo(-mClipHi) {}
};

// Computes both coefficient sets and the type; the filter state is kept.
// Runs on the thread that resets the engine, never per sample.
void DesignBiquad(BiquadSection& s, BiquadType type, double freqHz, double gainDb, double q,
                  double rate);

// The direct-form-I output from the offset input xin and the last two inputs and outputs
// (T is double or a lane vector): the offset keeps the states off denormal values.
template <class T>
[[gnu::always_inline]] inline T BiquadOutput(T xin, T x1, T x2, T y1, T y2, T b0, T b1, T b2, T a1, T a2) {
  return xin * b0 + x1 * b1 + x2 * b2 - y1 * a1 - y2 * a2 + kBiquadOffset;
}

// The one direct-form-I step, for a section and for SIMD lanes (engine/ChannelLanes.h).
// Returns the output.
template <class T>
[[gnu::always_inline]] inline T StepBiquad(T x, T& x1, T& x2, T& y1, T& y2, T b0, T b1, T b2, T a1, T a2) {
  const T xin = x + kBiquadOffset;
  const T y = BiquadOutput(xin, x1, x2, y1, y2, b0, b1, b2, a1, a2);
  x2 = x1;
  x1 = xin;
  y2 = y1;
  y1 = y;
  return y;
}

// One direct-form-I step of a section.
inline double TickBiquad(BiquadSection& s, double x) {
  const double* c = s.mCoefs;
  const double y = StepBiquad(x, s.mX1, s.mX2, s.mY1, s.mY2, c[kB0], c[kB1], c[kB2], c[kA1], c[kA2]);
  s.mIn = s.mX1;
  s.mOut = y;
  return y;
}

// One sample the way the section's type asks: the oversampled types run the
// section twice per sample.
inline double ProcessBiquad(BiquadSection& s, double x) {
  switch (s.mType) {
    case kBiquadLowPassOversampled: {
      const double y = TickBiquad(s, x);
      TickBiquad(s, 0.0);  // zero-stuffed second step; its output is dropped
      return 2.0 * y;
    }
    case kBiquadLowPass1Oversampled:
      TickBiquad(s, x);
      return TickBiquad(s, x);
    default:
      return TickBiquad(s, x);
  }
}

}  // namespace varnolt
