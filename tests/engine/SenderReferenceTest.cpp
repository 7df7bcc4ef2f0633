// The send modes against a plain, sample-by-sample reading of the sender's rules on copies
// of the engine's own records: the audio, the levels handed to the mixer and the record
// states must agree bit for bit, with and without the mixer's Reverse Mixing settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ChannelExchange.h"
#include "engine/EngineGuards.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Units.h"
#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

// One sender, stepped on copies of its records.
struct ReferenceSender {
  LevelDetector in, out;
  OnePoleSmoother gain;
  double attack, hold, release;

  explicit ReferenceSender(const Engine& e)
      : in(e.mSendInDetector),
        out(e.mSendOutDetector),
        gain(e.mSendGainSmoother),
        attack(e.mSenderAttack),
        hold(e.mSenderHold),
        release(e.mSenderRelease) {}

  // sends: this sender holds its slot (else it plays its track unchanged).
  void Process(const ChannelExchangeSlot& slot, bool sends, double** inputs, int nIn, double** outputs, int nOut,
               int frames) {
    const double received = sends ? std::fabs(static_cast<double>(slot.mGain)) : 1.0;
    const bool reverse = sends && slot.mReverseMixing > 0;
    const double preGain = reverse ? static_cast<double>(slot.mPreGainLin) : 1.0;
    const double weight = reverse ? static_cast<double>(slot.mWeightLin) : 1.0;
    const double pan = reverse ? static_cast<double>(slot.mPanPct) : 0.0;
    const bool filter = reverse && slot.mPreFilterActive > 0;
    const bool mono = reverse && slot.mMono > 0;
    if (reverse && (std::fabs(slot.mAttack - attack) > 0.001 || std::fabs(slot.mHold - hold) > 0.001 ||
                    std::fabs(slot.mRelease - release) > 0.001)) {
      attack = slot.mAttack;
      hold = slot.mHold;
      release = slot.mRelease;
      for (LevelDetector* d : {&in, &out})
        SetEnvelopeTimes(d->mEnvelope, std::pow(10.0, -1.0 / (attack * d->mSampleRate)),
                         std::pow(10.0, -1.0 / (release * d->mSampleRate)), SampleCount(d->mSampleRate, hold));
    }
    const bool stereo = nIn > 1 && nOut > 1;
    for (int j = 0; j < frames; ++j) {
      double L = EngineInput(inputs[0][j]);
      double R = EngineInput(inputs[stereo ? 1 : 0][j]);
      if (mono) L = R = (L + R) * 0.5;
      L *= preGain;
      R *= preGain;
      ProcessLevelDetector(in, L * weight, R * weight, filter);
      const double g = ProcessSmoother(gain, received);
      double oL = g * L, oR = g * R;
      ProcessLevelDetector(out, oL, oR, filter);
      ApplyPanLaw(pan, oL, oR);
      outputs[0][j] = oL;
      if (stereo) outputs[1][j] = oR;
    }
  }
};

// Voiced test speech with pauses, so the detectors rise, hold and release; one sample of
// each kind a host may wrongly hand over.
double Speech(int c, int t) {
  if (t == 5000 + c) return std::numeric_limits<double>::quiet_NaN();
  if (t == 9000) return 3e9;
  const double f0 = 110.0 + 17.0 * c;
  double v = 0.0;
  for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * f0 * h * t / 48000.0 + c) / h;
  const double env = std::sin(2 * M_PI * 3.1 * t / 48000.0 + 0.7 * c);
  return 0.3 * v * (env > 0.1 ? env : 0.0);
}

// What the mixer hands over block by block: gains that move and then rest, so the
// sender's glide both moves and settles; or unity (what a sender gets when no gain is handed
// back) with one excursion.
constexpr double kMovingGains[] = {1.0, 0.25, 0.25, -0.8, 0.0, 0.5, 0.5, 0.5, 1.0, 0.7};
constexpr double kMostlyUnityGains[] = {1.0, 1.0, 1.0, 1.0, 1.0, 0.5, 1.0, 1.0, 1.0, 1.0};
double MixerGain(int block, bool mostlyUnity) {
  const int i = block % 10;
  return mostlyUnity ? kMostlyUnityGains[i] : kMovingGains[i];
}

struct SenderCase {
  std::string name;
  bool reverse = false;  // the mixer's Reverse Mixing with the settings below
  bool preFilter = false;
  bool mono = false;
  double preGain = 1.0, weight = 1.0, panPct = 0.0;
  int nIn = 2, nOut = 2;
  bool secondOnSlot = false;  // a second sender on a slot another one holds
  bool mostlyUnity = false;   // the gain handed back stays 1 but for one block
};
void PrintTo(const SenderCase& c, std::ostream* os) { *os << c.name; }

void ExpectSameEnvelope(const EnvelopeFollower& e, const EnvelopeFollower& r, const std::string& what) {
  EXPECT_EQ(EnvelopeValue(e), EnvelopeValue(r)) << what << " value";
  EXPECT_EQ(e.mPeak, r.mPeak) << what << " peak";
  EXPECT_EQ(e.mHoldCount, r.mHoldCount) << what << " hold count";
  EXPECT_EQ(e.mState, r.mState) << what << " state";
  EXPECT_EQ(e.mAttackCoef, r.mAttackCoef) << what << " attack";
  EXPECT_EQ(e.mHoldSamples, r.mHoldSamples) << what << " hold";
}

void ExpectSameDetector(const LevelDetector& e, const LevelDetector& r, const std::string& what) {
  EXPECT_EQ(e.mSmooth1, r.mSmooth1) << what;
  EXPECT_EQ(e.mSmooth2, r.mSmooth2) << what;
  EXPECT_EQ(e.mSmooth2Copy, r.mSmooth2Copy) << what;
  EXPECT_EQ(e.mSmoothMax, r.mSmoothMax) << what;
  EXPECT_EQ(e.mPeak, r.mPeak) << what;
  ExpectSameEnvelope(e.mEnvelope, r.mEnvelope, what + " envelope");
  ExpectSameEnvelope(e.mPeakHold, r.mPeakHold, what + " peak hold");
  for (int i = 0; i < kDetectorFilterCount; ++i) {
    const BiquadSection &f = e.mFilters[i], &g = r.mFilters[i];
    const std::string section = what + " filter " + std::to_string(i);
    EXPECT_EQ(f.mX1, g.mX1) << section;
    EXPECT_EQ(f.mX2, g.mX2) << section;
    EXPECT_EQ(f.mY1, g.mY1) << section;
    EXPECT_EQ(f.mY2, g.mY2) << section;
    EXPECT_EQ(f.mIn, g.mIn) << section;
    EXPECT_EQ(f.mOut, g.mOut) << section;
  }
}

// Blocks of every length class: single frames, odd lengths, longer than the hold.
constexpr int kBlockFrames[] = {512, 1, 333, 4096, 77, 512, 512, 2048, 512, 3000, 64};
constexpr int kSlot = 6;

class SenderReference : public ::testing::TestWithParam<SenderCase> {
 protected:
  void SetUp() override {
    ResetChannelExchange();
    for (int k = 0; k < kExchangeSlotCount; ++k) ExchangeSlot(k).mMixerHeld = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_P(SenderReference, PlaysAndMeasuresAsThePlainRulesBitForBit) {
  const SenderCase& c = GetParam();
  ChannelExchangeSlot& slot = ExchangeSlot(kSlot);
  EngineRig holder(2, 2);  // holds the slot first when the case asks for a second sender
  holder.settings.pluginMode = kPluginModeSendCh1 + kSlot;
  EngineRig rig(c.nIn, c.nOut);
  rig.settings.pluginMode = kPluginModeSendCh1 + kSlot;
  rig.settings.preFilterActive = 1;  // a sender's own setting: only the mixer's counts
  ReferenceSender ref(rig.engine);

  std::vector<std::vector<double>> refOut(c.nOut);
  std::vector<double*> refPtr(c.nOut);
  int t = 0, block = 0;
  bool released = false, held = false;
  for (int frames : kBlockFrames) {
    slot.mGain = MixerGain(block, c.mostlyUnity);
    if (c.reverse) {
      slot.mReverseMixing = 1;
      slot.mPreFilterActive = c.preFilter ? 1 : 0;
      slot.mMono = c.mono ? 1 : 0;
      slot.mPreGainLin = c.preGain;
      slot.mWeightLin = c.weight;
      slot.mPanPct = c.panPct;
      // New times part-way through; a change within the tolerance keeps the coefficients.
      slot.mAttack = block < 4 ? 0.02 : 0.0105;
      slot.mHold = block < 4 ? 0.01 : (block < 6 ? 0.0102 : 0.05);
      slot.mRelease = 0.08;
    }
    const auto fill = [&](int ch, int j) { return Speech(ch, t + j); };
    if (c.secondOnSlot) holder.Run(frames, fill);
    rig.Run(frames, fill);
    for (int o = 0; o < c.nOut; ++o) {
      refOut[o].assign(frames, -7.0);
      refPtr[o] = refOut[o].data();
    }
    ref.Process(slot, !c.secondOnSlot, rig.inPtr.data(), c.nIn, refPtr.data(), c.nOut, frames);
    for (int o = 0; o < c.nOut; ++o)
      for (int j = 0; j < frames; ++j)
        ASSERT_EQ(rig.out[o][j], refOut[o][j]) << "output " << o << " frame " << t + j;
    t += frames;
    ++block;

    SCOPED_TRACE("after frame " + std::to_string(t));
    ExpectSameDetector(rig.engine.mSendInDetector, ref.in, "send-in detector");
    ExpectSameDetector(rig.engine.mSendOutDetector, ref.out, "send-out detector");
    EXPECT_EQ(SmootherValue(rig.engine.mSendGainSmoother), SmootherValue(ref.gain));
    EXPECT_EQ(rig.engine.mSendGainSmoother.mPeak, ref.gain.mPeak);
    if (!c.secondOnSlot) {
      EXPECT_EQ(static_cast<double>(slot.mLevelPre), EnvelopeValue(ref.in.mEnvelope));
      EXPECT_EQ(static_cast<double>(slot.mLevelPost), EnvelopeValue(ref.out.mEnvelope));
    }
    if (::testing::Test::HasFailure()) return;
    for (const LevelDetector* d : {&ref.in, &ref.out}) {
      released = released || (d->mEnvelope.mState == kEnvRelease && EnvelopeValue(d->mEnvelope) > 0.0);
      held = held || (d->mEnvelope.mState == kEnvAttack && d->mEnvelope.mHoldCount > 0);
    }
  }
  // The run moved what it is meant to check.
  EXPECT_TRUE(released);
  EXPECT_GT(EnvelopeValue(ref.out.mEnvelope), 0.0);
  if (c.reverse && !c.secondOnSlot) {  // only the slot's times hold
    EXPECT_TRUE(held);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SenderReference,
    ::testing::Values(
        SenderCase{.name = "Plain"},
        SenderCase{.name = "ReverseFilterMonoPanLeft", .reverse = true, .preFilter = true, .mono = true,
                   .preGain = 2.0, .weight = 0.33, .panPct = -60.0},
        SenderCase{.name = "ReversePanRight", .reverse = true, .preGain = 0.5, .weight = 3.0, .panPct = 100.0},
        SenderCase{.name = "ReverseFilterOneInOneOut", .reverse = true, .preFilter = true, .panPct = 30.0,
                   .nIn = 1, .nOut = 1},
        SenderCase{.name = "OneInTwoOut", .nIn = 1, .nOut = 2},
        SenderCase{.name = "TwoInOneOut", .reverse = true, .preFilter = true, .nIn = 2, .nOut = 1},
        SenderCase{.name = "UnityGain", .mostlyUnity = true},
        SenderCase{.name = "UnityGainOneInOneOut", .nIn = 1, .nOut = 1, .mostlyUnity = true},
        SenderCase{.name = "ReverseUnityFilterMono", .reverse = true, .preFilter = true, .mono = true,
                   .preGain = 2.0, .mostlyUnity = true},
        SenderCase{.name = "SecondSenderOnTakenSlot", .reverse = true, .preFilter = true, .preGain = 2.0,
                   .secondOnSlot = true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnolt::test
