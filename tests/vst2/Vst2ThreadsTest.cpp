// A VST2 host that calls from two threads at once: parameter changes beside the audio blocks
// (hosts do this), and set-up requests in the middle of processing (hosts must not, some do).
// Built once more with ThreadSanitizer (tests/wrapperthreads) and run in the AddressSanitizer
// build: a race or a buffer replaced under a running block fails there.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/Varnolt.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"

namespace varnolt::test {
namespace {

// Set: the host asks for this block size from inside the block, when the plug-in asks the time.
std::atomic<int> gBlockSizeFromInsideABlock{0};

// A host callback that answers from any thread and records nothing. The transport it reports
// runs and stops block by block (the audio thread alone asks for it).
VstIntPtr ThreadedHost(AEffect* effect, int opcode, int, VstIntPtr, void*, float) {
  static thread_local VstTimeInfo time{};
  static thread_local int calls = 0;
  switch (opcode) {
    case audioMasterVersion: return kVstVersion;
    case audioMasterGetTime:
      if (const int size = gBlockSizeFromInsideABlock.load()) effect->dispatcher(effect, effSetBlockSize, 0, size, nullptr, 0.f);
      time.sampleRate = 48000.0;
      time.tempo = 120.0;
      time.flags = kVstTempoValid | (++calls % 2 ? kVstTransportPlaying : 0);
      return reinterpret_cast<VstIntPtr>(&time);
    default: return 0;
  }
}

// One opened instance processing stereo blocks of up to kMaxFrames.
struct ThreadedVst2 {
  static constexpr int kMaxFrames = 4096;

  ThreadedVst2() {
    iplug::InstanceInfo info;
    info.hostCallback = reinterpret_cast<void*>(&ThreadedHost);
    auto* wrapper = new iplug::IPlugVST2(std::unique_ptr<iplug::IPlugFormatBase>(MakePlug(info)), info);
    effect = wrapper->GetAEffect();
    plug = &wrapper->Plug();
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(effSetBlockSize, 0, 256);
    Dispatch(effMainsChanged, 0, 1);
    for (int c = 0; c < 2; ++c) {
      in[c].assign(kMaxFrames, 0.f);
      out[c].assign(kMaxFrames, 0.f);
      for (int i = 0; i < kMaxFrames; ++i) in[c][i] = 0.3f * std::sin(0.01f * (c + 1) * i);
    }
  }
  ~ThreadedVst2() {
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
  }
  VstIntPtr Dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // Audio thread: one block; true when every output sample is finite.
  bool Process(int frames) {
    std::vector<float*> ins(effect->numInputs, nullptr), outs(effect->numOutputs, nullptr);
    for (int c = 0; c < 2; ++c) {
      ins[c] = in[c].data();
      outs[c] = out[c].data();
    }
    effect->processReplacing(effect, ins.data(), outs.data(), frames);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i)
        if (!std::isfinite(out[c][i])) return false;
    return true;
  }

  AEffect* effect = nullptr;
  iplug::IPlugFormatBase* plug = nullptr;
  std::vector<float> in[2], out[2];
};

TEST(Vst2Threads, ParametersChangeOnAHostThreadWhileBlocksRun) {
  ThreadedVst2 p;
  std::atomic<bool> done{false};
  std::thread host([&] {
    const int params[] = {kAttack_pct, kHold_pct, kRelease_pct, kPreDelay_mode, kNoiseGate_db, kMixMode,
                          kMainVolume_db, kChannelCount, kReverseMixing, kPreGain_db0 + 8, kPan_pct0};
    for (int i = 0; i < 300; ++i)
      for (int idx : params) p.effect->setParameter(p.effect, idx, static_cast<float>((i * 7 + idx) % 11) / 10.f);
    done = true;
  });
  int blocks = 0;
  bool finite = true;
  while (!done.load() || blocks < 20) {
    finite = p.Process(256) && finite;
    ++blocks;
  }
  host.join();
  EXPECT_TRUE(finite);
  EXPECT_EQ(p.effect->getParameter(p.effect, kMixMode), static_cast<float>((299 * 7 + kMixMode) % 11) / 10.f);
}

// effSetBlockSize, effSetSampleRate and effMainsChanged belong to a pause in processing; a host
// that sends them while a block runs must not pull the buffers from under it.
TEST(Vst2Threads, SetUpRequestsDuringProcessingLeaveTheRunningBlockAlone) {
  ThreadedVst2 p;
  std::atomic<bool> done{false};
  std::thread host([&] {
    const int sizes[] = {64, 4096, 1, 16384, 1 << 22, 333};
    for (int i = 0; i < 60; ++i) {
      p.Dispatch(effMainsChanged, 0, 0);
      p.Dispatch(effSetBlockSize, 0, sizes[i % 6]);
      p.Dispatch(effSetSampleRate, 0, 0, nullptr, i % 2 ? 44100.f : 48000.f);
      p.Dispatch(effMainsChanged, 0, 1);
    }
    done = true;
  });
  const int frames[] = {256, 4096, 17, 1024};
  int blocks = 0;
  bool finite = true;
  while (!done.load() || blocks < 20) {
    finite = p.Process(frames[blocks % 4]) && finite;
    ++blocks;
  }
  host.join();
  EXPECT_TRUE(finite);
  // After the storm the instance runs as set up last.
  EXPECT_TRUE(p.Process(ThreadedVst2::kMaxFrames));
}

// From inside a block the request cannot wait for the block's end: it is refused.
TEST(Vst2Threads, ASetUpRequestFromInsideABlockIsRefused) {
  ThreadedVst2 p;
  gBlockSizeFromInsideABlock = 77;
  const bool finite = p.Process(256);
  gBlockSizeFromInsideABlock = 0;
  EXPECT_TRUE(finite);
  EXPECT_EQ(p.plug->GetBlockSize(), 256);
  p.Dispatch(effSetBlockSize, 0, 77);  // between blocks it is taken
  EXPECT_EQ(p.plug->GetBlockSize(), 77);
}

}  // namespace
}  // namespace varnolt::test
