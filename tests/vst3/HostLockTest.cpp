// The plug-in never calls its host back from inside a host call, nor from a thread other than
// the host's UI thread: a host that holds its own lock across a state load, a program change or
// a parameter read, and takes it again in its handler (as Ardour does), must not hang; what the
// plug-in announces (latency, parameter values) reaches the host at its next safe point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ParamIds.h"
#include "core/Varnolt.h"
#include "platform/vst3/IPlugVST3Component.h"
#include "tests/vst3/LockingHost.h"
#include "tests/vst3/StereoBlock.h"
#include "tools/host/Vst3HostObjects.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;
using iplug::vst3::IPlugVST3Component;

constexpr int kOff = 0, kShort = 1, kLong = 2;
constexpr int kLatencyOf[] = {0, 512, 1024};  // PreDelay Off, Short, Long

// One instance in a host named Ardour (which takes a new latency within the change), with or
// without a run loop, set up for 48 kHz and active, its handler the locking host.
class Instance {
 public:
  Instance(bool runLoop, LockingHost& host) : mApp("Ardour", runLoop), mHost(host) {
    mComp = new IPlugVST3Component(std::unique_ptr<iplug::IPlugFormatBase>(varnolt::MakePlug(iplug::InstanceInfo{})));
    mComp->initialize(static_cast<sv::IHostApplication*>(&mApp));
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, 256, 48000.0};
    mComp->setupProcessing(setup);
    mComp->setActive(true);
    mHost.Attach(mComp);
  }
  ~Instance() {
    mHost.Detach();
    mComp->setActive(false);
    mComp->terminate();
    mComp->release();
  }
  IPlugVST3Component& operator*() { return *mComp; }
  IPlugVST3Component* operator->() { return mComp; }

  double PreDelayNormalized(int mode) { return mComp->Plug().GetParam(varnolt::kPreDelay_mode)->ToNormalized(mode); }

  // One audio block that carries a host parameter change, as the host's queue delivers it
  // (none for a paramIdx below 0).
  void ProcessChange(int paramIdx, double normalized) {
    host::vst3::ParameterChanges changes;
    int32 queueIdx = 0, pointIdx = 0;
    if (paramIdx >= 0)
      changes.addParameterData(static_cast<sv::ParamID>(paramIdx), queueIdx)->addPoint(0, normalized, pointIdx);
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) in[c].assign(64, 0.f), out[c].assign(64, 0.f);
    float* inPtrs[2] = {in[0].data(), in[1].data()};
    float* outPtrs[2] = {out[0].data(), out[1].data()};
    ProcessStereoBlock(*mComp, inPtrs, outPtrs, 64, &changes);
  }

  // The host's next safe moment on its UI thread: its run loop's timer where it has one, else
  // (its audio running again) a parameter read for its display that is not part of another
  // call (Ardour's get_parameter).
  void SafePoint() {
    if (mApp.NumTimers() > 0) {
      mApp.RunTimers();
    } else {
      ProcessChange(-1, 0.0);
      mComp->normalizedParamToPlain(varnolt::kPreDelay_mode, 0.0);
    }
  }

 private:
  host::vst3::HostApplication mApp;
  LockingHost& mHost;
  IPlugVST3Component* mComp = nullptr;
};

// The bytes of a state whose PreDelay is mode (every other setting at its default).
std::vector<uint8> StateWithPreDelay(int mode) {
  LockingHost host;
  Instance source(false, host);
  source->setParamNormalized(varnolt::kPreDelay_mode, source.PreDelayNormalized(mode));
  host::vst3::MemoryStream stream;
  EXPECT_EQ(source->getState(&stream), kResultOk);
  return stream.Bytes();
}

// How many of the handler calls came on a thread other than this one (the host's UI thread).
int CallsOffThisThread(const std::vector<LockingHost::Call>& calls) {
  int n = 0;
  for (const auto& call : calls) n += call.thread != std::this_thread::get_id();
  return n;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

enum class Entry { kSetState, kSetComponentState, kGetParamNormalized, kSetParamNormalized };

struct LockCase {
  const char* name;
  Entry entry;
  int before, after;  // PreDelay before the call and after it
  bool runLoop;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class HostLock : public testing::TestWithParam<LockCase> {};

TEST_P(HostLock, NoHandlerCallUnderTheHostsLockAndTheLatencyArrivesAtTheNextSafePoint) {
  const LockCase& c = GetParam();
  LockingHost host;
  Instance inst(c.runLoop, host);
  {
    host::vst3::MemoryStream before(StateWithPreDelay(c.before));
    ASSERT_EQ(inst->setState(&before), kResultOk);
  }
  inst.SafePoint();
  ASSERT_EQ(host.Latency(), kLatencyOf[c.before]);
  ASSERT_TRUE(host.Deadlocks().empty()) << Joined(host.Deadlocks());
  host.ClearRecord();

  const std::vector<uint8> after = StateWithPreDelay(c.after);
  switch (c.entry) {
    case Entry::kSetState:
      // Ardour's preset load: both states, then every value read back, and each changed one
      // shown (its display conversion), all under the lock.
      host.Locked("setState", [&] {
        host::vst3::MemoryStream s(after), controllerCopy(after);
        EXPECT_EQ(inst->setState(&s), kResultOk);
        inst->setComponentState(&controllerCopy);
        for (int i = 0; i < inst->getParameterCount(); ++i)
          inst->normalizedParamToPlain(i, inst->getParamNormalized(i));
      });
      break;
    case Entry::kSetComponentState:
      inst.ProcessChange(varnolt::kPreDelay_mode, inst.PreDelayNormalized(c.after));
      host.Locked("setComponentState", [&] {
        host::vst3::MemoryStream s(after);
        inst->setComponentState(&s);
      });
      break;
    case Entry::kGetParamNormalized:
      inst.ProcessChange(varnolt::kPreDelay_mode, inst.PreDelayNormalized(c.after));
      host.Locked("getParamNormalized", [&] {
        for (int i = 0; i < inst->getParameterCount(); ++i) inst->getParamNormalized(i);
      });
      break;
    case Entry::kSetParamNormalized:
      host.Locked("setParamNormalized", [&] {
        inst->setParamNormalized(varnolt::kPreDelay_mode, inst.PreDelayNormalized(c.after));
      });
      inst.ProcessChange(varnolt::kPreDelay_mode, inst.PreDelayNormalized(c.after));
      break;
  }
  EXPECT_TRUE(host.Deadlocks().empty()) << Joined(host.Deadlocks());

  inst.SafePoint();
  EXPECT_EQ(host.Latency(), kLatencyOf[c.after]);
  EXPECT_EQ(CallsOffThisThread(host.Calls()), 0);
  EXPECT_TRUE(host.Deadlocks().empty()) << Joined(host.Deadlocks());
}

const LockCase kLockCases[] = {
    {"SetStateOffToShort", Entry::kSetState, kOff, kShort, false},
    {"SetStateShortToShort", Entry::kSetState, kShort, kShort, false},
    {"SetStateLongToShort", Entry::kSetState, kLong, kShort, false},
    {"SetStateOffToShortRunLoop", Entry::kSetState, kOff, kShort, true},
    {"SetStateShortToShortRunLoop", Entry::kSetState, kShort, kShort, true},
    {"SetStateLongToOffRunLoop", Entry::kSetState, kLong, kOff, true},
    {"SetComponentStateOffToLong", Entry::kSetComponentState, kOff, kLong, false},
    {"SetComponentStateLongToLong", Entry::kSetComponentState, kLong, kLong, false},
    {"SetComponentStateShortToOffRunLoop", Entry::kSetComponentState, kShort, kOff, true},
    {"GetParamNormalizedOffToShort", Entry::kGetParamNormalized, kOff, kShort, false},
    {"GetParamNormalizedShortToShort", Entry::kGetParamNormalized, kShort, kShort, false},
    {"GetParamNormalizedLongToOffRunLoop", Entry::kGetParamNormalized, kLong, kOff, true},
    {"SetParamNormalizedOffToLong", Entry::kSetParamNormalized, kOff, kLong, false},
    {"SetParamNormalizedLongToLong", Entry::kSetParamNormalized, kLong, kLong, false},
    {"SetParamNormalizedShortToOffRunLoop", Entry::kSetParamNormalized, kShort, kOff, true},
};
INSTANTIATE_TEST_SUITE_P(Entries, HostLock, testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A host that loads states on a worker thread: nothing reaches its handler on that thread;
// the announcements come on its UI thread (this one) with the run loop's next tick.
TEST(HostThreads, StateLoadedOnAWorkerReachesTheHandlerOnlyOnTheUIThread) {
  LockingHost host;
  Instance inst(true, host);
  const std::vector<uint8> states[] = {StateWithPreDelay(kLong), StateWithPreDelay(kShort)};
  host.ClearRecord();
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      host::vst3::MemoryStream s(states[i % 2]);
      inst->setState(&s);
    }
  });
  worker.join();
  EXPECT_TRUE(host.Calls().empty()) << host.Calls().size() << " handler calls on the worker, first "
                                    << host.Calls().front().what;
  inst.SafePoint();
  const auto calls = host.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(CallsOffThisThread(calls), 0);
  EXPECT_EQ(host.Latency(), kLatencyOf[kShort]);
  EXPECT_TRUE(host.Deadlocks().empty()) << Joined(host.Deadlocks());
}

}  // namespace
}  // namespace vst3test
