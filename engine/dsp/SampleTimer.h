#pragma once
// Counts samples and reports when a period (50 ms: meters, automation) has
// elapsed. Audio thread.
#include <cstdint>

#include "engine/dsp/Units.h"

namespace varnolt {

inline constexpr double kSampleTimerPeriodMs = 50.0;

struct SampleTimer {
  double mPeriodMs = 0.0;
  int32_t mPeriodSamples = 0;
  int32_t mCount = 0;        // samples since the timer last elapsed
  double mSampleRate = 0.0;
  double mSamplesPerMs = 0.0;
};

inline void ResetSampleTimer(SampleTimer& t, double rate) {
  t.mPeriodMs = kSampleTimerPeriodMs;
  t.mPeriodSamples = SampleCount(rate, kSampleTimerPeriodMs / 1000.0);
  t.mCount = 0;
  t.mSampleRate = rate;
  t.mSamplesPerMs = rate / 1000.0;
}

// Advances by n samples; true when the period elapsed, the remainder stays in
// the count. A period under one sample (rates below 20 Hz) elapses on every call.
inline bool AdvanceSampleTimer(SampleTimer& t, int n) {
  t.mCount += n;
  const int32_t period = t.mPeriodSamples > 0 ? t.mPeriodSamples : 1;
  if (t.mCount < period) return false;
  t.mCount %= period;
  return true;
}

}  // namespace varnolt
