/*
 * Tests the envelope follower's state machine. ProcessEnvelope rectifies its input and moves the
 * value by v = (v - in) * coef + in, using the attack coefficient on a rise. After a rise the
 * value holds for mHoldSamples samples, then releases toward the input with the release
 * coefficient. Values below a small floor become exactly zero, and an idle follower never falls.
 * Other cases cover what ClearEnvelope keeps and how times in seconds become coefficients and
 * sample counts.
 */
#include "engine/dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

namespace varnolt {
namespace {

// Clears before setting times, so each follower starts idle at zero.
EnvelopeFollower MakeFollower(double attack, double release, int hold) {
  EnvelopeFollower f;
  ClearEnvelope(f);
  SetEnvelopeTimes(f, attack, release, hold);
  return f;
}

TEST(EnvelopeFollowerTest, ReleaseStartsOnTheSampleAfterTheHold) {
  for (int hold : {0, 1, 5, 100}) {
    EnvelopeFollower f = MakeFollower(0.0, 0.5, hold);
    // An attack coefficient of 0 jumps to the input at once.
    EXPECT_EQ(ProcessEnvelope(f, 1.0), 1.0);
    EXPECT_EQ(f.mState, kEnvAttack);
    for (int n = 1; n <= hold; ++n) {
      EXPECT_EQ(ProcessEnvelope(f, 0.2), 1.0) << "hold " << hold << " sample " << n;
      EXPECT_EQ(f.mState, kEnvAttack);
    }
    // Sample hold + 1: released on the same sample it changes state.
    EXPECT_EQ(ProcessEnvelope(f, 0.2), (1.0 - 0.2) * 0.5 + 0.2) << "hold " << hold;
    EXPECT_EQ(f.mState, kEnvRelease);
    // The hold count ends at hold + 1 because the first releasing sample is counted as well.
    EXPECT_EQ(f.mHoldCount, hold + 1);
    // Second release step: (0.6 - 0.2) * 0.5 + 0.2 = 0.4.
    EXPECT_EQ(ProcessEnvelope(f, 0.2), (0.6 - 0.2) * 0.5 + 0.2);
  }
}

TEST(EnvelopeFollowerTest, InputEqualToTheEnvelopeIsNotARise) {
  EnvelopeFollower f = MakeFollower(0.0, 0.5, 2);
  ProcessEnvelope(f, 0.8);
  ProcessEnvelope(f, 0.8);  // equal: counts towards the hold
  ProcessEnvelope(f, 0.8);
  // The rise sets the count to 0, and the two equal samples raise it to 2.
  EXPECT_EQ(f.mHoldCount, 2);
  EXPECT_EQ(ProcessEnvelope(f, 0.8), 0.8);  // released, but towards the same value
  EXPECT_EQ(f.mState, kEnvRelease);
  EXPECT_EQ(ProcessEnvelope(f, 0.9), 0.9);  // a real rise restarts the hold
  EXPECT_EQ(f.mHoldCount, 0);
  EXPECT_EQ(f.mState, kEnvAttack);
}

TEST(EnvelopeFollowerTest, AttackCoefficientShapesTheRise) {
  EnvelopeFollower f = MakeFollower(0.5, 0.0, 0);
  // Worked example: |-1| = 1, so (0 - 1) * 0.5 + 1 = 0.5, followed by 0.75 and 0.875. mPeak
  // records the largest rectified input.
  EXPECT_EQ(ProcessEnvelope(f, -1.0), 0.5);  // rectified
  EXPECT_EQ(ProcessEnvelope(f, 1.0), 0.75);
  EXPECT_EQ(ProcessEnvelope(f, 1.0), 0.875);
  EXPECT_EQ(f.mPeak, 1.0);
}

TEST(EnvelopeFollowerTest, ValuesBelowTheFloorSnapToZero) {
  // While holding: the rise itself lands below the floor.
  EnvelopeFollower holding = MakeFollower(0.0, 0.5, 1000);
  // 5e-9 lies below the floor and gives 0, while 2e-8 is kept as it is.
  EXPECT_EQ(ProcessEnvelope(holding, 5e-9), 0.0);
  EXPECT_EQ(ProcessEnvelope(holding, 2e-8), 2e-8);
  EXPECT_EQ(holding.mState, kEnvAttack);

  // While releasing: the decay ends at exactly 0, not in a denormal tail.
  EnvelopeFollower releasing = MakeFollower(0.0, 0.5, 0);
  ProcessEnvelope(releasing, 1.0);
  int steps = 0;
  double v = 1.0;
  // The cap of 100 steps makes a decay that never reaches zero fail on `steps` instead of looping
  // forever.
  while (v > 0.0 && steps < 100) {
    v = ProcessEnvelope(releasing, 0.0);
    ++steps;
  }
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(steps, 27);  // 0.5^26 = 1.49e-8 stays, 0.5^27 = 7.5e-9 snaps
}

TEST(EnvelopeFollowerTest, IdleFollowerDoesNotFall) {
  EnvelopeFollower f = MakeFollower(0.5, 0.5, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ProcessEnvelope(f, 0.0), 0.0);
  EXPECT_EQ(f.mState, kEnvIdle);
  SetEnvelopeValue(f, 0.4);  // a level that arrived already measured
  // The input 0.1 is below the value of 0.4, but an idle follower does not release, so the value
  // stays.
  EXPECT_EQ(ProcessEnvelope(f, 0.1), 0.4);
  EXPECT_EQ(f.mState, kEnvIdle);
}

TEST(EnvelopeFollowerTest, ClearKeepsTimesAndHoldCount) {
  EnvelopeFollower f = MakeFollower(0.25, 0.75, 7);
  ProcessEnvelope(f, 1.0);
  ProcessEnvelope(f, 0.0);
  ProcessEnvelope(f, 0.0);
  // One rise followed by two zeros leaves the hold count at 2. Clearing resets the value, peak,
  // state and mInvert but keeps the hold count and the times.
  ClearEnvelope(f);
  EXPECT_EQ(f.mValue, 0.0);
  EXPECT_EQ(f.mPeak, 0.0);
  EXPECT_EQ(f.mState, kEnvIdle);
  EXPECT_EQ(f.mInvert, 0);
  EXPECT_EQ(f.mDbFactor, 8.685889638065037);
  EXPECT_EQ(f.mHoldCount, 2);
  EXPECT_EQ(f.mAttackCoef, 0.25);
  EXPECT_EQ(f.mReleaseCoef, 0.75);
  EXPECT_EQ(f.mHoldSamples, 7);
}

TEST(EnvelopeFollowerTest, TimesInSeconds) {
  EnvelopeFollower f;
  // The arguments are rate, attack, hold and release. Attack is 480 samples, giving 10^(-1/480),
  // and a hold of 0.5 s at 48 kHz is 24000 samples. Zero times give coefficients of 0 and no hold.
  SetEnvelopeTimesSeconds(f, 48000.0, 0.01, 0.5, 0.3);
  EXPECT_EQ(f.mAttackCoef, std::pow(10.0, -1.0 / (48000.0 * 0.01)));
  EXPECT_EQ(f.mReleaseCoef, std::pow(10.0, -1.0 / (48000.0 * 0.3)));
  EXPECT_EQ(f.mHoldSamples, 24000);
  SetEnvelopeTimesSeconds(f, 48000.0, 0.0, 0.0, 0.0);
  EXPECT_EQ(f.mAttackCoef, 0.0);
  EXPECT_EQ(f.mReleaseCoef, 0.0);
  EXPECT_EQ(f.mHoldSamples, 0);
}

}  // namespace
}  // namespace varnolt
