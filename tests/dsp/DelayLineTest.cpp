/*
 * Checks the delay line's allocation, length setting and per-sample processing. ProcessDelayLine
 * returns the input from `length` calls earlier, gives zeros until the buffer has filled, and
 * advances mPos through the buffer. The cases cover a length of zero, clamping to the capacity,
 * wrapping after the length shrinks, and a stale length larger than the buffer. They also cover
 * reallocation, moves, and whether untouched capacity stays out of resident memory.
 */
#include "engine/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace varnolt {
namespace {

TEST(DelayLineTest, LengthZeroPassesThroughUnchanged) {
  DelayLine line;
  // A line that was never allocated returns its input unchanged.
  EXPECT_EQ(ProcessDelayLine(line, 0.5), 0.5);  // never allocated
  ASSERT_TRUE(AllocateDelayLine(line, 16));
  SetDelayLength(line, 0);
  for (double x : {0.25, -1.0, 3.0}) EXPECT_EQ(ProcessDelayLine(line, x), x);
  // With a length of zero the position never advances.
  EXPECT_EQ(line.mPos, 0);
}

TEST(DelayLineTest, DelaysByItsLength) {
  for (int length : {1, 3, 512}) {
    DelayLine line;
    ASSERT_TRUE(AllocateDelayLine(line, 1024));
    SetDelayLength(line, length);
    for (int i = 0; i < 3 * length + 5; ++i) {
      const double y = ProcessDelayLine(line, i + 1.0);
      // Worked example for length 3: calls 0 to 2 return 0, and call 3 returns the 1.0 written at
      // call 0, which is 3 + 1 - 3.
      ASSERT_EQ(y, i < length ? 0.0 : i + 1.0 - length) << length << " at " << i;
    }
  }
}

TEST(DelayLineTest, ShortenedLineWrapsAfterOneStep) {
  DelayLine line;
  ASSERT_TRUE(AllocateDelayLine(line, 64));
  SetDelayLength(line, 10);
  // After 7 steps mPos is 7, which is beyond the new length of 4. SetDelayLength leaves mPos
  // there, and the next step must wrap to 0 rather than continue to 8.
  for (int i = 0; i < 7; ++i) ProcessDelayLine(line, 1.0);
  SetDelayLength(line, 4);
  EXPECT_EQ(line.mPos, 7);
  ProcessDelayLine(line, 2.0);
  EXPECT_EQ(line.mPos, 0);
  ProcessDelayLine(line, 2.0);
  EXPECT_EQ(line.mPos, 1);
}

TEST(DelayLineTest, LengthIsLimitedToTheCapacity) {
  DelayLine line;
  ASSERT_TRUE(AllocateDelayLine(line, 100));
  EXPECT_EQ(line.mLength, 100);
  // Requested lengths are clamped into the range 0 to capacity, so 512 becomes 100 and -5 becomes
  // 0.
  SetDelayLength(line, 512);
  EXPECT_EQ(line.mLength, 100);
  SetDelayLength(line, -5);
  EXPECT_EQ(line.mLength, 0);
}

// A length set from another thread against the capacity before a reset replaced the
// buffer may exceed the new capacity: the line steps within what it holds.
TEST(DelayLineTest, StaleLengthBeyondTheCapacityStaysInsideTheBuffer) {
  struct Case {
    int32_t capacity, staleLength, delay;
  };
  // A capacity of 8 with a stale length of 16 behaves as a delay of 8. A capacity of 0 with a
  // stale length of 512 passes the input through and keeps mPos at 0.
  for (const Case c : {Case{8, 16, 8}, Case{0, 512, 0}}) {
    SCOPED_TRACE(c.capacity);
    DelayLine line;
    AllocateDelayLine(line, c.capacity);
    // Writes mLength directly instead of through SetDelayLength, so the value can exceed the
    // capacity.
    StoreRelaxed(line.mLength, c.staleLength);
    for (int i = 0; i < 3 * c.staleLength; ++i) {
      const double y = ProcessDelayLine(line, i + 1.0);
      ASSERT_EQ(y, i < c.delay ? 0.0 : i + 1.0 - c.delay) << i;
      // This holds on every step, not only at the end.
      ASSERT_LT(line.mPos, c.capacity > 0 ? c.capacity : 1);
    }
  }
}

TEST(DelayLineTest, ReallocationStartsFromSilence) {
  DelayLine line;
  ASSERT_TRUE(AllocateDelayLine(line, 8));
  for (int i = 0; i < 20; ++i) ProcessDelayLine(line, 1.0);
  // Reallocating resets the position and clears the contents, so the ones written before are not
  // heard again.
  ASSERT_TRUE(AllocateDelayLine(line, 8));
  EXPECT_EQ(line.mPos, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ProcessDelayLine(line, 1.0), 0.0);
}

TEST(DelayLineTest, MoveTransfersTheBuffer) {
  DelayLine a;
  ASSERT_TRUE(AllocateDelayLine(a, 4));
  ProcessDelayLine(a, 7.0);
  // After allocation the length equals the capacity of 4. So 7.0, written on the first call to a,
  // comes out of b on its fourth call.
  DelayLine b(std::move(a));
  EXPECT_EQ(a.mBuffer, nullptr);
  EXPECT_EQ(a.mLength, 0);
  for (int i = 0; i < 3; ++i) ProcessDelayLine(b, 0.0);
  EXPECT_EQ(ProcessDelayLine(b, 0.0), 7.0);
  DelayLine c;
  c = std::move(b);
  EXPECT_EQ(b.mBuffer, nullptr);
  EXPECT_EQ(c.mCapacity, 4);
}

// Returns the resident set size in kB by scanning /proc/self/status for the VmRSS field and
// skipping the rest of every other line. Returns -1 when the field is absent, which the test below
// rejects.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

TEST(DelayLineTest, UntouchedCapacityIsNotResident) {
  // 64 lines of 3 s at 48 kHz are 74 MB of address space.
  const long before = ResidentKb();
  ASSERT_GT(before, 0);
  std::vector<DelayLine> lines(64);
  for (DelayLine& l : lines) ASSERT_TRUE(AllocateDelayLine(l, static_cast<int32_t>(48000 * kDelayLineSeconds)));
  for (DelayLine& l : lines) {
    SetDelayLength(l, 512);
    for (int i = 0; i < 1024; ++i) ProcessDelayLine(l, 1.0);
  }
  // Each line touches only its first 512 samples, so the whole set may grow by less than 16 MB
  // even though far more was allocated.
  EXPECT_LT(ResidentKb() - before, 16 * 1024);
}

}  // namespace
}  // namespace varnolt
