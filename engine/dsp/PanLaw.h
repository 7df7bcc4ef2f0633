#pragma once
// Pan law of a channel pair: the centre keeps both sides at 0 dB, a hard pan
// lifts the open side by 3 dB and closes the other.
#include <algorithm>
#include <cmath>

#include "engine/dsp/Units.h"

namespace varnolt {

struct PanGains {
  double mLeft = 1.0;
  double mRight = 1.0;
};

// Gains for a pan in percent (-100 left ... 100 right, clamped). The pan is
// fixed for a block, so callers may compute this once per block and apply it
// per sample; the result is the same as ApplyPanLaw.
inline PanGains ComputePanGains(double panPct) {
  const double a = std::clamp(panPct, -100.0, 100.0) / 100.0;
  PanGains g;
  if (!(std::fabs(a) > 0.0)) return g;  // centre: both sides untouched
  const double b = std::exp(-(3.0 / 20.0) * std::log(10.0));  // -3 dB
  const double r = std::sqrt(2.0);
  const double c = std::cos(a * 0.25 * kPi);
  const double angle = (a + 1.0) * 0.25 * kPi;
  const double k = ((1.0 / c - 1.0) * ((r * 0.5 / b - 1.0) / (r - 1.0)) + 1.0) * (r * b);
  g.mLeft = std::cos(angle) * k / b;
  g.mRight = std::sin(angle) * k / b;
  return g;
}

inline void ApplyPanGains(const PanGains& g, double& left, double& right) {
  left *= g.mLeft;
  right *= g.mRight;
}

// Scales a channel pair in place.
inline void ApplyPanLaw(double panPct, double& left, double& right) {
  ApplyPanGains(ComputePanGains(panPct), left, right);
}

}  // namespace varnolt
