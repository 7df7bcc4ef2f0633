/*
 * Checks what a parameter change does in the plug-in: which sources are let through for which
 * parameters, and the mirror fields that follow each parameter. It covers the exclusive Mod. and
 * Solo switches under concurrent changes, and the latency requested from PreDelay and reverse
 * mixing, including when that latency reaches the host. It also covers write-automation gestures,
 * command parameters and preset names. HostSets drives a change as a host would, and
 * RecordingHostLink keeps the calls the plug-in makes back to the host, filtered by kind with Of.
 * OnAndOffOfOneSwitch pauses changes at the steps reported through sExclusiveStepHook, so chosen
 * interleavings of two threads run the same way each time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/PluginFixture.h"

namespace varnolt::test {
namespace {

using iplug::EParamSource;

// Three editor-side settings are refused from the host but taken from preset recall, reset or the
// editor. An ordinary parameter such as the mix mode is taken from the host but refused from the
// delegate, a recompile, an unknown source, or an out-of-range source value such as 42.
TEST(ParamChange, GateBySourceAndAutomationFlag) {
  struct Case {
    int idx;
    double value;
    EParamSource source;
    bool applied;
  } cases[] = {
      {kGUIScale, 2.0, iplug::kHost, false},        {kToggleTooltips, 0, iplug::kHost, false},
      {kOnlineUpdateCheck, 0, iplug::kHost, false}, {kGUIScale, 2.0, iplug::kPresetRecall, true},
      {kToggleTooltips, 0, iplug::kReset, true},    {kOnlineUpdateCheck, 0, iplug::kUI, true},
      {kMixMode, 3, iplug::kHost, true},            {kMixMode, 3, iplug::kDelegate, false},
      {kMixMode, 3, iplug::kRecompile, false},      {kMixMode, 3, iplug::kUnknown, false},
      {kMixMode, 3, static_cast<EParamSource>(42), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "param " << c.idx << " source " << c.source);
    auto plug = MakeTestPlug();
    // PreDelay's mirror is left behind the parameter: only a call that passes the gate runs the latency step.
    plug->GetParam(kPreDelay_mode)->Set(2);
    HostSets(*plug, c.idx, c.value, c.source);
    // Reads the mirror of the parameter under test; any other index in the table is the mix mode.
    const double mirror = c.idx == kGUIScale ? plug->mGUIScale.load()
                          : c.idx == kToggleTooltips ? plug->mTooltips.load()
                          : c.idx == kOnlineUpdateCheck ? plug->mOnlineUpdateCheck.load()
                                                        : plug->mMixMode.load();
    EXPECT_EQ(mirror == c.value, c.applied);
    EXPECT_EQ(plug->RequestedLatency(), 0) << "the mirror of PreDelay did not change";
    if (c.idx == kGUIScale) {
      // Only an applied GUI scale change raises the mGUIScaleChanged flag.
      EXPECT_EQ(bool(plug->mGUIScaleChanged), c.applied);
    }
  }
}

// An index below 0, index 309 (one past the last, as NParams is 309) and a command index sent from
// the host all do nothing. The resync flag staying false shows the command did not run.
TEST(ParamChange, HostCallOutsideTheParameterRangeIsIgnored) {
  auto plug = MakeTestPlug();
  plug->OnParamChange(-1, iplug::kHost, 0);
  plug->OnParamChange(309, iplug::kHost, 0);
  plug->OnParamChange(kCmdResync, iplug::kHost, 0);
  EXPECT_FALSE(plug->mResyncRequest);
}

TEST(ParamChange, MirrorsFollowEveryParameter) {
  auto plug = MakeTestPlug();
  struct Case {
    int idx;
    double value;
  } globals[] = {{kPluginMode, 5},       {kChannelCount, 31},     {kGroupNumber, 2},     {kPreFilterActive, 0},
                 {kNoiseGate_db, -40.5}, {kMixMode, 3},           {kModeratorAtt_db, -6}, {kAttack_pct, 0.01},
                 {kHold_pct, 1.5},       {kRelease_pct, 2.25},    {kBalanceStrength, -0.5}, {kMainVolume_db, 6},
                 {kMultiChannelOutput, 1}, {kPropagateSenderGain, 1}, {kEnableDAWSync, 0}, {kOnlineUpdateCheck, 0}};
  // kReset is used so every global passes the source gate, including the update-check switch,
  // which the host source would have refused.
  for (const auto& c : globals) HostSets(*plug, c.idx, c.value, iplug::kReset);
  EXPECT_EQ(plug->mPluginMode, 5);
  EXPECT_EQ(plug->mChannelCount, 31);
  EXPECT_EQ(plug->mGroupNumber, 2);
  EXPECT_EQ(plug->mPreFilterActive, 0);
  EXPECT_EQ(plug->mNoiseGateDb, -40.5);
  EXPECT_EQ(plug->mMixMode, 3);
  EXPECT_EQ(plug->mModeratorAttDb, -6.0);
  EXPECT_EQ(plug->mAttack, 0.01);
  EXPECT_EQ(plug->mHold, 1.5);
  EXPECT_EQ(plug->mRelease, 2.25);
  EXPECT_EQ(plug->mBalanceStrength, -0.5);
  EXPECT_EQ(plug->mMainVolumeDb, 6.0);
  EXPECT_EQ(plug->mMultiChannelOutput, 1);
  EXPECT_EQ(plug->mPropagateSenderGain, 1);
  EXPECT_EQ(plug->mDAWSync, 0);
  EXPECT_EQ(plug->mOnlineUpdateCheck, 0);
  HostSets(*plug, kOnlineUpdateCheck, 1, iplug::kReset);
  EXPECT_EQ(plug->mOnlineUpdateCheck, 1) << "the update-check mirror follows its switch both ways";

  // Channel parameters of index 3 land in Channel(3); channel 2's mono mirror staying 0 shows the
  // writes reach that channel only.
  HostSets(*plug, kMono3, 1);
  HostSets(*plug, kMute3, 1);
  HostSets(*plug, kPreGain_db3, -3.5);
  HostSets(*plug, kPan_pct3, -40);
  HostSets(*plug, kBypass3, 1);
  HostSets(*plug, kWeight3, 4.2);
  const ChannelRecord& ch = plug->Channel(3);
  EXPECT_EQ(ch.mMono, 1);
  EXPECT_EQ(ch.mMute, 1);
  EXPECT_EQ(ch.mPreGainDb, -3.5);
  EXPECT_EQ(ch.mPanPct, -40.0);
  EXPECT_EQ(ch.mBypass, 1);
  EXPECT_EQ(ch.mWeightDb, 4.2);
  EXPECT_EQ(plug->Channel(2).mMono, 0);
}

// mModeratorChannel is one-based, with 0 for none. Mod. on index 0 gives 1; then index 3 gives 4
// and switches index 0 off, telling the host about that one parameter with value 0. Turning the
// owner off leaves 0 and sends the host nothing.
TEST(ParamChange, ModeratorIsExclusive) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link);
  HostSets(*plug, kModMode0, 1);
  EXPECT_EQ(plug->mModeratorChannel, 1);
  // Clearing drops the calls from the first change, so only the next change's calls are counted.
  link.calls.clear();

  HostSets(*plug, kModMode3, 1);
  EXPECT_EQ(plug->mModeratorChannel, 4);
  EXPECT_EQ(plug->GetParam(kModMode0)->Value(), 0.0);
  EXPECT_EQ(plug->Channel(0).mModMode, 0);
  EXPECT_EQ(plug->Channel(3).mModMode, 1);
  ASSERT_EQ(link.Of("param").size(), 1u) << "only the channel that was on is switched off";
  EXPECT_EQ(link.Of("param")[0], (RecordingHostLink::Call{"param", kModMode0, 0.0}));

  link.calls.clear();
  HostSets(*plug, kModMode3, 0);
  EXPECT_EQ(plug->mModeratorChannel, 0);
  EXPECT_TRUE(link.calls.empty());
  for (int n = 0; n < kNumChannels; ++n) EXPECT_EQ(plug->Channel(n).mModMode, 0);
}

// Each Solo switches off the one before, so only index 4 stays on, and turning it off leaves none.
// The Mod. owner set first on index 1 stays at 2 throughout.
TEST(ParamChange, SoloIsExclusiveAndLeavesTheModeratorAlone) {
  auto plug = MakeTestPlug();
  HostSets(*plug, kModMode1, 1);
  HostSets(*plug, kSolo0, 1);
  HostSets(*plug, kSolo7, 1);
  HostSets(*plug, kSolo4, 1);
  for (int n = 0; n < kNumChannels; ++n) {
    EXPECT_EQ(plug->Channel(n).mSolo, n == 4 ? 1 : 0) << n;
    EXPECT_EQ(plug->GetParam(ChannelParam(n, kChSolo))->Int(), n == 4 ? 1 : 0) << n;
  }
  HostSets(*plug, kSolo4, 0);
  for (int n = 0; n < kNumChannels; ++n) EXPECT_EQ(plug->Channel(n).mSolo, 0);
  EXPECT_EQ(plug->mModeratorChannel, 2);
}

// An editor click on channel 1 and host automation of channel 2 at the same moment, round
// after round on two threads that start each round together: every round ends as one of the
// two orders would, one channel on, its parameter and its mirror in step, everything else off.
TEST(ParamChange, ExclusiveSwitchesChangedOnTwoThreadsEndAsOneOrder) {
  constexpr int kRounds = 20000;
  for (EChannelParam which : {kChSolo, kChModMode}) {
    SCOPED_TRACE(which == kChSolo ? "Solo" : "Mod.");
    auto plug = MakeTestPlug();
    const int p0 = ChannelParam(0, which), p1 = ChannelParam(1, which);
    auto mirror = [&](int n) { return which == kChSolo ? plug->Channel(n).mSolo.load() : plug->Channel(n).mModMode.load(); };
    std::atomic<int> arrived{0};
    // Starts below round 0 so both sides park until the main thread has reset the switches and
    // published a round.
    std::atomic<int> round{-1};
    auto side = [&](int me) {
      for (int r = 0; r < kRounds; ++r) {
        while (round.load() != r) {
        }
        arrived.fetch_add(1);
        // Each round adds four to arrived: two on arrival and two on finishing. Round r therefore
        // has both sides here at 4r + 2 and both done at 4r + 4; in round 0 the sides wait for 2
        // and the main thread waits for 4.
        while (arrived.load() < 4 * r + 2) {  // both sides are here
        }
        if (me == 0)
          plug->SendParameterValueFromUI(p0, 1.0);  // the editor's click
        else
          HostSets(*plug, p1, 1);  // the host's automation
        arrived.fetch_add(1);
      }
    };
    std::thread gui(side, 0), host(side, 1);
    int bad = 0, firstWon = 0;
    for (int r = 0; r < kRounds; ++r) {
      // Both switches are set off from the main thread before the round is published, while the
      // sides are still parked, so each round starts with none on.
      HostSets(*plug, p0, 0);
      HostSets(*plug, p1, 0);
      round = r;
      while (arrived.load() < 4 * (r + 1)) {  // both sides are done
      }
      const int on0 = plug->GetParam(p0)->Int(), on1 = plug->GetParam(p1)->Int();
      // A valid round has exactly one of the two switches on, with mirrors matching the
      // parameters. For Mod., the owner must also be the winner in one-based form, 1 or 2.
      const bool ok = on0 + on1 == 1 && mirror(0) == on0 && mirror(1) == on1 &&
                      (which != kChModMode || plug->mModeratorChannel == (on0 ? 1 : 2));
      // Only the first three bad rounds are described, though all bad rounds are counted.
      if (!ok && bad++ < 3)
        ADD_FAILURE() << "round " << r << ": params " << on0 << " " << on1 << ", mirrors " << mirror(0) << " "
                      << mirror(1) << ", moderator " << plug->mModeratorChannel;
      // firstWon counts the rounds the editor side won, and is reported when rounds fail.
      firstWon += on0;
    }
    gui.join();
    host.join();
    EXPECT_EQ(bad, 0) << "of " << kRounds << " rounds (channel 1 won " << firstWon << ")";
    // Channels from index 2 up are never touched and must stay off.
    for (int n = 2; n < kNumChannels; ++n) EXPECT_EQ(plug->GetParam(ChannelParam(n, which))->Int(), 0);
  }
}

// Two host threads switch the same channel's Mod. or Solo on and off at the same moment. Each
// change runs on its own thread; a script lets one side at a time run until it reaches a step
// (or ends), so every interleaving below happens exactly as written, on every run.
class OnAndOffOfOneSwitch {
 public:
  using Step = Varnolt::ExclusiveStep;
  enum Side { kOn, kOff };
  // Passed to RunUntil to let a side finish its change instead of stopping at a step.
  static constexpr int kEnd = -1;

  // The hook reports each step with the value being written, so 1 identifies the on side. Each
  // thread waits for its first turn, makes its host change, then marks itself done and hands the
  // turn back by setting mRunning to -1. Only one instance may exist at a time, since the hook
  // finds it through sCurrent.
  OnAndOffOfOneSwitch(Varnolt& plug, int param) {
    sCurrent = this;
    Varnolt::sExclusiveStepHook = [](Step step, int value) { sCurrent->Reached(value == 1 ? kOn : kOff, step); };
    for (Side side : {kOn, kOff})
      mThreads[side] = std::thread([this, side, &plug, param] {
        WaitForTurn(side);
        plug.SetParameterFromHost(param, side == kOn ? 1.0 : 0.0, true);
        std::lock_guard<std::mutex> lock(mMutex);
        mDone[side] = true;
        mRunning = -1;
        mChanged.notify_all();
      });
  }
  // Both sides are run to their end before joining, so no thread is left blocked at a step or
  // waiting for its first turn. The hook is then removed.
  ~OnAndOffOfOneSwitch() {
    for (Side side : {kOn, kOff}) RunUntil(side, kEnd);
    for (auto& t : mThreads) t.join();
    Varnolt::sExclusiveStepHook = nullptr;
  }
  // Lets `side` run until it reaches `step` (a Step, or kEnd), then holds it there.
  void RunUntil(Side side, int step) {
    std::unique_lock<std::mutex> lock(mMutex);
    // A finished side never sets mRunning back to -1, so handing it the turn would leave this wait
    // to time out.
    if (mDone[side]) return;
    mTarget[side] = step;
    mRunning = side;
    mChanged.notify_all();
    // Deadlock guard only: a step takes microseconds.
    if (!mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mRunning == -1; })) {
      std::fprintf(stderr, "a change never reached its step: the interleaving deadlocked\n");
      std::abort();
    }
  }

 private:
  void WaitForTurn(Side side) {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return mRunning == side; });
  }
  // Runs on a change's own thread at each step. A step other than the target is passed through. At
  // the target, the side hands the turn to the test and blocks until RunUntil gives it the turn
  // again.
  void Reached(Side side, Step step) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mTarget[side] != static_cast<int>(step)) return;
    mRunning = -1;
    mChanged.notify_all();
    mChanged.wait(lock, [&] { return mRunning == side; });
  }

  // The hook is a lambda with no captures, so it reaches the running instance through this static.
  static inline OnAndOffOfOneSwitch* sCurrent = nullptr;
  std::mutex mMutex;
  std::condition_variable mChanged;
  // Starts at -2 so that neither thread nor the test has the turn until the first RunUntil.
  int mRunning = -2;  // the side allowed to run; -1: the test's turn
  int mTarget[2] = {kEnd, kEnd};
  bool mDone[2] = {false, false};
  std::thread mThreads[2];
};

// Whichever change wins, every channel's parameter and mirror agree, and the outcome is that of
// one of the two orders: the channel on (and no other), or none on.
TEST(ParamChange, OnAndOffOfOneChannelAtTheSameMomentLeaveParameterAndMirrorAlike) {
  using Sw = OnAndOffOfOneSwitch;
  using Step = Varnolt::ExclusiveStep;
  constexpr int kChannel = 2;
  struct Case {
    const char* name;
    int onBefore;  // the channel on before the two changes, -1 none
    std::vector<std::pair<Sw::Side, int>> script;
  };
  const int read = static_cast<int>(Step::kValueRead), decided = static_cast<int>(Step::kOwnerDecided),
            written = static_cast<int>(Step::kPassWritten);
  const Case cases[] = {
      {"on reads 1, off stores 0 and reads 0, on ends, off ends; the channel was on", kChannel,
       {{Sw::kOn, read}, {Sw::kOff, read}, {Sw::kOn, Sw::kEnd}, {Sw::kOff, Sw::kEnd}}},
      {"the same; the channel was off", -1, {{Sw::kOn, read}, {Sw::kOff, read}, {Sw::kOn, Sw::kEnd}, {Sw::kOff, Sw::kEnd}}},
      {"the same; another channel was on", 5, {{Sw::kOn, read}, {Sw::kOff, read}, {Sw::kOn, Sw::kEnd}, {Sw::kOff, Sw::kEnd}}},
      {"off ends between on's read and its owner change", kChannel, {{Sw::kOn, read}, {Sw::kOff, Sw::kEnd}, {Sw::kOn, Sw::kEnd}}},
      {"off clears the owner after on's pass, before its check", -1,
       {{Sw::kOn, written}, {Sw::kOff, Sw::kEnd}, {Sw::kOn, Sw::kEnd}}},
      {"on takes the owner between off's owner change and its pass", kChannel,
       {{Sw::kOff, decided}, {Sw::kOn, Sw::kEnd}, {Sw::kOff, Sw::kEnd}}},
      {"on takes the owner after off's pass, before its check", kChannel,
       {{Sw::kOff, written}, {Sw::kOn, Sw::kEnd}, {Sw::kOff, Sw::kEnd}}},
  };
  for (EChannelParam which : {kChSolo, kChModMode}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (which == kChSolo ? "Solo: " : "Mod.: ") << c.name);
      auto plug = MakeTestPlug();
      // Puts the starting state in place: the channel itself on, none on, or another channel on.
      if (c.onBefore >= 0) HostSets(*plug, ChannelParam(c.onBefore, which), 1);
      {
        Sw changes(*plug, ChannelParam(kChannel, which));
        for (const auto& [side, step] : c.script) changes.RunUntil(side, step);
      }
      auto mirror = [&](int n) { return which == kChSolo ? plug->Channel(n).mSolo.load() : plug->Channel(n).mModMode.load(); };
      int on = -1, count = 0;
      for (int n = 0; n < kNumChannels; ++n) {
        const iplug::IParam* p = plug->GetParam(ChannelParam(n, which));
        ASSERT_NE(p, nullptr);
        const int param = p->Int();
        EXPECT_EQ(param, mirror(n)) << "channel " << n + 1 << ": parameter against mirror";
        if (param) on = n, ++count;
      }
      // Of the two orders, on finishing last leaves only this channel on, and off finishing last
      // leaves none; any other state is a mixed outcome.
      EXPECT_TRUE(count == 0 || (count == 1 && on == kChannel)) << count << " on, the last channel " << on + 1;
      if (which == kChModMode) {
        // The owner is one-based: channel index 2 gives 3, and none on gives 0.
        EXPECT_EQ(plug->mModeratorChannel, mirror(kChannel) ? kChannel + 1 : 0);
      }
    }
  }
}

// Each PreDelay step asks for 512 samples (1 gives 512, 2 gives 1024), and reverse mixing on makes
// it 0. Reverse mixing is set before PreDelay in each row, and both latency getters must agree.
TEST(ParamChange, RequestedLatencyFollowsPreDelayAndReverseMixing) {
  auto plug = MakeTestPlug();
  struct Case {
    int preDelay, reverse, latency;
  } cases[] = {{0, 0, 0}, {1, 0, 512}, {2, 0, 1024}, {2, 1, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    HostSets(*plug, kReverseMixing, c.reverse);
    HostSets(*plug, kPreDelay_mode, c.preDelay);
    EXPECT_EQ(plug->RequestedLatency(), c.latency);
    EXPECT_EQ(plug->PreDelayLatency(), c.latency);
  }
}

// Depending on the host name given, the new latency either reaches the host inside the change,
// seen as one latency call with GetLatency already at 1024, or waits and leaves GetLatency at 0.
// One host's outcome depends on whether the format is VST2.
TEST(ParamChange, LatencyReachesTheHostWithinTheCallOnlyForSomeHosts) {
  struct Case {
    const char* host;
    bool atOnce;
  } cases[] = {
      {"Logic Pro X", true},  {"FL Studio (fruity wrapper)", true}, {"GarageBand", true},
      {"PreSonus Studio One", true}, {"Waveform 12", true}, {"SADiE", true},
      {"Ableton Live 11", kFormat.api == iplug::kAPIVST2}, {"REAPER", false}, {"Pro Tools / ProTools", false},
      {"Ardour", true},  // it gives no idle tick while the editor is closed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, c.host);
    HostSets(*plug, kPreDelay_mode, 2);
    EXPECT_EQ(plug->GetLatency(), c.atOnce ? 1024 : 0);
    EXPECT_EQ(link.Of("latency").size(), c.atOnce ? 1u : 0u);
    // Unchanged latency is not reported again.
    HostSets(*plug, kMixMode, 1);
    EXPECT_EQ(link.Of("latency").size(), c.atOnce ? 1u : 0u);
  }
}

// A host's own controller took the value on its UI thread (VST3 setParamNormalized) before its
// next block: a host that takes the latency within the change gets the new one there and then.
TEST(ParamChange, AControllerSideSetOfPreDelayReachesAnAtOnceHostBeforeTheBlock) {
  struct Case {
    const char* host;
    int param, value, latency;
  } cases[] = {
      {"Ardour", kPreDelay_mode, 2, 1024}, {"Logic Pro X", kPreDelay_mode, 1, 512},
      {"REAPER", kPreDelay_mode, 2, 0},  // its idle tick tells it
      {"Ardour", kMixMode, 1, 0},        // not what the latency follows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, c.host);
    // The value is stored on the parameter first, then only the UI-side change handler runs, with
    // kHost as the source.
    plug->GetParam(c.param)->Set(c.value);
    plug->OnParamChangeUI(c.param, iplug::kHost);
    EXPECT_EQ(plug->GetLatency(), c.latency);
    EXPECT_EQ(link.Of("latency").size(), c.latency ? 1u : 0u);
  }
}

// With no host name, the host stays uninitialised, and a PreDelay change then neither updates
// GetLatency nor calls the host.
TEST(ParamChange, ApplyLatencyWaitsForAnIdentifiedHost) {
  RecordingHostLink link;
  auto plug = MakeTestPlug(&link);
  ASSERT_EQ(plug->GetHost(), kHostUninit);
  HostSets(*plug, kPreDelay_mode, 1);
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_TRUE(link.Of("latency").empty());
}

TEST(ParamChange, WriteGesturesPerFormatAndHost) {
  for (const char* host : {"REAPER", "Reason 12"}) {
    SCOPED_TRACE(host);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link, host);
    HostSets(*plug, kWriteAutomation, 1);
    HostSets(*plug, kWriteAutomation, 1);  // unchanged: nothing more
    HostSets(*plug, kWriteAutomation, 0);
    // Gestures are expected only when the format writes them and the host is not the second one
    // listed.
    const bool gestures = kFormat.writeGestures && std::string(host) != "Reason 12";
    std::vector<RecordingHostLink::Call> expected;
    if (gestures) {
      // Switching on begins a gesture on each of the 32 indices 273 to 304; switching off ends
      // them in the same order.
      for (int j = 273; j <= 304; ++j) expected.push_back({"begin", j, 0});
      for (int j = 273; j <= 304; ++j) expected.push_back({"end", j, 0});
    }
    EXPECT_EQ(link.calls, expected);
    // The mirror follows the last value, 0.
    EXPECT_EQ(plug->mWriteAutomation, 0);
  }
}

TEST(ParamChange, GUIScaleCommandsActWithoutAnEditor) {
  struct Case {
    int cmd;
    int fixedChoice;  // -1: not the fixed-scale command
    double scale;
  } cases[] = {{kCmdResetGUIScale, -1, 1.0}, {kCmdMinGUIScale, -1, 0.5}, {kCmdFixedGUIScale, 0, 0.5},
               {kCmdFixedGUIScale, 2, 1.0},  {kCmdFixedGUIScale, 4, 1.5}, {kCmdFixedGUIScale, 10, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cmd << " choice " << c.fixedChoice);
    RecordingHostLink link;
    auto plug = MakeTestPlug(&link);
    // Scale 2.2 is set through preset recall, which passes the gate. The changed flag and the host
    // calls are then cleared so only the command's effect remains.
    HostSets(*plug, kGUIScale, 2.2, iplug::kPresetRecall);
    plug->mGUIScaleChanged.TestAndClear();
    link.calls.clear();
    // The fixed-scale command reads its choice from extra parameter 0. The cases fit 0.5 + 0.25 ×
    // choice, so 4 gives 1.5.
    if (c.fixedChoice >= 0) plug->GetExtraParam(0)->Set(c.fixedChoice);
    plug->OnParamChange(c.cmd, iplug::kUI, -1);
    EXPECT_DOUBLE_EQ(plug->mGUIScale, c.scale);
    EXPECT_DOUBLE_EQ(plug->GetParam(kGUIScale)->Value(), c.scale);
    EXPECT_TRUE(plug->mGUIScaleChanged);
    // Each command reports the new scale to the host as one kGUIScale parameter call.
    ASSERT_EQ(link.Of("param").size(), 1u);
    EXPECT_EQ(link.Of("param")[0].idx, kGUIScale);
  }
}

TEST(ParamChange, EditorCommandsNeedAnOpenEditorAndResyncAMixerMode) {
  auto plug = MakeTestPlug();
  // With no editor open, these commands set no request flags and leave the GUI scale at its
  // default of 1.0.
  for (int cmd : {kCmdAbout, kCmdCheckUpdate, kCmdLoadPreset, kCmdSavePreset, kCmdSaveDefaultPreset,
                  kCmdRescanUserPresets, kCmdGUIScaleFromWindow})
    plug->OnParamChange(cmd, iplug::kUI, -1);
  EXPECT_FALSE(plug->mShowAboutRequest);
  EXPECT_FALSE(plug->mUpdateCheckRequest);
  EXPECT_DOUBLE_EQ(plug->mGUIScale, 1.0);

  struct Case {
    int mode;
    bool resync;
  } cases[] = {{kPluginModeIntMixer, true}, {kPluginModeExtMixer, true}, {kPluginModeSendCh1, false},
               {kPluginModeSendCh32, false}};
  // Resync is requested only in the two mixer modes, not in the send modes.
  for (const auto& c : cases) {
    auto p = MakeTestPlug();
    HostSets(*p, kPluginMode, c.mode);
    p->OnParamChange(kCmdResync, iplug::kUI, -1);
    EXPECT_EQ(bool(p->mResyncRequest), c.resync) << c.mode;
  }
}

// The name is the last path part without its final extension. A leading-dot name such as ".kds" is
// kept whole, a dot in a directory is ignored, a trailing slash gives "", and a trailing dot is
// dropped.
TEST(ParamChange, PresetNameFromPath) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/p/My.Preset.kds", "My.Preset"}, {"/p/.kds", ".kds"}, {"/p.x/name", "name"},
      {"plain", "plain"},                {"/p/a.b/", ""},     {"dir/x.", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PresetNameFromPath(c.path), c.name) << c.path;
  // A 300-character name plus its extension comes back cut to 259 characters.
  EXPECT_EQ(PresetNameFromPath("/p/" + std::string(300, 'a') + ".kds").size(), 259u);
}

}  // namespace
}  // namespace varnolt::test
