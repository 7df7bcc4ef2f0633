// The built deliverables on a processing thread, driven as hosts drive them: after warm-up
// the processing thread allocates nothing, waits on no lock and does no file or socket I/O,
// across the plug-in modes, the mix modes, parameter changes, Write Automation, channel-count
// changes, Reverse Mixing and blocks up to 8192 frames, and with the mixer's editor open on the
// host's GUI thread while the host automates the exclusive Solo and Mod. switches. Each block
// takes one try-lock (the engine's check for a reset in progress on another thread), which
// never waits.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/ParamIds.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "tests/realtime/RtCounters.h"
#include "tests/support/Xvfb.h"
#include "tools/host/HostWindow.h"
#include "tools/host/Vst3Editor.h"
#include "tools/host/Vst3HostObjects.h"

namespace rtcheck {
namespace {

using namespace varnolt;
namespace sb = Steinberg;
namespace sv = Steinberg::Vst;

constexpr int kMaxFrames = 8192;
constexpr double kRate = 48000.0;

// One thread that runs what it is handed, one job at a time; the counters are armed only
// while a counted job runs, never while the thread waits for the next.
class ProcessingThread {
 public:
  ProcessingThread() : mThread([this] { Loop(); }) {}
  ~ProcessingThread() {
    Run([this] { mQuit = true; }, false);
    mThread.join();
  }
  void Run(const std::function<void()>& job, bool counted) {
    std::unique_lock<std::mutex> lock(mMutex);
    mJob = &job;
    mCounted = counted;
    mWake.notify_one();
    mDone.wait(lock, [this] { return mJob == nullptr; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mQuit) {
      mWake.wait(lock, [this] { return mJob != nullptr; });
      if (mCounted) Arm();
      (*mJob)();
      Disarm();
      mJob = nullptr;
      mDone.notify_one();
    }
  }
  std::mutex mMutex;
  std::condition_variable mWake, mDone;
  const std::function<void()>* mJob = nullptr;
  bool mCounted = false;
  bool mQuit = false;
  std::thread mThread;
};

// Speech-like input: noise bursts of changing level, fixed by a seed.
std::vector<float> Signal(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.f, 0.1f);
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = noise(rng) * (0.5f + 0.5f * std::sin(i * 0.0007f * (seed + 1)));
  return s;
}

// A deliverable's instances as the scenario sees them.
struct Driver {
  virtual ~Driver() = default;
  virtual int Instances() const = 0;
  // On the processing thread, before the instance's next block.
  virtual void SetParam(int instance, int id, double normalized) = 0;
  // On the processing thread: one block of the instance.
  virtual void Process(int instance, int frames) = 0;
  // On the host's main thread between blocks: its idle work, and the open editor's tick.
  virtual void Idle() = 0;
  // On the host's main thread: the first instance's editor in the window parent.
  virtual bool OpenEditor(unsigned long parent) = 0;
  virtual void CloseEditor() = 0;
  int blocks = 0;
  int pluginBlocks = 0;       // the plug-in's own blocks: a wrapper may cut a host block in pieces
  long automationWrites = 0;  // gains the mixer wrote to the host from its blocks
};

double Norm(int value, int steps) { return static_cast<double>(value) / steps; }

// The scenario: a mixer and two senders in one process. Returns the blocks processed.
void RunScenario(Driver& d, ProcessingThread& thread, bool counted) {
  auto run = [&](const std::function<void()>& job) { thread.Run(job, counted); };
  auto blocks = [&](int frames, int count, const std::function<void(int)>& perBlock) {
    run([&] {
      for (int k = 0; k < count; ++k) {
        if (perBlock) perBlock(k);
        for (int i = 0; i < d.Instances(); ++i) d.Process(i, frames);
      }
    });
    d.Idle();
  };
  const int modes = 33;
  // Instance 0 mixes, 1 and 2 send to it.
  run([&] {
    d.SetParam(0, kPluginMode, Norm(kPluginModeExtMixer, modes));
    d.SetParam(1, kPluginMode, Norm(2, modes));  // Send CH 1
    d.SetParam(2, kPluginMode, Norm(3, modes));  // Send CH 2
    d.SetParam(0, kChannelCount, Norm(8 - 1, 31));
  });
  for (int mix = 0; mix < 4; ++mix) {
    run([&] { d.SetParam(0, kMixMode, Norm(mix, 3)); });
    for (int frames : {64, 512, kMaxFrames}) {
      blocks(frames, 4, [&](int k) {
        d.SetParam(0, kMainVolume_db, 0.3 + 0.1 * k);
        d.SetParam(0, kNoiseGate_db, 0.2 + 0.05 * k);
        d.SetParam(0, ChannelParam(k % 8, kChPreGain), 0.4 + 0.05 * k);
        d.SetParam(1 + k % 2, ChannelParam(0, kChPan), 0.1 * k);
      });
    }
  }
  // Write Automation on: the mixer writes the channels' gains to the host.
  run([&] { d.SetParam(0, kWriteAutomation, 1.0); });
  for (int frames : {256, kMaxFrames}) blocks(frames, 6, nullptr);
  // Channel counts and the mixer's own mode.
  for (int count : {1, 32, 2, 16}) {
    run([&] { d.SetParam(0, kChannelCount, Norm(count - 1, 31)); });
    blocks(1024, 3, nullptr);
  }
  run([&] { d.SetParam(0, kPluginMode, Norm(kPluginModeIntMixer, modes)); });
  blocks(kMaxFrames, 3, nullptr);
  run([&] {
    d.SetParam(0, kPluginMode, Norm(kPluginModeExtMixer, modes));
    d.SetParam(1, kPluginMode, Norm(4, modes));  // Send CH 3
  });
  blocks(512, 3, nullptr);
  // Reverse Mixing: the senders apply the mixer's gains.
  run([&] { d.SetParam(0, kReverseMixing, 1.0); });
  for (int frames : {128, kMaxFrames}) blocks(frames, 3, nullptr);
  run([&] {
    d.SetParam(0, kReverseMixing, 0.0);
    d.SetParam(0, kWriteAutomation, 0.0);
    d.SetParam(1, kPluginMode, Norm(kPluginModeIntMixer, modes));
  });
  blocks(kMaxFrames, 2, nullptr);
}

// The host automates Solo and Mod. of the mixer's channels every block (each turns another
// channel off), and a knob beside them; the GUI thread ticks the editor between the jobs.
void RunAutomatedSwitches(Driver& d, ProcessingThread& thread, bool counted, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    thread.Run([&] {
      for (int k = 0; k < 8; ++k) {
        const int b = round * 8 + k;
        d.SetParam(0, ChannelParam(b % 8, kChSolo), b % 5 == 4 ? 0.0 : 1.0);
        d.SetParam(0, ChannelParam((b + 3) % 8, kChModMode), 1.0);
        d.SetParam(0, kNoiseGate_db, 0.2 + 0.01 * k);
        for (int i = 0; i < d.Instances(); ++i) d.Process(i, 256);
      }
    }, counted);
    d.Idle();
  }
}

void ExpectRealtimeSafeWithEditorOpen(Driver& d) {
  test::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: the editor needs a display";
  host::HostWindow window;
  std::string error;
  ASSERT_TRUE(window.Create(875, 580, "Realtime Check", error)) << error;
  ASSERT_TRUE(d.OpenEditor(window.Id()));
  window.EmbedChildren();
  ProcessingThread thread;
  RunAutomatedSwitches(d, thread, false, 3);  // warm-up
  Clear();
  d.blocks = d.pluginBlocks = 0;
  RunAutomatedSwitches(d, thread, true, 40);
  const Counts c = Read();
  std::string events;
  for (const auto& e : FirstEvents()) events += "\n  " + e;
  std::printf("editor open, %d blocks: %ld allocations, %ld blocking locks, %ld I/O calls, %ld try-locks\n", d.blocks,
              c.allocations, c.locks, c.io, c.tryLocks);
  EXPECT_GT(d.blocks, 200);
  EXPECT_EQ(c.allocations, 0) << events;
  EXPECT_EQ(c.locks, 0) << events;
  EXPECT_EQ(c.io, 0) << events;
  EXPECT_EQ(c.tryLocks, d.pluginBlocks);
  d.CloseEditor();
}

void ExpectRealtimeSafe(Driver& d) {
  ProcessingThread thread;
  // Warm-up: the first blocks in the starting set-up, not counted.
  thread.Run([&] {
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < d.Instances(); ++i) d.Process(i, 512);
  }, false);
  d.Idle();
  Clear();
  d.blocks = d.pluginBlocks = 0;
  RunScenario(d, thread, true);
  const Counts c = Read();
  std::string events;
  for (const auto& e : FirstEvents()) events += "\n  " + e;
  std::printf("%d blocks, %ld automation writes: %ld allocations, %ld blocking locks, %ld I/O calls, %ld try-locks\n",
              d.blocks, d.automationWrites, c.allocations, c.locks, c.io, c.tryLocks);
  EXPECT_GT(d.blocks, 200);
  EXPECT_GT(d.automationWrites, 0) << "Write Automation wrote nothing";
  EXPECT_EQ(c.allocations, 0) << events;
  EXPECT_EQ(c.locks, 0) << events;
  EXPECT_EQ(c.io, 0) << events;
  EXPECT_EQ(c.tryLocks, d.pluginBlocks);
}

// --- VST3: the bundle's factory, one stereo bus in and out, 32-bit samples.

// Parameter changes without allocation: a fixed number of queues and points.
class FixedQueue : public sv::IParamValueQueue {
 public:
  sb::tresult PLUGIN_API queryInterface(const sb::TUID, void** obj) override {
    *obj = nullptr;
    return sb::kNoInterface;
  }
  sb::uint32 PLUGIN_API addRef() override { return 1; }
  sb::uint32 PLUGIN_API release() override { return 1; }
  sv::ParamID PLUGIN_API getParameterId() override { return mId; }
  sb::int32 PLUGIN_API getPointCount() override { return mCount; }
  sb::tresult PLUGIN_API getPoint(sb::int32 index, sb::int32& offset, sv::ParamValue& value) override {
    if (index < 0 || index >= mCount) return sb::kInvalidArgument;
    offset = mOffsets[index];
    value = mValues[index];
    return sb::kResultOk;
  }
  sb::tresult PLUGIN_API addPoint(sb::int32 offset, sv::ParamValue value, sb::int32& index) override {
    if (mCount == kPoints) return sb::kResultFalse;
    mOffsets[mCount] = offset;
    mValues[mCount] = value;
    index = mCount++;
    return sb::kResultOk;
  }
  static constexpr int kPoints = 8;
  sv::ParamID mId = 0;
  sb::int32 mCount = 0;
  sb::int32 mOffsets[kPoints] = {};
  sv::ParamValue mValues[kPoints] = {};
};

class FixedChanges : public sv::IParameterChanges {
 public:
  sb::tresult PLUGIN_API queryInterface(const sb::TUID, void** obj) override {
    *obj = nullptr;
    return sb::kNoInterface;
  }
  sb::uint32 PLUGIN_API addRef() override { return 1; }
  sb::uint32 PLUGIN_API release() override { return 1; }
  sb::int32 PLUGIN_API getParameterCount() override { return mUsed; }
  sv::IParamValueQueue* PLUGIN_API getParameterData(sb::int32 index) override {
    return index >= 0 && index < mUsed ? &mQueues[index] : nullptr;
  }
  sv::IParamValueQueue* PLUGIN_API addParameterData(const sv::ParamID& id, sb::int32& index) override {
    for (int i = 0; i < mUsed; ++i)
      if (mQueues[i].mId == id) {
        index = i;
        return &mQueues[i];
      }
    if (mUsed == kQueues) return nullptr;
    mQueues[mUsed].mId = id;
    mQueues[mUsed].mCount = 0;
    index = mUsed;
    return &mQueues[mUsed++];
  }
  void Clear() { mUsed = 0; }
  static constexpr int kQueues = 400;
  FixedQueue mQueues[kQueues];
  sb::int32 mUsed = 0;
};

const char kVst3ClassId[16] = {'\x0D', '\xE7', '\xAE', '\xF2', '\xDE', '\x00', '\x4E', '\x4F',
                               'K',    'L',    'D',    'R',    'K',    'd',    '5',    '4'};

class Vst3Driver : public Driver {
 public:
  struct Instance {
    sv::IComponent* component = nullptr;
    sv::IAudioProcessor* processor = nullptr;
    FixedChanges in, out;
    std::vector<float> inL, inR, outL, outR;
  };

  explicit Vst3Driver(int count) {
    void* lib = dlopen(VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (!lib) return;
    auto get = reinterpret_cast<sb::IPluginFactory* (*)()>(dlsym(lib, "GetPluginFactory"));
    mFactory = get ? get() : nullptr;
    EXPECT_NE(mFactory, nullptr);
    if (!mFactory) return;
    for (int i = 0; i < count; ++i) {
      auto inst = std::make_unique<Instance>();
      EXPECT_EQ(mFactory->createInstance(kVst3ClassId, sv::IComponent::iid, reinterpret_cast<void**>(&inst->component)),
                sb::kResultOk);
      if (!inst->component) return;
      EXPECT_EQ(inst->component->initialize(static_cast<sv::IHostApplication*>(&mApp)), sb::kResultOk);
      inst->component->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&inst->processor));
      sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, kMaxFrames, kRate};
      EXPECT_EQ(inst->processor->setupProcessing(setup), sb::kResultOk);
      EXPECT_EQ(inst->component->setActive(true), sb::kResultOk);
      EXPECT_EQ(inst->processor->setProcessing(true), sb::kResultOk);
      inst->inL = Signal(kMaxFrames, 2 * i);
      inst->inR = Signal(kMaxFrames, 2 * i + 1);
      inst->outL.assign(kMaxFrames, 0.f);
      inst->outR.assign(kMaxFrames, 0.f);
      mInstances.push_back(std::move(inst));
    }
    mContext.sampleRate = kRate;
    mContext.tempo = 120.0;
    mContext.state = sv::ProcessContext::kPlaying | sv::ProcessContext::kTempoValid;
  }
  ~Vst3Driver() override {
    CloseEditor();
    for (auto& inst : mInstances) {
      inst->processor->setProcessing(false);
      inst->component->setActive(false);
      inst->processor->release();
      inst->component->terminate();
      inst->component->release();
    }
    if (mFactory) mFactory->release();
  }
  int Instances() const override { return static_cast<int>(mInstances.size()); }
  void SetParam(int i, int id, double value) override {
    sb::int32 index = 0, point = 0;
    if (sv::IParamValueQueue* q = mInstances[i]->in.addParameterData(static_cast<sv::ParamID>(id), index))
      q->addPoint(0, value, point);
  }
  void Process(int i, int frames) override {
    Instance& inst = *mInstances[i];
    float* ins[2] = {inst.inL.data(), inst.inR.data()};
    float* outs[2] = {inst.outL.data(), inst.outR.data()};
    sv::AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outs;
    sv::ProcessData data{};
    data.processMode = sv::kRealtime;
    data.symbolicSampleSize = sv::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.inputs = &inBus;
    data.numOutputs = 1;
    data.outputs = &outBus;
    data.inputParameterChanges = &inst.in;
    data.outputParameterChanges = &inst.out;
    data.processContext = &mContext;
    inst.processor->process(data);
    automationWrites += inst.out.getParameterCount();
    inst.in.Clear();
    inst.out.Clear();
    mContext.projectTimeSamples += frames;
    ++blocks;
    ++pluginBlocks;  // pieces of the announced block size: one here
  }
  void Idle() override {
    mApp.RunTimers();
    if (mEditor) mEditor->Tick();
  }
  bool OpenEditor(unsigned long parent) override {
    sv::IEditController* controller = nullptr;
    if (mInstances.empty() || mInstances[0]->component->queryInterface(
                                  sv::IEditController::iid, reinterpret_cast<void**>(&controller)) != sb::kResultOk)
      return false;
    std::string error;
    mEditor = host::vst3::OpenVst3Editor(controller, mApp, parent, 1.0, error);
    controller->release();
    EXPECT_TRUE(mEditor) << error;
    return mEditor != nullptr;
  }
  void CloseEditor() override { mEditor.reset(); }

 private:
  host::vst3::HostApplication mApp{"Realtime Check"};
  std::unique_ptr<host::PluginEditor> mEditor;
  sb::IPluginFactory* mFactory = nullptr;
  std::vector<std::unique_ptr<Instance>> mInstances;
  sv::ProcessContext mContext{};
};

// --- VST2: the library's entry, all its channels, float and double calls in turn.

VstTimeInfo gTime{};
long gAutomateCalls = 0;

VstIntPtr HostCallback(AEffect*, int opcode, int, VstIntPtr, void*, float) {
  switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterAutomate: ++gAutomateCalls; return 0;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&gTime);
    default: return 0;
  }
}

class Vst2Driver : public Driver {
 public:
  explicit Vst2Driver(int count) {
    void* lib = dlopen(VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (!lib) return;
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(lib, "VSTPluginMain"));
    EXPECT_NE(entry, nullptr);
    if (!entry) return;
    gTime.sampleRate = kRate;
    gTime.tempo = 120.0;
    gTime.flags = kVstTransportPlaying | kVstTempoValid;
    for (int i = 0; i < count; ++i) {
      AEffect* e = entry(&HostCallback);
      EXPECT_NE(e, nullptr);
      if (!e) return;
      e->dispatcher(e, effOpen, 0, 0, nullptr, 0.f);
      e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
      e->dispatcher(e, effSetBlockSize, 0, kMaxFrames, nullptr, 0.f);
      e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.f);
      e->dispatcher(e, effStartProcess, 0, 0, nullptr, 0.f);
      mEffects.push_back(e);
    }
    const int nIn = mEffects[0]->numInputs, nOut = mEffects[0]->numOutputs;
    for (int c = 0; c < nIn; ++c) {
      mIn.push_back(Signal(kMaxFrames, 100 + c));
      mInD.emplace_back(mIn.back().begin(), mIn.back().end());
    }
    mOut.assign(nOut, std::vector<float>(kMaxFrames));
    mOutD.assign(nOut, std::vector<double>(kMaxFrames));
    for (auto& v : mIn) mInP.push_back(v.data());
    for (auto& v : mOut) mOutP.push_back(v.data());
    for (auto& v : mInD) mInDP.push_back(v.data());
    for (auto& v : mOutD) mOutDP.push_back(v.data());
  }
  ~Vst2Driver() override {
    CloseEditor();
    for (AEffect* e : mEffects) {
      e->dispatcher(e, effStopProcess, 0, 0, nullptr, 0.f);
      e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.f);
      e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);
    }
  }
  int Instances() const override { return static_cast<int>(mEffects.size()); }
  void SetParam(int i, int id, double value) override {
    mEffects[i]->setParameter(mEffects[i], id, static_cast<float>(value));
  }
  void Process(int i, int frames) override {
    AEffect* e = mEffects[i];
    if (blocks % 2 == 0)
      e->processReplacing(e, mInP.data(), mOutP.data(), frames);
    else
      e->processDoubleReplacing(e, mInDP.data(), mOutDP.data(), frames);
    gTime.samplePos += frames;
    automationWrites = gAutomateCalls;
    ++blocks;
    pluginBlocks += (frames + iplug::kVst2PieceFrames - 1) / iplug::kVst2PieceFrames;
  }
  void Idle() override {
    for (AEffect* e : mEffects) {
      e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.f);
    }
  }
  bool OpenEditor(unsigned long parent) override {
    if (mEffects.empty()) return false;
    mEditorOpen = mEffects[0]->dispatcher(mEffects[0], effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.f) == 1;
    return mEditorOpen;
  }
  void CloseEditor() override {
    if (mEditorOpen) mEffects[0]->dispatcher(mEffects[0], effEditClose, 0, 0, nullptr, 0.f);
    mEditorOpen = false;
  }

 private:
  std::vector<AEffect*> mEffects;
  std::vector<std::vector<float>> mIn, mOut;
  std::vector<std::vector<double>> mInD, mOutD;
  std::vector<float*> mInP, mOutP;
  std::vector<double*> mInDP, mOutDP;
  bool mEditorOpen = false;
};

// The counters see what they are there to see, on the armed thread only.
TEST(Realtime, TheCountersSeeAllocationsLocksAndIoOnTheArmedThreadOnly) {
  struct Case {
    const char* name;
    std::function<void()> call;
    Counts expected;
  };
  std::mutex m;
  const Case cases[] = {
      {"malloc and free", [] {
         void* volatile p = std::malloc(64);
         std::free(p);
       }, {2, 0, 0, 0}},
      {"a vector's storage", [] {
         std::vector<int> v;
         v.resize(static_cast<size_t>(Read().locks) + 100);  // a size the compiler cannot know
       }, {2, 0, 0, 0}},
      {"mutex", [&] { m.lock(); m.unlock(); }, {0, 1, 0, 0}},
      {"try-lock", [&] { if (m.try_lock()) m.unlock(); }, {0, 0, 1, 0}},
      {"file", [] { if (FILE* f = std::fopen("/dev/null", "rb")) std::fclose(f); }, {-1, 0, 0, 2}},
  };
  ProcessingThread thread;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    c.call();  // this thread is not armed
    thread.Run(c.call, false);
    EXPECT_EQ(Read().allocations + Read().locks + Read().tryLocks + Read().io, 0);
    thread.Run(c.call, true);
    const Counts n = Read();
    if (c.expected.allocations >= 0) {
      EXPECT_EQ(n.allocations, c.expected.allocations);
    }
    EXPECT_EQ(n.locks, c.expected.locks);
    EXPECT_EQ(n.tryLocks, c.expected.tryLocks);
    EXPECT_EQ(n.io, c.expected.io);
  }
}

TEST(Realtime, Vst3ProcessingThreadAllocatesWaitsAndReadsNothing) {
  Vst3Driver d(3);
  ASSERT_EQ(d.Instances(), 3);
  ExpectRealtimeSafe(d);
}

TEST(Realtime, Vst2ProcessingThreadAllocatesWaitsAndReadsNothing) {
  Vst2Driver d(3);
  ASSERT_EQ(d.Instances(), 3);
  ExpectRealtimeSafe(d);
}

TEST(Realtime, Vst3WithTheEditorOpenTheAutomatedSwitchesStayOffTheEditor) {
  Vst3Driver d(2);
  ASSERT_EQ(d.Instances(), 2);
  ExpectRealtimeSafeWithEditorOpen(d);
}

TEST(Realtime, Vst2WithTheEditorOpenTheAutomatedSwitchesStayOffTheEditor) {
  Vst2Driver d(2);
  ASSERT_EQ(d.Instances(), 2);
  ExpectRealtimeSafeWithEditorOpen(d);
}

}  // namespace
}  // namespace rtcheck
