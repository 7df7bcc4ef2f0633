// Instances of the plug-in on the host's parallel processing threads: two "Ext. Mixer"
// instances, or two senders on one channel, run free against each other. Every block a
// mixer hears must be one sender block, whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/ChannelExchange.h"
#include "tests/engine/EngineRig.h"

namespace varnolt::test {
namespace {

constexpr int kFrames = 256;
constexpr int kBlocks = 1500;
constexpr int kLeadIn = 400;  // mixer blocks until its gains are settled at 1

struct Sender : EngineRig {
  explicit Sender(int ch) {
    settings.pluginMode = kPluginModeSendCh1 + ch;
    settings.preFilterActive = 0;
  }
};

// An Ext. Mixer whose channel passes its input at gain 1, so each block it outputs is
// what it read; it counts the blocks whose samples are not all one sender block's value.
struct Mixer : EngineRig {
  int torn = 0, heard = 0;
  Mixer() {
    settings.pluginMode = kPluginModeExtMixer;
    settings.dawSync = 0;
    settings.preFilterActive = 0;
    settings.mixMode = kMixModeOff;
    settings.attack = settings.release = 0.0;
    UpdateTimes();
    settings.channelCount = 0;
    settings.channels[0].bypass = 1;
  }
  void Block(int b) {
    RunConstant(kFrames, {});
    if (b < kLeadIn || out[0].front() == 0.0) return;
    ++heard;
    for (double v : out[0]) torn += std::fabs(v - out[0].front()) > 1e-9;
  }
};

// Runs the mixers' bodies kBlocks times each and the senders' bodies until the mixers are
// done, every one on its own thread, all starting together.
void RunTogether(const std::vector<std::function<void(int)>>& senders,
                 const std::vector<std::function<void(int)>>& mixers) {
  const int count = static_cast<int>(senders.size() + mixers.size());
  std::atomic<int> ready{0}, mixing{static_cast<int>(mixers.size())};
  std::vector<std::thread> threads;
  auto start = [&] {
    ready.fetch_add(1);
    while (ready.load() < count) std::this_thread::yield();
  };
  for (const auto& body : senders)
    threads.emplace_back([&, body] {
      start();
      for (int b = 0; mixing.load() > 0; ++b) {
        body(b);
        std::this_thread::yield();
      }
    });
  for (const auto& body : mixers)
    threads.emplace_back([&, body] {
      start();
      for (int b = 0; b < kBlocks; ++b) body(b);
      mixing.fetch_sub(1);
    });
  for (auto& t : threads) t.join();
}

class ExchangeThreads : public ::testing::Test {
 protected:
  void SetUp() override { ResetChannelExchange(); }
};

TEST_F(ExchangeThreads, TwoExtMixersAndASender) {
  Sender s(0);
  Mixer a, b;
  RunTogether({[&](int n) { s.RunConstant(kFrames, {1e-3 * (n % 900 + 1), 1e-3 * (n % 900 + 1)}); }},
              {[&](int n) { a.Block(n); }, [&](int n) { b.Block(n); }});
  EXPECT_EQ(a.torn, 0);
  EXPECT_EQ(b.torn, 0);
  EXPECT_GT(a.heard + b.heard, 0);
}

TEST_F(ExchangeThreads, TwoSendersOnOneChannelAndAMixer) {
  Sender s1(0), s2(0);
  Mixer m;
  RunTogether({[&](int n) { s1.RunConstant(kFrames, {1e-3 * (n % 900 + 1), 1e-3 * (n % 900 + 1)}); },
               [&](int n) { s2.RunConstant(kFrames, {-1e-3 * (n % 900 + 1), -1e-3 * (n % 900 + 1)}); }},
              {[&](int n) { m.Block(n); }});
  EXPECT_EQ(m.torn, 0);
  EXPECT_GT(m.heard, 0);
}

}  // namespace
}  // namespace varnolt::test
