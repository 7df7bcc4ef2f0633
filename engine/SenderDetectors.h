#pragma once
// A sender's two detectors, before and after the gain the mixer hands back. At unity (gain
// exactly 1, weight 1) both read the same samples; while their records also hold the same
// state they step alike, so a block steps the first and copies it to the second. Over a
// block the detectors' running values are held in registers (HeldDetector, HeldDetectorPair).
#include <bit>
#include <cstdint>
#include <utility>

#include "engine/dsp/LaneVector.h"
#include "engine/dsp/LevelDetector.h"

namespace varnolt {

// Bit for bit, so +0 and -0 differ.
inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

inline bool SameEnvelopeState(const EnvelopeFollower& a, const EnvelopeFollower& b) {
  return SameBits(EnvelopeValue(a), EnvelopeValue(b)) && SameBits(a.mPeak, b.mPeak) &&
         SameBits(LoadRelaxed(a.mAttackCoef), LoadRelaxed(b.mAttackCoef)) &&
         SameBits(LoadRelaxed(a.mReleaseCoef), LoadRelaxed(b.mReleaseCoef)) &&
         LoadRelaxed(a.mHoldSamples) == LoadRelaxed(b.mHoldSamples) && a.mHoldCount == b.mHoldCount &&
         a.mState == b.mState;
}

// The speech filter's sections a detector runs: 0 and 6 on the left, 1 and 7 on the right.
inline constexpr int kDetectorRunningFilters[] = {0, 1, kDetectorLowPassFirst, kDetectorLowPassFirst + 1};

// True when a ProcessLevelDetector step of a and of b with the same inputs leaves them the same:
// every value the step reads is the same in both (the filters' only when they run).
inline bool SameDetectorState(const LevelDetector& a, const LevelDetector& b, bool filters) {
  if (!(SameBits(a.mPeak, b.mPeak) && SameBits(a.mSmooth1, b.mSmooth1) && SameBits(a.mSmooth2, b.mSmooth2) &&
        SameBits(a.mSmoothMax, b.mSmoothMax) && SameBits(a.mSmoothCoef, b.mSmoothCoef) &&
        SameBits(a.mLevelScale, b.mLevelScale) && SameBits(a.mTrimGain, b.mTrimGain) &&
        SameEnvelopeState(a.mEnvelope, b.mEnvelope) && SameEnvelopeState(a.mPeakHold, b.mPeakHold)))
    return false;
  if (!filters) return true;
  for (int i : kDetectorRunningFilters) {
    const BiquadSection &f = a.mFilters[i], &g = b.mFilters[i];
    if (f.mType != g.mType || !SameBits(f.mX1, g.mX1) || !SameBits(f.mX2, g.mX2) || !SameBits(f.mY1, g.mY1) ||
        !SameBits(f.mY2, g.mY2))
      return false;
    for (int c : {kB0, kB1, kB2, kA1, kA2})
      if (!SameBits(f.mCoefs[c], g.mCoefs[c])) return false;
  }
  return true;
}

// What a step writes, from `from` to `to`.
inline void CopyDetectorState(const LevelDetector& from, LevelDetector& to, bool filters) {
  to.mPeak = from.mPeak;
  to.mSmooth1 = from.mSmooth1;
  to.mSmooth2 = from.mSmooth2;
  to.mSmooth2Copy = from.mSmooth2Copy;
  to.mSmoothMax = from.mSmoothMax;
  for (auto [f, t] : {std::pair{&from.mEnvelope, &to.mEnvelope}, std::pair{&from.mPeakHold, &to.mPeakHold}}) {
    SetEnvelopeValue(*t, EnvelopeValue(*f));
    t->mPeak = f->mPeak;
    t->mHoldCount = f->mHoldCount;
    t->mState = f->mState;
  }
  if (!filters) return;
  for (int i : kDetectorRunningFilters) {
    const BiquadSection& f = from.mFilters[i];
    BiquadSection& t = to.mFilters[i];
    t.mX1 = f.mX1;
    t.mX2 = f.mX2;
    t.mIn = f.mIn;
    t.mY1 = f.mY1;
    t.mY2 = f.mY2;
    t.mOut = f.mOut;
  }
}

// An envelope's running values and times copied into locals.
struct HeldEnvelope {
  double value, peak;
  int32_t holdCount, state;
  const double attack, release;
  const int32_t holdSamples;

  explicit HeldEnvelope(const EnvelopeFollower& f)
      : value(EnvelopeValue(f)),
        peak(f.mPeak),
        holdCount(f.mHoldCount),
        state(f.mState),
        attack(LoadRelaxed(f.mAttackCoef)),
        release(LoadRelaxed(f.mReleaseCoef)),
        holdSamples(LoadRelaxed(f.mHoldSamples)) {}
  [[gnu::always_inline]] inline double Step(double x) {
    return StepEnvelope(x, value, peak, holdCount, state, attack, release, holdSamples);
  }
  void Store(EnvelopeFollower& f) const {
    SetEnvelopeValue(f, value);
    f.mPeak = peak;
    f.mHoldCount = holdCount;
    f.mState = state;
  }
};

// One detector without the speech filter, its running values and times copied into locals
// for a run of frames, so its serial chains (the smoother, the envelopes) run from register
// to register instead of through the record; Store writes back what the steps changed.
// Each step is ProcessLevelDetector's.
class HeldDetector {
 public:
  [[gnu::always_inline]] inline explicit HeldDetector(const LevelDetector& d)
      : mPeak(d.mPeak),
        mSmooth1(d.mSmooth1),
        mSmooth2(d.mSmooth2),
        mSmoothMax(d.mSmoothMax),
        mSmoothCoef(d.mSmoothCoef),
        mLevelScale(d.mLevelScale),
        mTrimGain(d.mTrimGain),
        mEnvelope(d.mEnvelope),
        mPeakHold(d.mPeakHold) {}

  [[gnu::always_inline]] inline void Step(double left, double right) {
    const double level = StepDetectorLevel<double>(std::fabs(left), std::fabs(right), mPeak, mSmooth1, mSmooth2,
                                                   mSmoothMax, mSmoothCoef, mLevelScale, mTrimGain);
    mPeakHold.Step(mEnvelope.Step(level));
  }

  [[gnu::always_inline]] inline void Store(LevelDetector& d) const {
    d.mPeak = mPeak;
    d.mSmooth1 = mSmooth1;
    d.mSmooth2 = d.mSmooth2Copy = mSmooth2;
    d.mSmoothMax = mSmoothMax;
    mEnvelope.Store(d.mEnvelope);
    mPeakHold.Store(d.mPeakHold);
  }

 private:
  double mPeak, mSmooth1, mSmooth2, mSmoothMax;
  const double mSmoothCoef, mLevelScale, mTrimGain;
  HeldEnvelope mEnvelope, mPeakHold;
};

// Both detectors held likewise, their smoothers side by side in one lane vector (lane 0 the
// detector before the gain, lane 1 the one after it): the two serial smoother chains take the
// instructions of one. The speech filter, when it runs, steps on the records.
class HeldDetectorPair {
 public:
  using V = LaneVector2;

  [[gnu::always_inline]] inline HeldDetectorPair(LevelDetector& in, LevelDetector& out)
      : mIn(in),
        mOut(out),
        mPeak{in.mPeak, out.mPeak},
        mSmooth1{in.mSmooth1, out.mSmooth1},
        mSmooth2{in.mSmooth2, out.mSmooth2},
        mSmoothMax{in.mSmoothMax, out.mSmoothMax},
        mSmoothCoef{in.mSmoothCoef, out.mSmoothCoef},
        mLevelScale{in.mLevelScale, out.mLevelScale},
        mTrimGain{in.mTrimGain, out.mTrimGain},
        mEnvelopeIn(in.mEnvelope),
        mPeakHoldIn(in.mPeakHold),
        mEnvelopeOut(out.mEnvelope),
        mPeakHoldOut(out.mPeakHold) {}

  // One sample of each detector: inL and inR before the gain, outL and outR after it.
  [[gnu::always_inline]] inline void Step(double inL, double inR, double outL, double outR, bool preFilter) {
    if (preFilter) {
      FilterDetectorInputs(mIn, inL, inR);
      FilterDetectorInputs(mOut, outL, outR);
    }
    const V level = StepDetectorLevel<V>(Abs(V{inL, outL}), Abs(V{inR, outR}), mPeak, mSmooth1, mSmooth2,
                                         mSmoothMax, mSmoothCoef, mLevelScale, mTrimGain);
    mPeakHoldIn.Step(mEnvelopeIn.Step(level[0]));
    mPeakHoldOut.Step(mEnvelopeOut.Step(level[1]));
  }

  [[gnu::always_inline]] inline void Store() const {
    int lane = 0;
    for (LevelDetector* d : {&mIn, &mOut}) {
      d->mPeak = mPeak[lane];
      d->mSmooth1 = mSmooth1[lane];
      d->mSmooth2 = d->mSmooth2Copy = mSmooth2[lane];
      d->mSmoothMax = mSmoothMax[lane];
      ++lane;
    }
    mEnvelopeIn.Store(mIn.mEnvelope);
    mPeakHoldIn.Store(mIn.mPeakHold);
    mEnvelopeOut.Store(mOut.mEnvelope);
    mPeakHoldOut.Store(mOut.mPeakHold);
  }

 private:
  LevelDetector& mIn;
  LevelDetector& mOut;
  V mPeak, mSmooth1, mSmooth2, mSmoothMax;
  const V mSmoothCoef, mLevelScale, mTrimGain;
  HeldEnvelope mEnvelopeIn, mPeakHoldIn, mEnvelopeOut, mPeakHoldOut;
};

}  // namespace varnolt
