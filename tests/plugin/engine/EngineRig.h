#pragma once
// A plug-in instance driven block by block with owned host buffers.
#include <memory>
#include <vector>

#include "engine/ChannelExchange.h"
#include "tests/support/HostBuffers.h"
#include "tests/support/PluginFixture.h"

namespace varnolt::test {

struct EngineRig : HostBuffers {
  std::unique_ptr<Varnolt> plug;

  explicit EngineRig(int nIn = 2, int nOut = 2, double rate = 48000.0, int block = 512,
                     RecordingHostLink* link = nullptr, const char* host = nullptr)
      : plug(MakeTestPlug(link, host)) {
    plug->OnParamReset(iplug::kReset);  // mirrors follow the parameters, as the wrappers do
    plug->SetSampleRate(rate);
    plug->SetBlockSize(block);
    plug->OnReset();
    Connect(nIn, nOut);
  }
  void Connect(int nIn, int nOut) {
    plug->SetChannelConnections(nIn, nOut);
    ConnectBuffers(nIn, nOut);
  }
  void Set(int idx, double value) {
    ASSERT_NE(plug->GetParam(idx), nullptr);
    HostSets(*plug, idx, value);
  }

  // Processes one block; each input channel gets its samples from fill(channel, frame).
  template <typename Fill>
  void Run(int frames, Fill fill) {
    FillBlock(frames, fill);
    plug->ProcessBlock(inPtr.data(), outPtr.data(), frames);
  }
  // Constant (DC) input per channel.
  void RunConstant(int frames, const std::vector<double>& level) { Run(frames, Constant(level)); }
};

// The exchange table is process-wide: tests that use it start from a clean table.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetChannelExchange();
    for (int k = 0; k < kExchangeSlotCount; ++k) ExchangeSlot(k).mMixerHeld = 0;
  }
  void TearDown() override { SetUp(); }
};

}  // namespace varnolt::test
