// A VST3 host that sets up (setupProcessing, setActive, setBusArrangements) on its main thread
// while its audio thread is inside process: against the rules, and a host does it. Built once
// more with ThreadSanitizer (tests/wrapperthreads) and run in the AddressSanitizer build: a race
// or a buffer replaced under a running block fails there.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/Varnolt.h"
#include "platform/vst3/IPlugVST3Component.h"
#include "tests/vst3/StereoBlock.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;

TEST(Vst3Threads, SetUpCallsDuringProcessLeaveTheRunningBlockAlone) {
  auto* component = new iplug::vst3::IPlugVST3Component(
      std::unique_ptr<iplug::IPlugFormatBase>(varnolt::MakePlug(iplug::InstanceInfo{})));
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, 256, 48000.0};
  ASSERT_EQ(component->setupProcessing(setup), kResultOk);
  ASSERT_EQ(component->setActive(true), kResultOk);

  constexpr int kMaxFrames = 4096;
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(kMaxFrames, 0.f);
    out[c].assign(kMaxFrames, 0.f);
    for (int i = 0; i < kMaxFrames; ++i) in[c][i] = 0.3f * std::sin(0.01f * (c + 1) * i);
  }
  float* inPtrs[2] = {in[0].data(), in[1].data()};
  float* outPtrs[2] = {out[0].data(), out[1].data()};

  std::atomic<bool> done{false};
  std::thread host([&] {
    const int32 sizes[] = {64, 4096, 1, 16384, 1 << 22, 333};
    sv::SpeakerArrangement stereo = sv::SpeakerArr::kStereo;
    for (int i = 0; i < 60; ++i) {
      component->setActive(false);
      sv::ProcessSetup s{sv::kRealtime, sv::kSample32, sizes[i % 6], i % 2 ? 44100.0 : 48000.0};
      component->setupProcessing(s);
      component->setBusArrangements(&stereo, 1, &stereo, 1);
      component->setActive(true);
    }
    done = true;
  });
  const int frames[] = {256, 4096, 17, 1024};
  int blocks = 0;
  bool finite = true;
  while (!done.load() || blocks < 20) {
    const int n = frames[blocks % 4];
    ProcessStereoBlock(*component, inPtrs, outPtrs, n);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) finite = finite && std::isfinite(out[c][i]);
    ++blocks;
  }
  host.join();
  EXPECT_TRUE(finite);
  component->setActive(false);
  component->terminate();
  component->release();
}

}  // namespace
}  // namespace vst3test
