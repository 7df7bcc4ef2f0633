#pragma once
// Level detection of one channel pair: optional speech band filter, rectifier,
// two-stage smoother, level envelope and peak hold.
#include <algorithm>
#include <cmath>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnvelopeFollower.h"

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

// One sample of detection; the caller has applied pre-gain and weight, a mono
// source passes the same value twice. Audio thread.
inline void ProcessLevelDetector(LevelDetector& d, double left, double right, bool preFilter) {
  if (preFilter) {
    BiquadSection* f = d.mFilters;
    left = ProcessBiquad(f[kDetectorLowPassFirst], ProcessBiquad(f[0], left));
    right = ProcessBiquad(f[kDetectorLowPassFirst + 1], ProcessBiquad(f[1], right));
  }
  const double a = std::fabs(left);
  const double b = std::fabs(right);
  d.mPeak = std::max({d.mPeak, a, b});
  const double in = (a + b) * 0.5 + 1e-15;
  // The second stage feeds back into the first (1 / 2.01), so a constant input
  // settles at 201/301 of its value in both stages.
  const double s1 = (in - 0.49751243781094534 * d.mSmooth2 - d.mSmooth1) * d.mSmoothCoef + d.mSmooth1;
  d.mSmooth1 = std::max(s1, 0.0);
  const double s2 = std::max((s1 - d.mSmooth2) * d.mSmoothCoef + d.mSmooth2, 0.0);
  d.mSmooth2 = d.mSmooth2Copy = s2;
  d.mSmoothMax = std::max(d.mSmoothMax, s2);
  const double level = ProcessEnvelope(d.mEnvelope, s2 * d.mLevelScale * d.mTrimGain);
  ProcessEnvelope(d.mPeakHold, level);
}

}  // namespace varnolt
