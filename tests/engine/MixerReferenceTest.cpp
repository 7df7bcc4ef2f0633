// The mixer's channel lanes against a plain, sample-by-sample reading of the mixing
// rules on the engine's own records: the outputs and the record states must agree
// bit for bit in every mix mode and with every channel setting in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ChannelRuns.h"
#include "engine/dsp/LoudestChannel.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/Units.h"
#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

// The mixer path of one Int. Mixer instance, stepped on copies of its records.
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

  void Process(const EngineSettings& p, double** inputs, int nIn, double** outputs, int nOut, int frames) {
    const int n = std::min(p.channelCount + 1, 32);
    const bool pf = p.preFilterActive == 1;
    const double s = std::pow(10.0, static_cast<double>(p.balanceStrength));
    const double G = DbToLinear(p.noiseGateDb);
    const double modLin = DbToLinear(p.moderatorAttDb);
    const double vol = DbToLinear(p.mainVolumeDb);
    const int mode = p.mixMode;
    const int m = p.moderatorChannel;
    bool anySolo = false;
    for (int k = 0; k < n; ++k) anySolo = anySolo || p.channels[k].solo != 0;
    for (int j = 0; j < frames; ++j) {
      double x[64] = {}, g[32] = {}, f[32] = {}, lv[32] = {};
      for (int i = 0; i < std::min(nIn, 64); ++i) x[i] = inputs[i][j];
      if (nIn == 1) x[1] = inputs[0][j];
      for (int k = 0; k < n; ++k)
        if (p.channels[k].mono) x[2 * k] = x[2 * k + 1] = (x[2 * k] + x[2 * k + 1]) * 0.5;
      for (int k = 0; k < n; ++k) {
        const ChannelSettings& ch = p.channels[k];
        const double target = anySolo ? (ch.solo ? 1.0 : 0.0) : (ch.mute ? 0.0 : 1.0);
        f[k] = ProcessEnvelope(muteSolo[k], target);
      }
      for (int k = 0; k < n; ++k) {
        const double pre = DbToLinear(p.channels[k].preGainDb);
        x[2 * k] *= pre;
        x[2 * k + 1] *= pre;
      }
      for (int k = 0; k < n; ++k) {
        const double w = DbToLinear(p.channels[k].weightDb);
        ProcessLevelDetector(in[k], x[2 * k] * w, x[2 * k + 1] * w, pf);
      }
      // Channel gains.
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

      for (int k = 0; k < n; ++k) {
        x[2 * k] = ProcessDelayLine(delayL[k], x[2 * k]);
        x[2 * k + 1] = ProcessDelayLine(delayR[k], x[2 * k + 1]);
      }
      for (int k = 0; k < n; ++k) ProcessLevelDetector(out[k], g[k] * x[2 * k], g[k] * x[2 * k + 1], pf);
      for (int k = 0; k < n; ++k) ApplyPanLaw(p.channels[k].panPct, x[2 * k], x[2 * k + 1]);

      if (p.multiChannelOutput) {
        for (int i = 0; i < std::min(std::max(nOut, 2), 64); ++i)  // one output: entry 1 is output 0 too
          outputs[nOut == 1 ? 0 : i][j] = x[i] * g[i / 2] * vol;
        ProcessLevelDetector(mainL, 0.0, 0.0, false);
        ProcessLevelDetector(mainR, 0.0, 0.0, false);
      } else {
        double L = 0.0, R = 0.0;
        for (int k = 0; k < 32; ++k) {
          L += g[k] * x[2 * k];
          R += g[k] * x[2 * k + 1];
        }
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
};

class MixerReference : public ::testing::TestWithParam<ReferenceCase> {};

void CheckAgainstReference(const ReferenceCase& c) {
  EngineRig rig(c.nIn, c.nOut);
  EngineSettings& s = rig.settings;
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
  // Every channel setting somewhere.
  s.channels[1].mono = 1;
  s.channels[2].preGainDb = 6.0;
  s.channels[3].weightDb = -9.5;
  s.channels[4].panPct = -60.0;
  s.channels[0].panPct = 100.0;
  s.channels[5].bypass = 1;
  s.channels[6].mute = 1;
  s.moderatorChannel = (c.channels > 9 ? 9 : 3) + 1;
  s.moderatorAttDb = -9.0;

  ReferenceMixer ref(rig.engine);
  std::vector<std::vector<double>> refOut(c.nOut);
  std::vector<double*> refPtr(c.nOut);
  int t = 0;
  for (int frames : {512, 1, 333, 4096, 77, 512, 512, 2048}) {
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
TEST_P(MixerReference, LanesMatchThePlainRulesBitForBit) {
  const RunsIsa picked = ChannelRunsInUse();
  for (RunsIsa isa : {RunsIsa::kBase, RunsIsa::kAvx2, RunsIsa::kAvx512}) {
    if (!UseChannelRuns(isa)) continue;
    SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(isa)));
    CheckAgainstReference(GetParam());
    if (HasFatalFailure()) break;
  }
  UseChannelRuns(picked);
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

}  // namespace
}  // namespace varnolt::test
