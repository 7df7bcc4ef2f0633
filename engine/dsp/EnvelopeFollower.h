#pragma once
// Attack, hold and release envelope with a small state machine. Stepped on the
// audio thread; its coefficients are written by the parameter thread and its
// value is read by the meters, so those fields go through relaxed access.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/dsp/RelaxedAccess.h"
#include "engine/dsp/Units.h"

namespace varnolt {

enum EnvelopeState : int32_t {
  kEnvIdle = 0,     // after construction or reset; the value does not fall
  kEnvAttack = 1,   // rose above the envelope; holding while at or below
  kEnvRelease = 4,  // hold elapsed
};

// Values below this snap to exactly 0 so a silent channel reads as silence.
inline constexpr double kEnvelopeFloor = 1e-8;

struct EnvelopeFollower {
  double mDbFactor = 0.0;     // readers show mValue in dB as mDbFactor * ln(mValue)
  double mAttackCoef = 0.0;   // while the input is above the envelope
  double mReleaseCoef = 0.0;  // in the release state
  int32_t mHoldSamples = 0;
  int32_t mHoldCount = 0;     // samples at or below the envelope since it last rose
  double mValue = 0.0;        // the output
  double mPeak = 0.0;         // largest input since the last reset
  int32_t mState = kEnvIdle;
  int32_t mInvert = 0;
};

// One sample on the running values and times, wherever the caller holds them (a record, or
// locals kept in registers over a run of frames); returns the new value.
[[gnu::always_inline]] inline double StepEnvelope(double x, double& v, double& peak, int32_t& holdCount,
                                                  int32_t& state, double attackCoef, double releaseCoef,
                                                  int32_t holdSamples) {
  x = std::fabs(x);
  peak = std::max(peak, x);
  if (x > v) {
    holdCount = 0;
    state = kEnvAttack;
    v = (v - x) * attackCoef + x;
  } else if (state == kEnvAttack) {
    holdCount += 1;
    if (holdCount > holdSamples) {
      state = kEnvRelease;  // the release starts on this same sample
      v = (v - x) * releaseCoef + x;
    }
  } else if (state == kEnvRelease) {
    v = (v - x) * releaseCoef + x;
  }
  if (v < kEnvelopeFloor) v = 0.0;
  return v;
}

// One sample; returns the new value.
inline double ProcessEnvelope(EnvelopeFollower& f, double x) {
  double v = LoadRelaxed(f.mValue);
  StepEnvelope(x, v, f.mPeak, f.mHoldCount, f.mState, LoadRelaxed(f.mAttackCoef), LoadRelaxed(f.mReleaseCoef),
               LoadRelaxed(f.mHoldSamples));
  StoreRelaxed(f.mValue, v);
  return v;
}

// Back to idle with value 0. The hold count and the coefficients stay.
inline void ClearEnvelope(EnvelopeFollower& f) {
  f.mDbFactor = kLinearToDbFactor;
  StoreRelaxed(f.mValue, 0.0);
  f.mPeak = 0.0;
  f.mState = kEnvIdle;
  f.mInvert = 0;
}

// Coefficients and hold from any thread; they act from the next sample on.
inline void SetEnvelopeTimes(EnvelopeFollower& f, double attackCoef, double releaseCoef,
                             int32_t holdSamples) {
  StoreRelaxed(f.mAttackCoef, attackCoef);
  StoreRelaxed(f.mReleaseCoef, releaseCoef);
  StoreRelaxed(f.mHoldSamples, holdSamples);
}

// Attack, release and hold given in seconds at a sample rate.
inline void SetEnvelopeTimesSeconds(EnvelopeFollower& f, double rate, double attack, double hold,
                                    double release) {
  SetEnvelopeTimes(f, TimeCoefficient(rate, attack), TimeCoefficient(rate, release),
                   SampleCount(rate, hold));
}

// The value as another thread (meters, automation) reads it.
inline double EnvelopeValue(const EnvelopeFollower& f) { return LoadRelaxed(f.mValue); }

// Sets the value directly (levels that arrive already measured).
inline void SetEnvelopeValue(EnvelopeFollower& f, double v) { StoreRelaxed(f.mValue, v); }

}  // namespace varnolt
