#pragma once
// Level detection of one channel pair: optional speech band filter, rectifier,
// two-stage smoother, level envelope and peak hold.
#include <algorithm>
#include <cmath>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/LaneVector.h"

namespace varnolt {

// Sections 0-5 high-pass, 6-11 low-pass; 0/6 filter the left side, 1/7 the right.
inline constexpr int kDetectorFilterCount = 12;
inline constexpr int kDetectorLowPassFirst = 6;
inline constexpr double kSpeechHighPassHz = 300.0;
inline constexpr double kSpeechLowPassHz = 3400.0;

struct LevelDetector {
  double mSampleRate = 0.0;   // rate of the last reset
  double mSmooth1 = 0.0;      // first smoother stage, never negative
  double mSmooth2 = 0.0;      // the smoothed level, never negative
  double mSmooth2Copy = 0.0;
  double mSmoothMax = 0.0;    // running maximum of mSmooth2 since the reset
  double mPeak = 0.0;         // running maximum of the rectified inputs
  double mSmoothCoef = 0.0;   // (1 - e^(-2 pi 100 / rate)) / 2
  double mLevelScale = 0.0;   // 3 pi / 4: a sine's average reads as its amplitude
  double mTrimGain = 0.0;
  double mDbFactor = 0.0;
  EnvelopeFollower mEnvelope;  // level envelope, times from the Attack/Hold/Release settings
  EnvelopeFollower mPeakHold;  // peak marker: instant attack, 2 s hold, 0.1 s release
  BiquadSection mFilters[kDetectorFilterCount];
};

// Prepares for a sample rate: clears levels and values, designs the speech
// filter, sets the peak hold's times. Keeps the filter states, the level
// envelope's times and the hold counts. Runs on the thread that resets the engine.
void ResetLevelDetector(LevelDetector& d, double rate);

// The one step from the rectified (and filtered) sides a and b to the level the envelope
// follows, for a record and for SIMD lanes (engine/ChannelLanes.h; T is double or
// a lane vector): the peak, then the two-stage smoother, whose second stage feeds back into
// the first (1 / 2.01), so a constant input settles at 201/301 of its value in both stages.
// Returns the level.
template <class T>
[[gnu::always_inline]] inline T StepDetectorLevel(T a, T b, T& peak, T& smooth1, T& smooth2, T& smoothMax,
                                                  T smoothCoef, T levelScale, T trimGain) {
  const T zero{};
  peak = Larger(b, Larger(a, peak));
  const T in = (a + b) * 0.5 + 1e-15;
  const T s1old = smooth1;
  const T s2old = smooth2;
  const T s1 = (in - 0.49751243781094534 * s2old - s1old) * smoothCoef + s1old;
  smooth1 = Larger(zero, s1);
  const T s2raw = (s1 - s2old) * smoothCoef + s2old;
  const T s2 = Larger(zero, s2raw);
  smooth2 = s2;
  smoothMax = Larger(s2, smoothMax);
  return s2 * levelScale * trimGain;
}

// The speech filter's step on both sides of one sample.
inline void FilterDetectorInputs(LevelDetector& d, double& left, double& right) {
  BiquadSection* f = d.mFilters;
  left = ProcessBiquad(f[kDetectorLowPassFirst], ProcessBiquad(f[0], left));
  right = ProcessBiquad(f[kDetectorLowPassFirst + 1], ProcessBiquad(f[1], right));
}

// One sample of detection; the caller has applied pre-gain and weight, a mono
// source passes the same value twice. Audio thread.
inline void ProcessLevelDetector(LevelDetector& d, double left, double right, bool preFilter) {
  if (preFilter) FilterDetectorInputs(d, left, right);
  const double level = StepDetectorLevel<double>(std::fabs(left), std::fabs(right), d.mPeak, d.mSmooth1,
                                                 d.mSmooth2, d.mSmoothMax, d.mSmoothCoef, d.mLevelScale,
                                                 d.mTrimGain);
  d.mSmooth2Copy = d.mSmooth2;
  ProcessEnvelope(d.mPeakHold, ProcessEnvelope(d.mEnvelope, level));
}

}  // namespace varnolt
