#pragma once
// Structure-of-arrays working copies of the per-channel records, so that the work
// of one sample runs over the channels in SIMD lanes. A block loads the records
// into lanes, steps the lanes sample by sample and stores the state back at its
// end. Every step repeats the arithmetic of the record operations in the same
// order (engine/dsp/), so the results are bit-identical to stepping the records
// one by one. Audio thread only.
#include <cmath>
#include <cstdint>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/LevelDetector.h"

namespace varnolt {

inline constexpr int kMaxLanes = 32;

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
    for (int k = 0; k < lanes; ++k) {
      value[k] = EnvelopeValue(f[k]);
      peak[k] = f[k].mPeak;
      attack[k] = LoadRelaxed(f[k].mAttackCoef);
      release[k] = LoadRelaxed(f[k].mReleaseCoef);
      holdSamples[k] = LoadRelaxed(f[k].mHoldSamples);
      holdCount[k] = f[k].mHoldCount;
      state[k] = f[k].mState;
    }
  }
  // Writes back what stepping changes (never the coefficients, which another
  // thread may have set meanwhile).
  void Store(EnvelopeFollower* f, int count) const {
    for (int k = 0; k < count; ++k) {
      SetEnvelopeValue(f[k], value[k]);
      f[k].mPeak = peak[k];
      f[k].mHoldCount = static_cast<int32_t>(holdCount[k]);
      f[k].mState = static_cast<int32_t>(state[k]);
    }
  }
  void StoreValues(EnvelopeFollower* f, int count) const {
    for (int k = 0; k < count; ++k) SetEnvelopeValue(f[k], value[k]);
  }

  // ProcessEnvelope of lane k with input x. Every value is computed and then
  // selected by a single condition, so the loop over lanes has no branches and
  // vectorises (the engine builds these files without FP-trap assumptions).
  inline void StepLane(int k, double x) {
    x = std::fabs(x);
    const double v = value[k];
    peak[k] = peak[k] < x ? x : peak[k];
    const double st = state[k];
    const bool up = x > v;
    const bool attackState = st == double(kEnvAttack);
    const double heldCount = holdCount[k] + (attackState ? 1.0 : 0.0);
    const bool toRelease = !up & attackState & (heldCount > holdSamples[k]);
    const bool releasing = (!up & (st == double(kEnvRelease))) | toRelease;
    const double va = (v - x) * attack[k] + x;
    const double vr = (v - x) * release[k] + x;
    const double vHeld = releasing ? vr : v;
    double nv = up ? va : vHeld;
    nv = nv < kEnvelopeFloor ? 0.0 : nv;
    value[k] = nv;
    holdCount[k] = up ? 0.0 : heldCount;
    const double stHeld = toRelease ? double(kEnvRelease) : st;
    state[k] = up ? double(kEnvAttack) : stHeld;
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

  void Load(const LevelDetector* d, int section, int lanes) {
    for (int k = 0; k < lanes; ++k) {
      const BiquadSection& s = d[k].mFilters[section];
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
  }
  void Store(LevelDetector* d, int section, int count) const {
    for (int k = 0; k < count; ++k) {
      BiquadSection& s = d[k].mFilters[section];
      s.mX1 = s.mIn = x1[k];
      s.mX2 = x2[k];
      s.mY1 = s.mOut = y1[k];
      s.mY2 = y2[k];
    }
  }
  inline double TickLane(int k, double x) {
    const double xin = x + kBiquadOffset;
    const double y =
        xin * b0[k] + x1[k] * b1[k] + x2[k] * b2[k] - y1[k] * a1[k] - y2[k] * a2[k] + kBiquadOffset;
    x2[k] = x1[k];
    x1[k] = xin;
    y2[k] = y1[k];
    y1[k] = y;
    return y;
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
    if (filters) {
      highL.Load(d, 0, lanes);
      highR.Load(d, 1, lanes);
      lowL.Load(d, kDetectorLowPassFirst, lanes);
      lowR.Load(d, kDetectorLowPassFirst + 1, lanes);
    }
    for (int k = 0; k < lanes; ++k) {
      smooth1[k] = d[k].mSmooth1;
      smooth2[k] = d[k].mSmooth2;
      smoothMax[k] = d[k].mSmoothMax;
      peak[k] = d[k].mPeak;
      smoothCoef[k] = d[k].mSmoothCoef;
      levelScale[k] = d[k].mLevelScale;
      trimGain[k] = d[k].mTrimGain;
    }
    LoadEnvelopes(d, lanes);
  }
  void Store(LevelDetector* d, int count, bool filters) const {
    if (filters) {
      highL.Store(d, 0, count);
      highR.Store(d, 1, count);
      lowL.Store(d, kDetectorLowPassFirst, count);
      lowR.Store(d, kDetectorLowPassFirst + 1, count);
    }
    for (int k = 0; k < count; ++k) {
      d[k].mSmooth1 = smooth1[k];
      d[k].mSmooth2 = d[k].mSmooth2Copy = smooth2[k];
      d[k].mSmoothMax = smoothMax[k];
      d[k].mPeak = peak[k];
      SetEnvelopeValue(d[k].mEnvelope, envelope.value[k]);
      d[k].mEnvelope.mPeak = envelope.peak[k];
      d[k].mEnvelope.mHoldCount = static_cast<int32_t>(envelope.holdCount[k]);
      d[k].mEnvelope.mState = static_cast<int32_t>(envelope.state[k]);
      SetEnvelopeValue(d[k].mPeakHold, peakHold.value[k]);
      d[k].mPeakHold.mPeak = peakHold.peak[k];
      d[k].mPeakHold.mHoldCount = static_cast<int32_t>(peakHold.holdCount[k]);
      d[k].mPeakHold.mState = static_cast<int32_t>(peakHold.state[k]);
    }
  }

  // ProcessLevelDetector of the first `Lanes` lanes, one stage at a time.
  template <bool PreFilter, int Lanes>
  inline void Step(const double* left, const double* right) {
    alignas(64) double a[kMaxLanes], b[kMaxLanes], level[kMaxLanes];
    for (int k = 0; k < Lanes; ++k) {
      double l = left[k], r = right[k];
      if constexpr (PreFilter) {
        l = lowL.TickLane(k, highL.TickLane(k, l));
        r = lowR.TickLane(k, highR.TickLane(k, r));
      }
      a[k] = std::fabs(l);
      b[k] = std::fabs(r);
    }
    for (int k = 0; k < Lanes; ++k) {
      const double p = peak[k] < a[k] ? a[k] : peak[k];
      peak[k] = p < b[k] ? b[k] : p;
      const double in = (a[k] + b[k]) * 0.5 + 1e-15;
      const double s1old = smooth1[k];
      const double s2old = smooth2[k];
      const double s1 = (in - 0.49751243781094534 * s2old - s1old) * smoothCoef[k] + s1old;
      smooth1[k] = s1 < 0.0 ? 0.0 : s1;
      const double s2raw = (s1 - s2old) * smoothCoef[k] + s2old;
      const double s2 = s2raw < 0.0 ? 0.0 : s2raw;
      smooth2[k] = s2;
      smoothMax[k] = smoothMax[k] < s2 ? s2 : smoothMax[k];
      level[k] = s2 * levelScale[k] * trimGain[k];
    }
    for (int k = 0; k < Lanes; ++k) envelope.StepLane(k, level[k]);
    for (int k = 0; k < Lanes; ++k) peakHold.StepLane(k, envelope.value[k]);
  }

 private:
  void LoadEnvelopes(const LevelDetector* d, int lanes) {
    for (int k = 0; k < lanes; ++k) {
      LoadEnvelopeLane(envelope, k, d[k].mEnvelope);
      LoadEnvelopeLane(peakHold, k, d[k].mPeakHold);
    }
  }
  static void LoadEnvelopeLane(EnvelopeLanes& e, int k, const EnvelopeFollower& f) {
    e.value[k] = EnvelopeValue(f);
    e.peak[k] = f.mPeak;
    e.attack[k] = LoadRelaxed(f.mAttackCoef);
    e.release[k] = LoadRelaxed(f.mReleaseCoef);
    e.holdSamples[k] = LoadRelaxed(f.mHoldSamples);
    e.holdCount[k] = f.mHoldCount;
    e.state[k] = f.mState;
  }
};

}  // namespace varnolt
