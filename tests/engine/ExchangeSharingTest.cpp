// Several instances on one exchange table, driven block by block in host-like orders:
// two "Ext. Mixer" instances, two senders on one channel, an "Int. Mixer" beside an
// Ext. Mixer, and mode changes of the mixer, each with a defined outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ChannelExchange.h"
#include "engine/dsp/Units.h"
#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

constexpr int kFrames = 512;
constexpr int kLeadIn = 200;  // blocks until the mixer's mute/solo factors are settled

// Equal but for rounding; the values a test tells apart differ by 1e-3 or more.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

class SharedExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetChannelExchange();
    for (int k = 0; k < kExchangeSlotCount; ++k) ExchangeSlot(k).mMixerHeld = 0;
  }
  void TearDown() override { SetUp(); }
};

// A sender on channel `ch` (0-based) playing a constant per block.
struct Sender : EngineRig {
  explicit Sender(int ch) {
    settings.pluginMode = kPluginModeSendCh1 + ch;
    settings.preFilterActive = 0;
  }
  void Block(double v) { RunConstant(kFrames, {v, v}); }
  double Played() const { return out[0].back(); }
};

// An Ext. Mixer whose channels pass their input at gain 1 (mode Off, bypassed, instant
// times), so its output is what it heard.
struct Mixer : EngineRig {
  explicit Mixer(int channels = 1) {
    settings.pluginMode = kPluginModeExtMixer;
    settings.dawSync = 0;
    settings.preFilterActive = 0;
    settings.mixMode = kMixModeOff;
    settings.attack = 0.0;
    settings.release = 0.0;
    UpdateTimes();
    settings.channelCount = channels - 1;
    for (int k = 0; k < channels; ++k) settings.channels[k].bypass = 1;
  }
  void Block() { RunConstant(kFrames, {}); }
  double Heard() const { return out[0].back(); }
  // Whole block heard as one value: the entry it read was not refilled meanwhile.
  bool Whole() const {
    for (double v : out[0])
      if (!Near(v, out[0].front())) return false;
    return true;
  }
};

double Value(int cycle) { return 1e-3 * (cycle % 500 + 1); }

// Two Ext. Mixers (two groups of speakers is a natural set-up): the first to process
// keeps the senders, whichever of the two the host runs first in a cycle; the second
// hears nothing, hands back nothing and says so.
TEST_F(SharedExchange, SecondExtMixerIsRefusedWhateverTheOrder) {
  Sender s(0);
  auto a = std::make_unique<Mixer>(), b = std::make_unique<Mixer>();
  a->settings.propagateSenderGain = 1;
  b->settings.propagateSenderGain = 1;
  b->settings.channels[0].mute = 1;  // b would silence the sender
  int aMissed = 0, aTorn = 0, bHeard = 0, senderMuted = 0;
  for (int c = 0; c < 2 * kLeadIn; ++c) {
    s.Block(Value(c));
    if (c % 2 == 0) {
      a->Block();
      b->Block();
    } else {
      b->Block();
      a->Block();
    }
    if (c < kLeadIn) continue;
    aMissed += !Near(a->Heard(), Value(c));
    aTorn += !a->Whole();
    bHeard += b->Heard() != 0.0 || b->engine.mInputPresent[0] != 0;
    senderMuted += !Near(s.Played(), Value(c));
  }
  EXPECT_EQ(aMissed, 0);
  EXPECT_EQ(aTorn, 0);
  EXPECT_EQ(bHeard, 0);
  EXPECT_EQ(senderMuted, 0);  // the sender plays a's gain (1), never b's (0)
  EXPECT_EQ(a->engine.mExchangeRefused, 0);
  EXPECT_EQ(b->engine.mExchangeRefused, 1);

  // b's resync and reset leave a's queue and gains alone.
  s.Block(0.5);
  b->engine.mResyncRequest = true;
  b->Block();
  b->engine.ResetExchange();
  a->Block();
  EXPECT_NEAR(a->Heard(), 0.5, 1e-9);
}

// The second mixer takes the senders over when the first leaves the mode or is removed
// (at once), or when the host stops running it (after a second of its own blocks).
TEST_F(SharedExchange, SecondExtMixerTakesOverWhenTheFirstGoes) {
  enum Leave { kRemoved, kIntMixer, kSendMode, kNoLongerRun };
  struct Case {
    const char* name;
    Leave leave;
    int withinBlocks;
  };
  const int idleBlocks = static_cast<int>(48000.0 * kClaimIdleSeconds) / kFrames + 2;
  const Case cases[] = {
      {"removed", kRemoved, 2},
      {"Int. Mixer", kIntMixer, 2},
      {"Send CH 5", kSendMode, 2},
      {"no longer run", kNoLongerRun, idleBlocks + 2},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    SetUp();
    Sender s(0);
    auto a = std::make_unique<Mixer>(), b = std::make_unique<Mixer>();
    for (int c = 0; c < kLeadIn; ++c) {
      s.Block(Value(c));
      a->Block();
      b->Block();
    }
    if (t.leave == kRemoved) a.reset();
    if (t.leave == kIntMixer) a->settings.pluginMode = kPluginModeIntMixer;
    if (t.leave == kSendMode) a->settings.pluginMode = kPluginModeSendCh1 + 4;
    int first = -1, late = 0;
    for (int c = kLeadIn; c < kLeadIn + t.withinBlocks + 20; ++c) {
      s.Block(Value(c));
      if (a && t.leave != kNoLongerRun) a->Block();
      b->Block();
      if (first < 0 && b->Heard() != 0.0) first = c - kLeadIn;
      if (first >= 0) late += !Near(b->Heard(), Value(c));
    }
    EXPECT_GE(first, 0);
    EXPECT_LT(first, t.withinBlocks);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(b->engine.mExchangeRefused, 0);
  }
}

// A duplicated track: two senders on one channel. The first keeps the channel; the
// second plays its track unchanged and reaches the mixer only once the first is gone.
TEST_F(SharedExchange, SecondSenderOnAChannelIsIgnoredUntilTheFirstGoes) {
  Mixer m;
  m.settings.propagateSenderGain = 1;
  auto s1 = std::make_unique<Sender>(0);
  Sender s2(0);
  auto cycle = [&](int c, double v) {
    if (c % 2 == 0) {
      s1->Block(v);
      s2.Block(-v);
    } else {
      s2.Block(-v);
      s1->Block(v);
    }
    m.Block();
  };
  int heardSecond = 0;
  for (int c = 0; c < 2 * kLeadIn; ++c) {
    cycle(c, Value(c));
    if (c >= kLeadIn) heardSecond += !Near(m.Heard(), Value(c)) || !m.Whole();
  }
  EXPECT_EQ(heardSecond, 0);
  EXPECT_EQ(s1->engine.mExchangeRefused, 0);
  EXPECT_EQ(s2.engine.mExchangeRefused, 1);

  m.settings.channels[0].mute = 1;  // the mixer hands its sender gain 0
  int firstPlayed = 0, secondChanged = 0;
  for (int c = 0; c < 2 * kLeadIn; ++c) {
    cycle(c, Value(c));
    if (c < kLeadIn) continue;
    firstPlayed += s1->Played() != 0.0;
    secondChanged += !Near(s2.Played(), -Value(c));
  }
  EXPECT_EQ(firstPlayed, 0);    // s1 plays the mixer's gain
  EXPECT_EQ(secondChanged, 0);  // s2 plays at unity

  m.settings.channels[0].mute = 0;
  for (int c = 0; c < kLeadIn; ++c) cycle(c, Value(c));
  s1.reset();
  s2.Block(-0.25);
  m.Block();
  EXPECT_NEAR(m.Heard(), -0.25, 1e-9);
  EXPECT_EQ(s2.engine.mExchangeRefused, 0);
}

// A sender the host stops running gives its channel up after a second.
TEST_F(SharedExchange, SecondSenderTakesOverAfterTheFirstStops) {
  Mixer m;
  Sender s1(0), s2(0);
  for (int c = 0; c < kLeadIn; ++c) {
    s1.Block(0.5);
    s2.Block(0.25);
    m.Block();
  }
  const int idleBlocks = static_cast<int>(48000.0 * kClaimIdleSeconds) / kFrames;
  int c = 0;
  for (; c < idleBlocks + 20 && s2.engine.mExchangeRefused; ++c) {
    s2.Block(0.25);
    m.Block();
  }
  EXPECT_GE(c, idleBlocks);
  EXPECT_LE(c, idleBlocks + 2);
  s2.Block(0.25);
  m.Block();
  EXPECT_NEAR(m.Heard(), 0.25, 1e-9);
}

// An Int. Mixer (a new instance starts as one) beside an Ext. Mixer that propagates its
// gains: it neither overrides the gains nor empties the queues with its reset.
TEST_F(SharedExchange, IntMixerLeavesTheExtMixersSendersAlone) {
  Sender s(0);
  Mixer a;
  a.settings.propagateSenderGain = 1;
  a.settings.channels[0].mute = 1;
  EngineRig i;  // Int. Mixer
  int unmuted = 0;
  for (int c = 0; c < 2 * kLeadIn; ++c) {
    s.Block(Value(c));
    if (c % 2 == 0) {
      a.Block();
      i.RunConstant(kFrames, {0.1, 0.1});
    } else {
      i.RunConstant(kFrames, {0.1, 0.1});
      a.Block();
    }
    if (c >= kLeadIn) unmuted += s.Played() != 0.0;
  }
  EXPECT_EQ(unmuted, 0);
  EXPECT_EQ(ExchangeSlot(0).mGain, 0.0);

  a.settings.channels[0].mute = 0;
  for (int c = 0; c < kLeadIn; ++c) {
    s.Block(Value(c));
    a.Block();
  }
  s.Block(0.75);
  i.engine.ResetExchange();  // the host resets the new instance (OnReset)
  EXPECT_EQ(ExchangeSlot(0).mCount.load(), 1);
  a.Block();
  EXPECT_NEAR(a.Heard(), 0.75, 1e-9);

  // With no Ext. Mixer the Int. Mixer hands back unity and its reset empties the table.
  a.settings.pluginMode = kPluginModeIntMixer;
  a.RunConstant(kFrames, {});
  ExchangeSlot(0).mGain = 0.3;
  i.RunConstant(1, {0.1, 0.1});
  EXPECT_EQ(ExchangeSlot(0).mGain, 1.0);
  s.Block(0.5);
  i.engine.ResetExchange();
  EXPECT_EQ(ExchangeSlot(0).mCount.load(), 0);
}

// An Ext. Mixer that claims the table while an Int. Mixer block runs: the Int. Mixer's block
// had found the table free, and from the claim on it leaves the senders' gains and settings
// to the Ext. Mixer. The claim comes at a fixed point inside the Int. Mixer's block: its first
// automation tick runs the Ext. Mixer's block on the same thread.
TEST_F(SharedExchange, ExtMixerClaimingDuringAnIntMixerBlockKeepsItsGains) {
  struct Case {
    const char* name;
    int intReverse, extReverse, multiOutput, intChannels;
  };
  const Case cases[] = {
      {"stereo output", 0, 0, 0, 8},
      {"multi-channel output", 0, 0, 1, 8},
      {"32 lanes", 0, 0, 0, 20},
      {"Int. Mixer in Reverse Mixing", 1, 0, 0, 8},
      {"both in Reverse Mixing", 1, 1, 0, 8},
  };
  struct Slot {
    double gain, preGain;
    int32_t reverse;
    bool operator==(const Slot&) const = default;
  };
  auto slots = [] {
    std::vector<Slot> v;
    for (int k = 0; k < kExchangeSlotCount; ++k)
      v.push_back({ExchangeSlot(k).mGain, ExchangeSlot(k).mPreGainLin, ExchangeSlot(k).mReverseMixing});
    return v;
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    SetUp();
    auto ext = std::make_unique<Mixer>(2);
    ext->settings.propagateSenderGain = 1;
    ext->settings.reverseMixing = t.extReverse;
    ext->settings.channels[0].mute = 1;  // its gain 0, its neighbour's 1, the inactive slots' 0
    std::vector<Slot> afterClaim;
    struct Tick : EngineListener {
      std::function<void()> first;
      void OnAutomationTick() override {
        if (first) first();
        first = nullptr;
      }
    } tick;
    tick.first = [&] {
      ext->Block();
      afterClaim = slots();
    };
    EngineRig intMixer(2, 2, 48000.0, 4096, &tick);  // an automation tick falls inside 4096 frames
    intMixer.settings.writeAutomation = 1;
    intMixer.settings.reverseMixing = t.intReverse;
    intMixer.settings.multiChannelOutput = t.multiOutput;
    intMixer.settings.channelCount = t.intChannels - 1;
    for (int k = 0; k < kNumChannels; ++k) intMixer.settings.channels[k].preGainDb = -6.0;
    intMixer.RunConstant(4096, {0.1, 0.1});
    ASSERT_FALSE(afterClaim.empty()) << "no automation tick inside the block";
    EXPECT_NE(afterClaim[2].gain, 1.0) << "the Ext. Mixer's gains differ from unity";
    const std::vector<Slot> now = slots();
    int overwritten = 0, first = -1;
    for (int k = 0; k < kExchangeSlotCount; ++k)
      if (!(now[k] == afterClaim[k]) && overwritten++ == 0) first = k;
    EXPECT_EQ(overwritten, 0) << "slots overwritten after the claim; slot " << first << ": gain "
                              << (first >= 0 ? now[first].gain : 0) << " (Ext. Mixer "
                              << (first >= 0 ? afterClaim[first].gain : 0) << "), pre-gain "
                              << (first >= 0 ? now[first].preGain : 0) << " ("
                              << (first >= 0 ? afterClaim[first].preGain : 0) << ")";
    ext.reset();
  }
}

// Reverse Mixing Off reaches every sender, also those beyond the mixer's channel count:
// none keeps applying the mixer's old settings.
TEST_F(SharedExchange, ReverseMixingOffReachesSendersBeyondTheChannelCount) {
  Sender s1(0), s2(1), s3(2);
  Mixer m(3);
  m.settings.propagateSenderGain = 0;
  m.settings.channels[2].panPct = -50.0;
  m.settings.reverseMixing = 1;
  const double tone = DbToLinear(-12.0);
  auto second = [&] {
    for (int b = 0; b < 94; ++b) {  // about one second
      for (Sender* s : {&s1, &s2, &s3}) s->Block(tone);
      m.Block();
    }
  };
  second();
  m.settings.channelCount = 0;
  second();
  m.settings.reverseMixing = 0;
  second();
  for (Sender* s : {&s1, &s2, &s3}) {
    EXPECT_NEAR(s->out[0].back(), tone, 1e-9);
    EXPECT_NEAR(s->out[1].back(), tone, 1e-9);
  }
  for (int k = 0; k < kExchangeSlotCount; ++k) EXPECT_EQ(ExchangeSlot(k).mReverseMixing, 0) << k;
}

// After every mode change of the mixer and back, it hears its sender's current block
// again (the sender runs first in each cycle): at once after Reverse Mixing, where it
// kept consuming; where it consumed nothing meanwhile, by the second block, the first
// being silent rather than a stale one.
TEST_F(SharedExchange, MixerHearsTheCurrentBlockAfterEveryModeChange) {
  struct Case {
    const char* name;
    void (*change)(EngineSettings& s);
    bool atOnce;
  };
  const Case cases[] = {
      {"Reverse Mixing", [](EngineSettings& s) { s.reverseMixing = 1; }, true},
      {"Int. Mixer", [](EngineSettings& s) { s.pluginMode = kPluginModeIntMixer; }, false},
      {"Send CH 5", [](EngineSettings& s) { s.pluginMode = kPluginModeSendCh1 + 4; }, false},
      {"Channel Count", [](EngineSettings& s) { s.channelCount = 4; }, true},
      {"Propagate sender gain", [](EngineSettings& s) { s.propagateSenderGain = 1; }, true},
      {"Multi Channel Output", [](EngineSettings& s) { s.multiChannelOutput = 1; }, true},
      {"Enable DAW Sync", [](EngineSettings& s) { s.dawSync = 1; }, true},
  };
  Sender s(0);
  Mixer m;
  int c = 0;
  for (; c < kLeadIn; ++c) {
    s.Block(Value(c));
    m.Block();
  }
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const EngineSettings before = m.settings;
    t.change(m.settings);
    for (int b = 0; b < 5; ++b, ++c) {
      s.Block(Value(c));
      m.Block();
    }
    m.settings = before;
    std::vector<double> heard, current;
    for (int b = 0; b < 6; ++b, ++c) {
      s.Block(Value(c));
      m.Block();
      heard.push_back(m.Heard());
      current.push_back(Value(c));
    }
    if (!t.atOnce && heard[0] == 0.0) heard[0] = current[0];
    for (size_t b = 0; b < heard.size(); ++b) EXPECT_NEAR(heard[b], current[b], 1e-9) << "block " << b;
  }
}

}  // namespace
}  // namespace varnolt::test
