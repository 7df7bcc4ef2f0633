/*
 * Tests ProcessChain and the channel buffer helpers. A chain takes units appended as raw pointers
 * and deletes them when it is destroyed. SetParameters hands the channel count, an int and a
 * double to each unit in append order. Run passes audio through the active units in series, and it
 * copies input to output only when there are no units at all. UnitAt moves a cursor along the
 * units and stops at either end. The buffer tests cover allocation, clearing, copying at an
 * offset, and the null and impossible-size cases.
 */
#include "engine/dsp/ProcessChain.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/dsp/ChannelBuffers.h"

namespace varnolt {
namespace {

// Multiplies by a factor; records what the chain handed it.
class GainUnit : public ProcessUnit {
 public:
  // The log records this unit's id each time it receives a channel count, and the optional counter
  // is bumped from the destructor so deletion by the chain can be counted.
  GainUnit(double gain, bool active, std::vector<int>* log, int id, int* destroyed = nullptr)
      : mGain(gain), mActive(active), mLog(log), mId(id), mDestroyed(destroyed) {}
  ~GainUnit() override {
    if (mDestroyed) ++*mDestroyed;
  }
  // Only the first mChannels channels are written; until SetParameters has run, mChannels is 0 and
  // the output is left as it was.
  void process(double** in, double** out, int frames) override {
    for (int c = 0; c < mChannels; ++c)
      for (int i = 0; i < frames; ++i) out[c][i] = in[c][i] * mGain;
  }
  void setChannelCount(int channels) override {
    mChannels = channels;
    if (mLog) mLog->push_back(mId);
  }
  void setIntParam(int value) override { mInt = value; }
  void setDoubleParam(double value) override { mDouble = value; }
  // Run skips units that return false here, as ActiveUnitsRunInSeries shows.
  bool isActive() const override { return mActive; }

  double mGain;
  bool mActive;
  std::vector<int>* mLog;
  int mId;
  int* mDestroyed;
  int mChannels = 0;
  int mInt = 0;
  double mDouble = 0.0;
};

class ProcessChainTest : public ::testing::Test {
 protected:
  static constexpr int kFrames = 4;
  static constexpr int kChannels = 2;
  void SetUp() override {
    in = AllocChannelBuffers(kFrames, kChannels);
    out = AllocChannelBuffers(kFrames, kChannels);
    // Refilled before each case because a run overwrites out.
    Fill();
  }
  void Fill() {
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < kFrames; ++i) {
        // A ramp that differs per channel and per frame: channel 1, frame 2 gets 2 × 3 = 6. The
        // -7.0 in out is a marker that shows whether the chain wrote the output at all.
        in[c][i] = (c + 1) * (i + 1);
        out[c][i] = -7.0;
      }
  }
  void TearDown() override {
    FreeChannelBuffers(in, kChannels);
    FreeChannelBuffers(out, kChannels);
  }
  double** in = nullptr;
  double** out = nullptr;
};

TEST_F(ProcessChainTest, WithoutUnitsCopiesInputToOutput) {
  ProcessChain chain;
  // An empty chain still accepts parameters, and UnitAt on it returns nullptr rather than failing.
  chain.SetParameters(kChannels, 0, 0.0);
  EXPECT_EQ(chain.UnitAt(0), nullptr);
  chain.Run(in, out, kFrames);
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(out[c][i], in[c][i]);
}

TEST_F(ProcessChainTest, ActiveUnitsRunInSeries) {
  struct Case {
    std::vector<std::pair<double, bool>> units;
    double expectedGain;  // 0: output left untouched
  } cases[] = {
      {{{2.0, true}}, 2.0},
      {{{2.0, true}, {3.0, true}}, 6.0},
      {{{2.0, true}, {5.0, false}, {3.0, true}}, 6.0},
      {{{5.0, false}, {7.0, false}}, 0.0},
  };
  // Third case: the inactive ×5 unit in the middle is skipped, giving 2 × 3 = 6. Fourth case: with
  // units present but none active, out keeps its -7.0 markers and is not copied from in, unlike an
  // empty chain.
  for (const Case& tc : cases) {
    Fill();
    ProcessChain chain;
    // The chain takes ownership of each new unit and deletes it itself.
    for (auto [g, active] : tc.units) chain.Append(new GainUnit(g, active, nullptr, 0));
    chain.SetParameters(kChannels, 3, 0.5);
    chain.Run(in, out, kFrames);
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(out[c][i], tc.expectedGain == 0.0 ? -7.0 : in[c][i] * tc.expectedGain);
  }
}

TEST_F(ProcessChainTest, ParametersReachEveryUnitInOrder) {
  std::vector<int> log;
  ProcessChain chain;
  for (int id = 0; id < 3; ++id) chain.Append(new GainUnit(1.0, true, &log, id));
  chain.SetParameters(kChannels, 11, 0.25);
  // Ids 0, 1, 2 in this order show that SetParameters visits units in append order, once each.
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(chain.ChannelCount(), kChannels);
  auto* u = static_cast<GainUnit*>(chain.UnitAt(1));
  EXPECT_EQ(u->mChannels, kChannels);
  EXPECT_EQ(u->mInt, 11);
  EXPECT_EQ(u->mDouble, 0.25);
}

TEST_F(ProcessChainTest, IndexWalksFromTheCursorAndStopsAtTheEnds) {
  ProcessChain chain;
  for (int id = 0; id < 4; ++id) chain.Append(new GainUnit(1.0, true, nullptr, id));
  // Appending nullptr adds nothing, so the count stays at 4.
  chain.Append(nullptr);
  EXPECT_EQ(chain.UnitCount(), 4);
  // The returned pointer is cast and dereferenced unchecked, so each index here must reach a unit.
  auto id = [&](int i) { return static_cast<GainUnit*>(chain.UnitAt(i))->mId; };
  EXPECT_EQ(id(3), 3);  // cursor sits at the last appended unit
  EXPECT_EQ(id(1), 1);
  EXPECT_EQ(id(2), 2);
  // Indices outside 0..3 stop at the nearest end: -5 gives unit 0 and 40 gives unit 3.
  EXPECT_EQ(id(-5), 0);
  EXPECT_EQ(id(40), 3);
}

TEST_F(ProcessChainTest, DestructionDeletesEveryUnit) {
  int destroyed = 0;
  {
    ProcessChain chain;
    for (int id = 0; id < 3; ++id) chain.Append(new GainUnit(1.0, true, nullptr, id, &destroyed));
  }
  // All three units were deleted when the chain left its scope.
  EXPECT_EQ(destroyed, 3);
}

TEST(ChannelBuffersTest, AllocCopyClearFree) {
  double** a = AllocChannelBuffers(8, 3);
  double** b = AllocChannelBuffers(16, 3);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 8; ++i) a[c][i] = c * 10 + i;
  ClearChannelBuffers(b, 16, 3);
  // Copies 8 frames of 3 channels into b starting at frame 4, so b[c][4..11] holds a[c][0..7]; for
  // example, b[2][5] = 2 × 10 + 1 = 21. Frames 0..3 and 12..15 keep the zeros from
  // ClearChannelBuffers.
  CopyChannelBuffers(a, b, 8, 3, 4);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[c][i], (i >= 4 && i < 12) ? c * 10 + i - 4.0 : 0.0);
  // A null source or a null destination makes the copy a no-op, and b[0][0] stays 0.
  CopyChannelBuffer(nullptr, b[0], 8, 0);  // nothing happens
  CopyChannelBuffer(a[0], nullptr, 8, 0);
  EXPECT_EQ(b[0][0], 0.0);
  FreeChannelBuffers(a, 3);
  FreeChannelBuffers(b, 3);
  // Freeing a null set of buffers is accepted.
  FreeChannelBuffers(nullptr, 3);
}

TEST(ChannelBuffersTest, ImpossibleSizesFail) {
  // A negative frame count or zero channels return nullptr; zero frames still yield a non-null
  // pointer for each channel.
  EXPECT_EQ(AllocChannelBuffers(-1, 2), nullptr);
  EXPECT_EQ(AllocChannelBuffers(8, 0), nullptr);
  double** empty = AllocChannelBuffers(0, 2);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(empty[0], nullptr);
  FreeChannelBuffers(empty, 2);
}

}  // namespace
}  // namespace varnolt
