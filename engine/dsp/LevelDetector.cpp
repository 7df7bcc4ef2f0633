/*
 * Prepares a detector for a new sample rate. It derives the smoother coefficient and level scale,
 * zeroes the running levels, clears both envelopes, gives the peak marker its times and designs
 * the speech-band sections.
 */
#include "engine/dsp/LevelDetector.h"

#include <cmath>

#include "engine/dsp/Units.h"

namespace varnolt {

void ResetLevelDetector(LevelDetector& d, double rate) {
  d.mSampleRate = rate;
  d.mSmoothCoef = (1.0 - std::exp(-628.3185307179587 / rate)) * 0.5;  // 100 Hz smoothing
  d.mLevelScale = 2.356194490192345;
  d.mDbFactor = kLinearToDbFactor;
  // exp(-0.0) is 1, so the trim starts at unity gain.
  d.mTrimGain = std::exp(-0.0);

  d.mSmooth1 = d.mSmooth2 = d.mSmooth2Copy = d.mSmoothMax = d.mPeak = 0.0;

  ClearEnvelope(d.mEnvelope);
  ClearEnvelope(d.mPeakHold);
  // Instant attack, so the marker follows every rise at once; 2 s hold, 0.1 s fall.
  SetEnvelopeTimes(d.mPeakHold, TimeCoefficient(rate, 0.0), TimeCoefficient(rate, 0.1),
                   SampleCount(rate + rate, 1.0));

  // q = sqrt(0.5) gives each section a Butterworth response.
  const double q = std::sqrt(0.5);
  for (int i = 0; i < kDetectorLowPassFirst; ++i)
    DesignBiquad(d.mFilters[i], kBiquadHighPass, kSpeechHighPassHz, 0.0, q, rate);
  for (int i = kDetectorLowPassFirst; i < kDetectorFilterCount; ++i)
    DesignBiquad(d.mFilters[i], kBiquadLowPass, kSpeechLowPassHz, 0.0, q, rate);
}

}  // namespace varnolt
