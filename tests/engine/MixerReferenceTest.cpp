// The mixer's channel lanes against a plain, sample-by-sample reading of the mixing
// rules on the engine's own records: the outputs and the record states must agree
// bit for bit in every mix mode and with every channel setting in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ChannelExchange.h"
#include "engine/ChannelRuns.h"
#include "engine/dsp/LoudestChannel.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Units.h"
#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

// The mixer path of one mixer instance, stepped on copies of its records.
struct ReferenceMixer {
  LevelDetector in[32], out[32], mainL, mainR;
  EnvelopeFollower gain[32], muteSolo[32];
  DelayLine delayL[32], delayR[32];

  explicit ReferenceMixer(const Engine& p) {
    for (int k = 0; k < 32; ++k) {
      in[k] = p.mInputDetectors[k];
      out[k] = p.mOutputDetectors[k];
      gain[k] = p.mGainSmoothers[k];
      muteSolo[k] = p.mMuteSoloSmoothers[k];
      for (auto [line, from] : {std::pair{&delayL[k], &p.mPreDelayL[k]}, std::pair{&delayR[k], &p.mPreDelayR[k]}}) {
        AllocateDelayLine(*line, from->mCapacity);
        line->mLength = from->mLength;
        std::memcpy(line->mBuffer, from->mBuffer, sizeof(double) * from->mCapacity);
        line->mPos = from->mPos;
      }
    }
    mainL = p.mMainDetectorL;
    mainR = p.mMainDetectorR;
  }

  // The mute and solo factors f of one sample.
  void MuteSoloFactors(const EngineSettings& p, int n, double* f) {
    bool anySolo = false;
    for (int k = 0; k < n; ++k) anySolo = anySolo || p.channels[k].solo != 0;
    for (int k = 0; k < n; ++k) {
      const ChannelSettings& ch = p.channels[k];
      const double target = anySolo ? (ch.solo ? 1.0 : 0.0) : (ch.mute ? 0.0 : 1.0);
      f[k] = ProcessEnvelope(muteSolo[k], target);
    }
  }

  // The channel gains g of one sample from the level envelopes' values and the mute and
  // solo factors f: shared out, moderator and bypass, then the gain envelopes.
  void ShareGains(const EngineSettings& p, int n, const double* f, double* g) {
    const double s = std::pow(10.0, static_cast<double>(p.balanceStrength));
    const double G = DbToLinear(p.noiseGateDb);
    const double modLin = DbToLinear(p.moderatorAttDb);
    const int mode = p.mixMode;
    const int m = p.moderatorChannel;
    double lv[32] = {};
    const bool prio = mode == kMixModePrio;
    const double floor = prio ? -144.0 : 0.0;
    const double gate = prio ? static_cast<double>(p.noiseGateDb) : G;
    for (int k = 0; k < 32; ++k) {
      const double e = EnvelopeValue(in[k].mEnvelope);
      if (k >= n) lv[k] = floor;
      else if (prio) lv[k] = 8.685889638065037 * std::log(std::fabs(f[k] * e));
      else if (mode == kMixModeOff) lv[k] = e;
      else lv[k] = f[k] * e;
    }
    bool modActive = false;
    if (m != 0 && m - 1 < n && lv[m - 1] > gate) {
      modActive = true;
      lv[m - 1] = floor;
    }
    for (int k = 0; k < n; ++k)
      if (gate > lv[k] || p.channels[k].bypass) lv[k] = floor;
    if (prio) {
      const int idx = FindLoudestChannel(lv, 32, p.noiseGateDb);
      if (idx >= 0 && idx < n) g[idx] = 1.0;
    } else if (mode == kMixModeOff) {
      double S = 0.0;
      for (int k = 0; k < n; ++k) S += lv[k];
      if (S > 0.0)
        for (int k = 0; k < n; ++k) g[k] = lv[k] > G ? 1.0 : 0.0;
    } else {
      double T = 0.0;
      int N = 0;
      for (int k = 0; k < n; ++k) {
        T += std::pow(lv[k], s);
        N += lv[k] > 0.0;
      }
      if (T > 0.0)
        for (int k = 0; k < n; ++k)
          g[k] = std::min((mode == kMixModeAuto ? N * std::pow(lv[k], s) : std::pow(lv[k], s)) / T, 1.0);
    }
    if (modActive) {
      const double a = p.moderatorAttDb < -23.9 ? 0.0 : modLin;
      for (int k = 0; k < n; ++k) g[k] *= a;
      g[m - 1] = 1.0;
    }
    for (int k = 0; k < n; ++k)
      if (p.channels[k].bypass) g[k] = 1.0;
    for (int k = 0; k < n; ++k) g[k] = f[k] * ProcessEnvelope(gain[k], std::fabs(g[k]));
  }

  void Process(const EngineSettings& p, double** inputs, int nIn, double** outputs, int nOut, int frames) {
    const int n = std::min(p.channelCount + 1, 32);
    const bool pf = p.preFilterActive == 1;
    const double vol = DbToLinear(p.mainVolumeDb);
    for (int j = 0; j < frames; ++j) {
      double x[64] = {}, g[32] = {}, f[32] = {};
      for (int i = 0; i < std::min(nIn, 64); ++i) x[i] = inputs[i][j];
      if (nIn == 1) x[1] = inputs[0][j];
      for (int k = 0; k < n; ++k)
        if (p.channels[k].mono) x[2 * k] = x[2 * k + 1] = (x[2 * k] + x[2 * k + 1]) * 0.5;
      MuteSoloFactors(p, n, f);
      for (int k = 0; k < n; ++k) {
        const double pre = DbToLinear(p.channels[k].preGainDb);
        x[2 * k] *= pre;
        x[2 * k + 1] *= pre;
      }
      for (int k = 0; k < n; ++k) {
        const double w = DbToLinear(p.channels[k].weightDb);
        ProcessLevelDetector(in[k], x[2 * k] * w, x[2 * k + 1] * w, pf);
      }
      ShareGains(p, n, f, g);

      for (int k = 0; k < n; ++k) {
        x[2 * k] = ProcessDelayLine(delayL[k], x[2 * k]);
        x[2 * k + 1] = ProcessDelayLine(delayR[k], x[2 * k + 1]);
      }
      for (int k = 0; k < n; ++k) ProcessLevelDetector(out[k], g[k] * x[2 * k], g[k] * x[2 * k + 1], pf);
      for (int k = 0; k < n; ++k) ApplyPanLaw(p.channels[k].panPct, x[2 * k], x[2 * k + 1]);

      if (p.multiChannelOutput) {
        double y[64];
        for (int i = 0; i < 64; ++i) y[i] = x[i] * g[i / 2];
        WriteMultiOutput(y, outputs, nOut, j, vol);
      } else {
        double L = 0.0, R = 0.0;
        for (int k = 0; k < 32; ++k) {
          L += g[k] * x[2 * k];
          R += g[k] * x[2 * k + 1];
        }
        WriteStereoOutput(L, R, outputs, nOut, j, vol);
      }
    }
  }

  // Reverse Mixing: the senders measure and apply, so the levels come from their slots
  // (before and after the sender's gain) and the host input passes through. slotGain gets
  // what the slots' gains hold after the block: the last frame's gains when the mixer hands
  // them back, else 1.
  void ProcessReverse(const EngineSettings& p, bool handsBackGains, const double* levelPre, const double* levelPost,
                      double** inputs, int nIn, double** outputs, int nOut, int frames, double* slotGain) {
    const int n = std::min(p.channelCount + 1, 32);
    const double vol = DbToLinear(p.mainVolumeDb);
    for (int j = 0; j < frames; ++j) {
      double x[64] = {}, g[32] = {}, f[32] = {};
      for (int i = 0; i < std::min(nIn, 64); ++i) x[i] = inputs[i][j];
      if (nIn == 1) x[1] = inputs[0][j];
      MuteSoloFactors(p, n, f);
      for (int k = 0; k < n; ++k) {
        SetEnvelopeValue(in[k].mEnvelope, levelPre[k]);
        ProcessEnvelope(in[k].mPeakHold, levelPre[k]);
      }
      ShareGains(p, n, f, g);
      for (int k = 0; k < n; ++k) {
        SetEnvelopeValue(out[k].mEnvelope, levelPost[k]);
        ProcessEnvelope(out[k].mPeakHold, levelPost[k]);
      }
      if (p.multiChannelOutput)
        WriteMultiOutput(x, outputs, nOut, j, vol);
      else
        WriteStereoOutput(x[0], x[1], outputs, nOut, j, vol);
      for (int k = 0; k < 32; ++k) slotGain[k] = handsBackGains ? g[k] : 1.0;
    }
  }

  // One output pair per channel: y[i] goes to output i; the main detectors measure silence.
  void WriteMultiOutput(const double* y, double** outputs, int nOut, int j, double vol) {
    for (int i = 0; i < std::min(std::max(nOut, 2), 64); ++i)  // one output: entry 1 is output 0 too
      outputs[nOut == 1 ? 0 : i][j] = y[i] * vol;
    ProcessLevelDetector(mainL, 0.0, 0.0, false);
    ProcessLevelDetector(mainR, 0.0, 0.0, false);
  }

  // Stereo: L and R on outputs 0 and 1 (one output: their sum), measured; the rest silent.
  void WriteStereoOutput(double L, double R, double** outputs, int nOut, int j, double vol) {
    if (nOut == 1) {
      const double o = (L + R) * vol;
      outputs[0][j] = o;
      ProcessLevelDetector(mainL, std::fabs(o), std::fabs(o), false);
      ProcessLevelDetector(mainR, std::fabs(o), std::fabs(o), false);
    } else {
      outputs[0][j] = L * vol;
      outputs[1][j] = R * vol;
      ProcessLevelDetector(mainL, std::fabs(L * vol), std::fabs(L * vol), false);
      ProcessLevelDetector(mainR, std::fabs(R * vol), std::fabs(R * vol), false);
      for (int i = 2; i < std::min(nOut, 64); ++i) outputs[i][j] = 0.0;
    }
  }
};

// Voiced, syllable-paced test speech, different on every channel; some channels
// pause, so gates and shares keep changing.
double Speech(int c, int t) {
  const double f0 = 90.0 + 13.0 * c;
  double v = 0.0;
  for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * f0 * h * t / 48000.0 + c) / h;
  const double env = std::sin(2 * M_PI * (2.0 + 0.37 * c) * t / 48000.0 + 0.5 * c);
  return 0.2 * v * (env > -0.2 ? env + 0.2 : 0.0) * (c % 3 == 2 ? 0.3 : 1.0);
}

struct ReferenceCase {
  std::string name;
  int mixMode;
  int channels;
  double strength = 0.0;
  bool preFilter = true;
  bool multiOutput = false;
  int preDelay = 0;
  int nOut = 64;
  int nIn = 64;
  int pluginMode = kPluginModeIntMixer;
};
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

// Every channel setting somewhere; attack, hold and release short enough to move within the run.
void ApplyCase(EngineRig& rig, const ReferenceCase& c) {
  EngineSettings& s = rig.settings;
  s.pluginMode = c.pluginMode;
  s.mixMode = c.mixMode;
  s.channelCount = c.channels - 1;
  s.balanceStrength = c.strength;
  s.preFilterActive = c.preFilter ? 1 : 0;
  s.multiChannelOutput = c.multiOutput ? 1 : 0;
  s.preDelayMode = c.preDelay;
  s.noiseGateDb = -40.0;
  s.attack = 0.02;
  s.hold = 0.05;
  s.release = 0.2;
  rig.UpdateTimes();
  s.mainVolumeDb = -3.0;
  s.channels[1].mono = 1;
  s.channels[2].preGainDb = 6.0;
  s.channels[3].weightDb = -9.5;
  s.channels[4].panPct = -60.0;
  s.channels[0].panPct = 100.0;
  s.channels[5].bypass = 1;
  s.channels[6].mute = 1;
  s.moderatorChannel = (c.channels > 9 ? 9 : 3) + 1;
  s.moderatorAttDb = -9.0;
}

// Blocks of every length class: single frames, odd lengths, longer than the hold.
constexpr int kBlockFrames[] = {512, 1, 333, 4096, 77, 512, 512, 2048};

class MixerReference : public ::testing::TestWithParam<ReferenceCase> {};

void CheckAgainstReference(const ReferenceCase& c) {
  EngineRig rig(c.nIn, c.nOut);
  EngineSettings& s = rig.settings;
  ApplyCase(rig, c);

  ReferenceMixer ref(rig.engine);
  std::vector<std::vector<double>> refOut(c.nOut);
  std::vector<double*> refPtr(c.nOut);
  int t = 0;
  for (int frames : kBlockFrames) {
    if (t > 6000) s.channels[7].solo = 1;  // solo arrives mid-run
    rig.Run(frames, [&](int ch, int j) { return Speech(ch, t + j); });
    for (int o = 0; o < c.nOut; ++o) {
      refOut[o].assign(frames, -7.0);
      refPtr[o] = refOut[o].data();
    }
    ref.Process(s, rig.inPtr.data(), c.nIn, refPtr.data(), c.nOut, frames);
    for (int o = 0; o < c.nOut; ++o)
      for (int j = 0; j < frames; ++j)
        ASSERT_EQ(rig.out[o][j], refOut[o][j]) << "output " << o << " sample " << t + j;
    t += frames;
  }
  double sum = 0.0;
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(EnvelopeValue(rig.engine.mGainSmoothers[k]), EnvelopeValue(ref.gain[k])) << k;
    EXPECT_EQ(EnvelopeValue(rig.engine.mInputDetectors[k].mEnvelope), EnvelopeValue(ref.in[k].mEnvelope)) << k;
    EXPECT_EQ(EnvelopeValue(rig.engine.mOutputDetectors[k].mPeakHold), EnvelopeValue(ref.out[k].mPeakHold)) << k;
    EXPECT_EQ(rig.engine.mInputDetectors[k].mFilters[7].mY1, ref.in[k].mFilters[7].mY1) << k;
    EXPECT_EQ(rig.engine.mGainSmoothers[k].mHoldCount, ref.gain[k].mHoldCount) << k;
    sum += EnvelopeValue(ref.gain[k]);
  }
  EXPECT_EQ(EnvelopeValue(rig.engine.mMainDetectorL.mEnvelope), EnvelopeValue(ref.mainL.mEnvelope));
  EXPECT_GT(sum, 0.0);  // the run did mix something
}

// Every instruction set the channel runs are built for that this CPU has, not just the one the
// library picks, so a fault in a build that other machines run shows here too.
template <class Check>
void ForEachInstructionSet(Check check) {
  const RunsIsa picked = ChannelRunsInUse();
  for (RunsIsa isa : {RunsIsa::kBase, RunsIsa::kAvx2, RunsIsa::kAvx512}) {
    if (!UseChannelRuns(isa)) continue;
    SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(isa)));
    check();
    if (::testing::Test::HasFatalFailure()) break;
  }
  UseChannelRuns(picked);
}

TEST_P(MixerReference, LanesMatchThePlainRulesBitForBit) {
  ForEachInstructionSet([] { CheckAgainstReference(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MixerReference,
    ::testing::Values(ReferenceCase{"AutoBal32", kMixModeAutoBal, 32}, ReferenceCase{"Auto12", kMixModeAuto, 12},
                      ReferenceCase{"Prio32", kMixModePrio, 32}, ReferenceCase{"Off5", kMixModeOff, 5},
                      ReferenceCase{"AutoBalStrength05", kMixModeAutoBal, 32, 0.5},
                      ReferenceCase{"AutoStrengthMinus03", kMixModeAuto, 16, -0.3},
                      ReferenceCase{"NoPreFilterShortDelay", kMixModeAutoBal, 20, 0.0, false, false, 1},
                      ReferenceCase{"MultiOutputLongDelay", kMixModeAuto, 32, 0.2, true, true, 2},
                      ReferenceCase{"OneOutput", kMixModeAutoBal, 8, 0.0, true, false, 0, 1},
                      ReferenceCase{"OneInOneOut", kMixModeAutoBal, 8, 0.0, true, false, 0, 1, 1},
                      ReferenceCase{"MultiOutputOneOutput", kMixModeAutoBal, 8, 0.0, true, true, 0, 1, 2}),
    [](const auto& info) { return info.param.name; });

// Reverse Mixing. The slots' levels of block b: they change from block to block and some
// channels fall silent or under the gate (0.01), so gates, shares, holds and releases move.
double SlotLevelPre(int k, int b) {
  switch ((3 * k + 5 * b) % 7) {
    case 0: return 0.0;
    case 1: return 0.004;
    default: return 0.02 * ((k + b) % 5 + 1) + 0.001 * k;
  }
}
double SlotLevelPost(int k, int b) { return SlotLevelPre(k, b) * (0.25 + 0.2 * ((k + 2 * b) % 4)); }

void ExpectSameEnvelope(const EnvelopeFollower& e, const EnvelopeFollower& r, const char* field, int k, int t) {
  ASSERT_EQ(EnvelopeValue(e), EnvelopeValue(r)) << field << " " << k << " value, frame " << t;
  ASSERT_EQ(e.mHoldCount, r.mHoldCount) << field << " " << k << " hold count, frame " << t;
  ASSERT_EQ(e.mState, r.mState) << field << " " << k << " state, frame " << t;
  ASSERT_EQ(e.mPeak, r.mPeak) << field << " " << k << " peak, frame " << t;
}

// The records the reverse path steps, engine against model, after the block ending before frame t.
void ExpectSameReverseRecords(const Engine& e, const ReferenceMixer& ref, int t) {
  for (int k = 0; k < 32; ++k) {
    ExpectSameEnvelope(e.mGainSmoothers[k], ref.gain[k], "gain envelope", k, t);
    ExpectSameEnvelope(e.mMuteSoloSmoothers[k], ref.muteSolo[k], "mute/solo envelope", k, t);
    ExpectSameEnvelope(e.mInputDetectors[k].mEnvelope, ref.in[k].mEnvelope, "input level", k, t);
    ExpectSameEnvelope(e.mInputDetectors[k].mPeakHold, ref.in[k].mPeakHold, "input peak hold", k, t);
    ExpectSameEnvelope(e.mOutputDetectors[k].mEnvelope, ref.out[k].mEnvelope, "output level", k, t);
    ExpectSameEnvelope(e.mOutputDetectors[k].mPeakHold, ref.out[k].mPeakHold, "output peak hold", k, t);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (auto [d, r, side] : {std::tuple{&e.mMainDetectorL, &ref.mainL, "main L"},
                            std::tuple{&e.mMainDetectorR, &ref.mainR, "main R"}}) {
    ExpectSameEnvelope(d->mEnvelope, r->mEnvelope, side, 0, t);
    ExpectSameEnvelope(d->mPeakHold, r->mPeakHold, side, 1, t);
    ASSERT_EQ(d->mSmooth2, r->mSmooth2) << side << " smoother, frame " << t;
  }
}

// What the slots hold after a block: the gains, and the channel settings the senders apply
// (active channels only; the others keep what a reset left).
void ExpectSlots(const EngineSettings& s, const double* gain, int t) {
  const int n = s.channelCount + 1;
  for (int k = 0; k < kExchangeSlotCount; ++k) {
    const ChannelExchangeSlot& slot = ExchangeSlot(k);
    const ChannelSettings& ch = s.channels[k];
    const bool active = k < n;
    ASSERT_EQ(static_cast<double>(slot.mGain), gain[k]) << "slot " << k << " gain, frame " << t;
    ASSERT_EQ(slot.mReverseMixing, active ? 1 : 0) << "slot " << k << " ReverseMixing, frame " << t;
    ASSERT_EQ(slot.mMono, active ? ch.mono : 0) << "slot " << k << " Mono, frame " << t;
    ASSERT_EQ(slot.mPreGainLin, active ? DbToLinear(ch.preGainDb) : 1.0) << "slot " << k << " PreGainLin, frame " << t;
    ASSERT_EQ(slot.mWeightLin, active ? DbToLinear(ch.weightDb) : 1.0) << "slot " << k << " WeightLin, frame " << t;
    ASSERT_EQ(slot.mPanPct, active ? ch.panPct : 0.0) << "slot " << k << " PanPct, frame " << t;
    ASSERT_EQ(slot.mPreFilterActive, active ? s.preFilterActive : 0) << "slot " << k << " PreFilterActive, frame " << t;
    ASSERT_EQ(slot.mAttack, active ? s.attack : 0.3) << "slot " << k << " Attack, frame " << t;
    ASSERT_EQ(slot.mHold, active ? s.hold : 0.0) << "slot " << k << " Hold, frame " << t;
    ASSERT_EQ(slot.mRelease, active ? s.release : 0.3) << "slot " << k << " Release, frame " << t;
  }
}

class MixerReverseReference : public ::testing::TestWithParam<ReferenceCase> {
 protected:
  void SetUp() override { ResetChannelExchange(); }
  void TearDown() override { ResetChannelExchange(); }
};

void CheckReverseAgainstReference(const ReferenceCase& c) {
  ResetChannelExchange();
  EngineRig rig(c.nIn, c.nOut);
  EngineSettings& s = rig.settings;
  ApplyCase(rig, c);
  s.reverseMixing = 1;
  // Reverse Mixing hands the gains back whatever this switch says; an Int. Mixer never does.
  s.propagateSenderGain = 0;
  const bool handsBackGains = c.pluginMode == kPluginModeExtMixer;

  ReferenceMixer ref(rig.engine);
  std::vector<std::vector<double>> refOut(c.nOut);
  std::vector<double*> refPtr(c.nOut);
  double slotGain[32];
  int t = 0, block = 0;
  bool released = false, held = false, shared = false;
  for (int frames : kBlockFrames) {
    if (t > 6000) s.channels[7].solo = 1;  // solo arrives mid-run
    double pre[32], post[32];
    for (int k = 0; k < 32; ++k) {
      ExchangeSlot(k).mLevelPre = pre[k] = SlotLevelPre(k, block);
      ExchangeSlot(k).mLevelPost = post[k] = SlotLevelPost(k, block);
    }
    rig.Run(frames, [&](int ch, int j) { return Speech(ch, t + j); });
    for (int o = 0; o < c.nOut; ++o) {
      refOut[o].assign(frames, -7.0);
      refPtr[o] = refOut[o].data();
    }
    ref.ProcessReverse(s, handsBackGains, pre, post, rig.inPtr.data(), c.nIn, refPtr.data(), c.nOut, frames, slotGain);
    for (int o = 0; o < c.nOut; ++o)
      for (int j = 0; j < frames; ++j)
        ASSERT_EQ(rig.out[o][j], refOut[o][j]) << "output " << o << " frame " << t + j;
    t += frames;
    ++block;
    ExpectSameReverseRecords(rig.engine, ref, t);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectSlots(s, slotGain, t);
    if (::testing::Test::HasFatalFailure()) return;
    for (int k = 0; k < c.channels; ++k) {
      const EnvelopeFollower& g = ref.gain[k];
      released = released || (g.mState == kEnvRelease && EnvelopeValue(g) > 0.0);
      held = held || (g.mState == kEnvAttack && g.mHoldCount > 0);
      shared = shared || (EnvelopeValue(g) > 0.01 && EnvelopeValue(g) < 0.99);
    }
  }
  // The run moved what it is meant to check.
  EXPECT_TRUE(released);
  EXPECT_TRUE(held);
  if (c.mixMode != kMixModePrio && c.mixMode != kMixModeOff) {
    EXPECT_TRUE(shared);
  }
}

// The reverse path is not built per instruction set; the loop keeps it covered if it becomes so.
TEST_P(MixerReverseReference, SlotLevelsMixAsThePlainRulesBitForBit) {
  ForEachInstructionSet([] { CheckReverseAgainstReference(GetParam()); });
}

// 5 and 8 channels run in 8 lanes, 12 and 16 in 16, 20 and 32 in 32.
INSTANTIATE_TEST_SUITE_P(
    Modes, MixerReverseReference,
    ::testing::Values(
        ReferenceCase{.name = "AutoBal32", .mixMode = kMixModeAutoBal, .channels = 32,
                      .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "Auto12", .mixMode = kMixModeAuto, .channels = 12, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "Prio32", .mixMode = kMixModePrio, .channels = 32, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "Off5", .mixMode = kMixModeOff, .channels = 5, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "AutoBalStrength05", .mixMode = kMixModeAutoBal, .channels = 32, .strength = 0.5,
                      .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "AutoStrengthMinus03NoPreFilter", .mixMode = kMixModeAuto, .channels = 16,
                      .strength = -0.3, .preFilter = false, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "MultiOutputLongDelay", .mixMode = kMixModeAuto, .channels = 20, .strength = 0.2,
                      .multiOutput = true, .preDelay = 2, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "OneOutput", .mixMode = kMixModeAutoBal, .channels = 8, .nOut = 1,
                      .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "OneInOneOut", .mixMode = kMixModeAutoBal, .channels = 8, .nOut = 1, .nIn = 1,
                      .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "MultiOutputOneOutput", .mixMode = kMixModeAutoBal, .channels = 8,
                      .multiOutput = true, .nOut = 1, .nIn = 2, .pluginMode = kPluginModeExtMixer},
        ReferenceCase{.name = "IntMixerHandsBackUnity", .mixMode = kMixModeAutoBal, .channels = 20,
                      .pluginMode = kPluginModeIntMixer}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnolt::test
