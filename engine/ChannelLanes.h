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
#include <type_traits>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/LaneVector.h"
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

// ProcessEnvelope with its decisions as selects, for one lane (T = double) or a group of
// lanes (T = a lane vector): every value is computed and then selected, each select by one
// comparison (the release and hold choices matter only while the input is not above the
// value), so the lane loops have no branches and vectorise (the engine builds these files
// without FP-trap assumptions). States and counts are held as doubles. Returns the new value.
template <class T>
[[gnu::always_inline]] inline T StepEnvelopeLanes(T x, T& value, T& peak, T& holdCount, T& state, T attack,
                                                  T release, T holdSamples) {
  const T zero{};
  const T attackState = Splat<T>(double(kEnvAttack));
  x = Abs(x);
  const T v = value;
  peak = Larger(x, peak);
  const T st = state;
  const auto rising = x > v;
  const auto attacking = st == attackState;
  // Counts and states are whole numbers from +0 up (never -0), so adding nothing is leaving
  // them as they are: one masked add each.
  const T heldCount = Pick(attacking, holdCount + 1.0, holdCount);
  // The hold elapsing now in the attack state starts the release at once.
  const auto expired = attacking & (heldCount > holdSamples);
  const auto moves = rising | expired | (st == Splat<T>(double(kEnvRelease)));
  // One form for attack and release: the coefficient is the only difference.
  const T moved = (v - x) * Pick(rising, attack, release) + x;
  T nv = Pick(moves, moved, v);
  nv = Pick(nv < Splat<T>(kEnvelopeFloor), zero, nv);
  value = nv;
  holdCount = Pick(rising, zero, heldCount);
  // Attack (1) becomes release (4) by adding 3.
  state = Pick(rising, attackState, Pick(expired, st + double(kEnvRelease - kEnvAttack), st));
  return nv;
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

  bool SharedTimes(int lanes) const { return SameInAllLanes({attack, release, holdSamples}, lanes); }

  // ProcessEnvelope of lane k with input x. A record steps faster with its predictable
  // branches (the sender path, by about a third), the lanes only without them.
  template <bool Shared = false>
  [[gnu::always_inline]] inline void StepLane(int k, double x) {
    StepEnvelopeLanes<double>(x, value[k], peak[k], holdCount[k], state[k], Coef<Shared>(attack, k),
                              Coef<Shared>(release, k), Coef<Shared>(holdSamples, k));
  }

  // The lanes [k0, k0 + kLanesIn<V>) as one group, held in registers over a run of frames.
  template <class V>
  struct Group {
    V value, peak, holdCount, state, attack, release, holdSamples;
    [[gnu::always_inline]] inline V Step(V x) {
      return StepEnvelopeLanes<V>(x, value, peak, holdCount, state, attack, release, holdSamples);
    }
  };
  template <class V>
  [[gnu::always_inline]] inline Group<V> LoadGroup(int k0) const {
    return {LoadLanes<V>(value + k0),  LoadLanes<V>(peak + k0),    LoadLanes<V>(holdCount + k0),
            LoadLanes<V>(state + k0),  LoadLanes<V>(attack + k0),  LoadLanes<V>(release + k0),
            LoadLanes<V>(holdSamples + k0)};
  }
  template <class V>
  [[gnu::always_inline]] inline void StoreGroup(int k0, const Group<V>& g) {
    StoreLanes(value + k0, g.value);
    StoreLanes(peak + k0, g.peak);
    StoreLanes(holdCount + k0, g.holdCount);
    StoreLanes(state + k0, g.state);
  }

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

  // The lanes [k0, k0 + kLanesIn<V>) as one group, held in registers over a run of frames.
  template <class V>
  struct Group {
    V x1, x2, y1, y2, b0, b1, b2, a1, a2;
    [[gnu::always_inline]] inline V Tick(V x) { return StepBiquad<V>(x, x1, x2, y1, y2, b0, b1, b2, a1, a2); }
    // Two frames: the second step reads the states in the other roles, so no state is moved.
    [[gnu::always_inline]] inline void Tick2(V& xa, V& xb) {
      const V ina = xa + kBiquadOffset;
      const V ya = BiquadOutput(ina, x1, x2, y1, y2, b0, b1, b2, a1, a2);
      const V inb = xb + kBiquadOffset;
      const V yb = BiquadOutput(inb, ina, x1, ya, y1, b0, b1, b2, a1, a2);
      x2 = ina;
      x1 = inb;
      y2 = ya;
      y1 = yb;
      xa = ya;
      xb = yb;
    }
  };
  template <class V>
  [[gnu::always_inline]] inline Group<V> LoadGroup(int k0) const {
    return {LoadLanes<V>(x1 + k0), LoadLanes<V>(x2 + k0), LoadLanes<V>(y1 + k0),
            LoadLanes<V>(y2 + k0), LoadLanes<V>(b0 + k0), LoadLanes<V>(b1 + k0),
            LoadLanes<V>(b2 + k0), LoadLanes<V>(a1 + k0), LoadLanes<V>(a2 + k0)};
  }
  template <class V>
  [[gnu::always_inline]] inline void StoreGroup(int k0, const Group<V>& g) {
    StoreLanes(x1 + k0, g.x1);
    StoreLanes(x2 + k0, g.x2);
    StoreLanes(y1 + k0, g.y1);
    StoreLanes(y2 + k0, g.y2);
  }
};

// Per-frame lane values of a run of frames: [frame][lane].
using LaneFrames = double (*)[kMaxLanes];
using ConstLaneFrames = const double (*)[kMaxLanes];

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
  // The speech filter of both sides for `count` frames of the lanes [k0, k0 + kLanesIn<V>),
  // the states in registers, the two sides' recursions side by side: a = |lowL(highL(left))|,
  // b likewise on the right. in(t, left, right) gives frame t's inputs, once per frame.
  template <class V, class Inputs>
  [[gnu::always_inline]] inline void FilterRun(Inputs in, LaneFrames a, LaneFrames b, int k0, int count) {
    auto hL = highL.LoadGroup<V>(k0);
    auto lL = lowL.LoadGroup<V>(k0);
    auto hR = highR.LoadGroup<V>(k0);
    auto lR = lowR.LoadGroup<V>(k0);
    int t = 0;
    for (; t + 2 <= count; t += 2) {
      V l0, l1, r0, r1;
      in(t, l0, r0);
      in(t + 1, l1, r1);
      hL.Tick2(l0, l1);
      hR.Tick2(r0, r1);
      lL.Tick2(l0, l1);
      lR.Tick2(r0, r1);
      StoreLanes(a[t] + k0, Abs(l0));
      StoreLanes(a[t + 1] + k0, Abs(l1));
      StoreLanes(b[t] + k0, Abs(r0));
      StoreLanes(b[t + 1] + k0, Abs(r1));
    }
    for (; t < count; ++t) {
      V l, r;
      in(t, l, r);
      StoreLanes(a[t] + k0, Abs(lL.Tick(hL.Tick(l))));
      StoreLanes(b[t] + k0, Abs(lR.Tick(hR.Tick(r))));
    }
    highL.StoreGroup(k0, hL);
    lowL.StoreGroup(k0, lL);
    highR.StoreGroup(k0, hR);
    lowR.StoreGroup(k0, lR);
  }

  // The level steps of G groups of lanes from k0 on, from the rectified sides a and b: peak
  // and smoother, level envelope, peak hold, the groups' recursions side by side. The level
  // envelope's values go to `env` when it is given.
  template <class V, int G>
  [[gnu::always_inline]] inline void LevelRun(ConstLaneFrames a, ConstLaneFrames b, LaneFrames env, int k0,
                                              int count) {
    constexpr int W = kLanesIn<V>;
    V pk[G], s1[G], s2[G], sMax[G], coef[G], scale[G], trim[G];
    EnvelopeLanes::Group<V> e[G], h[G];
    for (int i = 0; i < G; ++i) {
      const int k = k0 + i * W;
      pk[i] = LoadLanes<V>(peak + k);
      s1[i] = LoadLanes<V>(smooth1 + k);
      s2[i] = LoadLanes<V>(smooth2 + k);
      sMax[i] = LoadLanes<V>(smoothMax + k);
      coef[i] = LoadLanes<V>(smoothCoef + k);
      scale[i] = LoadLanes<V>(levelScale + k);
      trim[i] = LoadLanes<V>(trimGain + k);
      e[i] = envelope.LoadGroup<V>(k);
      h[i] = peakHold.LoadGroup<V>(k);
    }
    for (int t = 0; t < count; ++t) {
      for (int i = 0; i < G; ++i) {
        const int k = k0 + i * W;
        const V level = StepDetectorLevel<V>(LoadLanes<V>(a[t] + k), LoadLanes<V>(b[t] + k), pk[i], s1[i], s2[i],
                                             sMax[i], coef[i], scale[i], trim[i]);
        const V v = e[i].Step(level);
        h[i].Step(v);
        if (env) StoreLanes(env[t] + k, v);
      }
    }
    for (int i = 0; i < G; ++i) {
      const int k = k0 + i * W;
      StoreLanes(peak + k, pk[i]);
      StoreLanes(smooth1 + k, s1[i]);
      StoreLanes(smooth2 + k, s2[i]);
      StoreLanes(smoothMax + k, sMax[i]);
      envelope.StoreGroup(k, e[i]);
      peakHold.StoreGroup(k, h[i]);
    }
  }

  // ProcessLevelDetector of the lanes [0, lanes) for `count` frames: a filter pass and a
  // level pass per group of lanes; a and b take the rectified sides. inputs(k0) gives the
  // group's frame source for FilterRun, called once per frame.
  template <class V, class Inputs>
  [[gnu::always_inline]] inline void StepRuns(bool preFilter, Inputs inputs, LaneFrames a, LaneFrames b,
                                              LaneFrames env, int lanes, int count) {
    constexpr int W = kLanesIn<V>;
    for (int k0 = 0; k0 < lanes; k0 += W) {
      auto in = inputs(k0);
      if (preFilter) {
        FilterRun<V>(in, a, b, k0, count);
      } else {
        for (int t = 0; t < count; ++t) {
          V l, r;
          in(t, l, r);
          StoreLanes(a[t] + k0, Abs(l));
          StoreLanes(b[t] + k0, Abs(r));
        }
      }
    }
    int k0 = 0;
    for (; k0 + 2 * W <= lanes; k0 += 2 * W) LevelRun<V, 2>(a, b, env, k0, count);
    for (; k0 < lanes; k0 += W) LevelRun<V, 1>(a, b, env, k0, count);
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
