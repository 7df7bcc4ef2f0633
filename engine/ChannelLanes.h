#pragma once
// Structure-of-arrays working copies of the per-channel records, so that the work
// of one sample runs over the channels in SIMD lanes. A block loads the records
// into lanes, steps the lanes sample by sample and stores the state back at its
// end. The filter and level steps are the records' own (StepBiquad, StepDetectorLevel in
// engine/dsp/) applied to one lane; the envelope step takes ProcessEnvelope's decisions as
// selects. The results are bit-identical to stepping the records one by one (the reference
// test holds them so). Audio thread only.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/LevelDetector.h"

namespace varnolt {

inline constexpr int kMaxLanes = 32;

// A per-lane coefficient, or lane 0's for all when every lane holds the same value
// (the usual case: one rate, one set of times), which keeps it in a register.
template <bool Shared>
[[gnu::always_inline]] inline double Coef(const double* c, int k) {
  if constexpr (Shared) return c[0];
  return c[k];
}

// True when the first `lanes` entries of every array equal their entry 0.
inline bool SameInAllLanes(std::initializer_list<const double*> arrays, int lanes) {
  for (const double* a : arrays)
    for (int k = 1; k < lanes; ++k)
      if (!(a[k] == a[0])) return false;
  return true;
}

// EnvelopeFollower lanes; states and counts are held as doubles so every lane
// operation is one 64-bit vector operation.
struct EnvelopeLanes {
  alignas(64) double value[kMaxLanes];
  alignas(64) double peak[kMaxLanes];
  alignas(64) double attack[kMaxLanes];
  alignas(64) double release[kMaxLanes];
  alignas(64) double holdSamples[kMaxLanes];
  alignas(64) double holdCount[kMaxLanes];
  alignas(64) double state[kMaxLanes];

  void Load(const EnvelopeFollower* f, int lanes) {
    for (int k = 0; k < lanes; ++k) LoadLane(k, f[k]);
  }
  // Writes back what stepping changes (never the coefficients, which another
  // thread may have set meanwhile).
  void Store(EnvelopeFollower* f, int count) const {
    for (int k = 0; k < count; ++k) StoreLane(k, f[k]);
  }
  void StoreValues(EnvelopeFollower* f, int count) const {
    for (int k = 0; k < count; ++k) SetEnvelopeValue(f[k], value[k]);
  }
  void LoadLane(int k, const EnvelopeFollower& f) {
    value[k] = EnvelopeValue(f);
    peak[k] = f.mPeak;
    attack[k] = LoadRelaxed(f.mAttackCoef);
    release[k] = LoadRelaxed(f.mReleaseCoef);
    holdSamples[k] = LoadRelaxed(f.mHoldSamples);
    holdCount[k] = f.mHoldCount;
    state[k] = f.mState;
  }
  void StoreLane(int k, EnvelopeFollower& f) const {
    SetEnvelopeValue(f, value[k]);
    f.mPeak = peak[k];
    f.mHoldCount = static_cast<int32_t>(holdCount[k]);
    f.mState = static_cast<int32_t>(state[k]);
  }

  // ProcessEnvelope of lane k with input x. Every value is computed and then
  // selected by a single condition, so the loop over lanes has no branches and
  // vectorises (the engine builds these files without FP-trap assumptions).
  bool SharedTimes(int lanes) const { return SameInAllLanes({attack, release, holdSamples}, lanes); }

  // ProcessEnvelope's decisions as selects: a record steps faster with its predictable
  // branches (the sender path, by about a third), the lanes only without them.
  template <bool Shared = false>
  [[gnu::always_inline]] inline void StepLane(int k, double x) {
    x = std::fabs(x);
    const double v = value[k];
    peak[k] = peak[k] < x ? x : peak[k];
    const double st = state[k];
    const bool up = x > v;
    const bool attackState = st == double(kEnvAttack);
    const double heldCount = holdCount[k] + (attackState ? 1.0 : 0.0);
    const bool toRelease = !up & attackState & (heldCount > Coef<Shared>(holdSamples, k));
    const bool releasing = (!up & (st == double(kEnvRelease))) | toRelease;
    const double va = (v - x) * Coef<Shared>(attack, k) + x;
    const double vr = (v - x) * Coef<Shared>(release, k) + x;
    const double vHeld = releasing ? vr : v;
    double nv = up ? va : vHeld;
    nv = nv < kEnvelopeFloor ? 0.0 : nv;
    value[k] = nv;
    holdCount[k] = up ? 0.0 : heldCount;
    // Attack (1) becomes release (4) by adding 3: one mask and one add, no blend.
    const double stHeld = st + (toRelease ? double(kEnvRelease - kEnvAttack) : 0.0);
    state[k] = up ? double(kEnvAttack) : stHeld;
  }

  // One step of the first `Lanes` lanes, with the inputs x.
  // One step of the first `Lanes` lanes that all have the times of lane 0.
  template <int Lanes>
  [[gnu::always_inline]] inline void Step(const double* x) {
    for (int k = 0; k < Lanes; ++k) StepLane<true>(k, x[k]);
  }
};

// One direct-form-I section per lane (TickBiquad).
struct BiquadLanes {
  alignas(64) double x1[kMaxLanes];
  alignas(64) double x2[kMaxLanes];
  alignas(64) double y1[kMaxLanes];
  alignas(64) double y2[kMaxLanes];
  alignas(64) double b0[kMaxLanes];
  alignas(64) double b1[kMaxLanes];
  alignas(64) double b2[kMaxLanes];
  alignas(64) double a1[kMaxLanes];
  alignas(64) double a2[kMaxLanes];

  void LoadLane(int k, const BiquadSection& s) {
    x1[k] = s.mX1;
    x2[k] = s.mX2;
    y1[k] = s.mY1;
    y2[k] = s.mY2;
    b0[k] = s.mCoefs[kB0];
    b1[k] = s.mCoefs[kB1];
    b2[k] = s.mCoefs[kB2];
    a1[k] = s.mCoefs[kA1];
    a2[k] = s.mCoefs[kA2];
  }
  void StoreLane(int k, BiquadSection& s) const {
    s.mX1 = s.mIn = x1[k];
    s.mX2 = x2[k];
    s.mY1 = s.mOut = y1[k];
    s.mY2 = y2[k];
  }
  bool SharedCoefs(int lanes) const { return SameInAllLanes({b0, b1, b2, a1, a2}, lanes); }

  template <bool Shared = false>
  [[gnu::always_inline]] inline double TickLane(int k, double x) {
    return StepBiquad(x, x1[k], x2[k], y1[k], y2[k], Coef<Shared>(b0, k), Coef<Shared>(b1, k), Coef<Shared>(b2, k),
                      Coef<Shared>(a1, k), Coef<Shared>(a2, k));
  }
};

// LevelDetector lanes: the speech filter's four running sections (0 and 6 left,
// 1 and 7 right), the two smoother stages, the level envelope and the peak hold.
struct DetectorLanes {
  BiquadLanes highL, highR, lowL, lowR;
  alignas(64) double smooth1[kMaxLanes];
  alignas(64) double smooth2[kMaxLanes];
  alignas(64) double smoothMax[kMaxLanes];
  alignas(64) double peak[kMaxLanes];
  alignas(64) double smoothCoef[kMaxLanes];
  alignas(64) double levelScale[kMaxLanes];
  alignas(64) double trimGain[kMaxLanes];
  EnvelopeLanes envelope, peakHold;

  // The filter sections are copied only when the block runs them.
  void Load(const LevelDetector* d, int lanes, bool filters) {
    for (int k = 0; k < lanes; ++k) LoadLane(k, d[k], filters);
  }
  void Store(LevelDetector* d, int count, bool filters) const {
    for (int k = 0; k < count; ++k) StoreLane(k, d[k], filters);
  }
  void LoadLane(int k, const LevelDetector& d, bool filters) {
    if (filters) {
      highL.LoadLane(k, d.mFilters[0]);
      highR.LoadLane(k, d.mFilters[1]);
      lowL.LoadLane(k, d.mFilters[kDetectorLowPassFirst]);
      lowR.LoadLane(k, d.mFilters[kDetectorLowPassFirst + 1]);
    }
    smooth1[k] = d.mSmooth1;
    smooth2[k] = d.mSmooth2;
    smoothMax[k] = d.mSmoothMax;
    peak[k] = d.mPeak;
    smoothCoef[k] = d.mSmoothCoef;
    levelScale[k] = d.mLevelScale;
    trimGain[k] = d.mTrimGain;
    envelope.LoadLane(k, d.mEnvelope);
    peakHold.LoadLane(k, d.mPeakHold);
  }
  void StoreLane(int k, LevelDetector& d, bool filters) const {
    if (filters) {
      highL.StoreLane(k, d.mFilters[0]);
      highR.StoreLane(k, d.mFilters[1]);
      lowL.StoreLane(k, d.mFilters[kDetectorLowPassFirst]);
      lowR.StoreLane(k, d.mFilters[kDetectorLowPassFirst + 1]);
    }
    d.mSmooth1 = smooth1[k];
    d.mSmooth2 = d.mSmooth2Copy = smooth2[k];
    d.mSmoothMax = smoothMax[k];
    d.mPeak = peak[k];
    envelope.StoreLane(k, d.mEnvelope);
    peakHold.StoreLane(k, d.mPeakHold);
  }

  // Whether every lane runs with the same coefficients; decided once per block.
  bool SharedCoefs(int lanes, bool filters) const {
    return (!filters || (highL.SharedCoefs(lanes) && highR.SharedCoefs(lanes) && lowL.SharedCoefs(lanes) &&
                         lowR.SharedCoefs(lanes))) &&
           SameInAllLanes({smoothCoef, levelScale, trimGain}, lanes) && envelope.SharedTimes(lanes) &&
           peakHold.SharedTimes(lanes);
  }

  // ProcessLevelDetector of the first `Lanes` lanes, one stage at a time.
  template <bool PreFilter, int Lanes, bool Shared>
  [[gnu::always_inline]] inline void Step(const double* left, const double* right) {
    alignas(64) double a[kMaxLanes], b[kMaxLanes], level[kMaxLanes];
    if constexpr (PreFilter) {
      for (int k = 0; k < Lanes; ++k) a[k] = highL.TickLane<Shared>(k, left[k]);
      for (int k = 0; k < Lanes; ++k) a[k] = std::fabs(lowL.TickLane<Shared>(k, a[k]));
      for (int k = 0; k < Lanes; ++k) b[k] = highR.TickLane<Shared>(k, right[k]);
      for (int k = 0; k < Lanes; ++k) b[k] = std::fabs(lowR.TickLane<Shared>(k, b[k]));
    } else {
      for (int k = 0; k < Lanes; ++k) {
        a[k] = std::fabs(left[k]);
        b[k] = std::fabs(right[k]);
      }
    }
    for (int k = 0; k < Lanes; ++k)
      level[k] = StepDetectorLevel(a[k], b[k], peak[k], smooth1[k], smooth2[k], smoothMax[k],
                                   Coef<Shared>(smoothCoef, k), Coef<Shared>(levelScale, k),
                                   Coef<Shared>(trimGain, k));
    for (int k = 0; k < Lanes; ++k) envelope.StepLane<Shared>(k, level[k]);
    for (int k = 0; k < Lanes; ++k) peakHold.StepLane<Shared>(k, envelope.value[k]);
  }
  template <bool PreFilter, int Lanes>
  [[gnu::always_inline]] inline void Step(const double* left, const double* right, bool shared) {
    if (shared)
      Step<PreFilter, Lanes, true>(left, right);
    else
      Step<PreFilter, Lanes, false>(left, right);
  }
};

}  // namespace varnolt
