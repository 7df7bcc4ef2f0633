#pragma once
// One-pole glide towards a target, with separate rise and fall coefficients.
// Stepped on the audio thread; the time-constant update resets its value and
// coefficients from the parameter thread, so those fields use relaxed access.
#include <algorithm>

#include "engine/dsp/RelaxedAccess.h"
#include "engine/dsp/Units.h"

namespace varnolt {

struct OnePoleSmoother {
  double mDbFactor = 0.0;
  double mRiseCoef = 0.0;  // when the target is above the value
  double mFallCoef = 0.0;  // otherwise
  double mValue = 0.0;
  double mPeak = 0.0;      // largest target since the last reset
};

// The glide's step from the value v, wherever the caller holds it; returns the next value.
[[gnu::always_inline]] inline double StepSmoother(double v, double target, double riseCoef, double fallCoef) {
  const double c = target > v ? riseCoef : fallCoef;
  return target + (v - target) * c;
}

inline double ProcessSmoother(OnePoleSmoother& s, double target) {
  StoreRelaxed(s.mPeak, std::max(LoadRelaxed(s.mPeak), target));
  const double next =
      StepSmoother(LoadRelaxed(s.mValue), target, LoadRelaxed(s.mRiseCoef), LoadRelaxed(s.mFallCoef));
  StoreRelaxed(s.mValue, next);
  return next;
}

inline void SetSmootherCoefs(OnePoleSmoother& s, double riseCoef, double fallCoef) {
  StoreRelaxed(s.mRiseCoef, riseCoef);
  StoreRelaxed(s.mFallCoef, fallCoef);
}

// Restarts the glide from `value` and forgets the peak; any thread.
inline void ResetSmoother(OnePoleSmoother& s, double value) {
  StoreRelaxed(s.mDbFactor, kLinearToDbFactor);  // the reset and a time update both write it
  StoreRelaxed(s.mPeak, 0.0);
  StoreRelaxed(s.mValue, value);
}

inline double SmootherValue(const OnePoleSmoother& s) { return LoadRelaxed(s.mValue); }

}  // namespace varnolt
