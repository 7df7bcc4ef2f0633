#pragma once
// Circular delay of the pre-delay. The buffer is allocated at engine resets
// (fresh zero pages, so capacity never touched costs no resident memory); the length may
// change from the parameter thread while the audio thread steps the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/dsp/RelaxedAccess.h"

namespace varnolt {

inline constexpr double kDelayLineSeconds = 3.0;  // capacity of a pre-delay line

struct DelayLine {
  double* mBuffer = nullptr;  // mCapacity samples, mStride apart; owned unless a DelayRing's
  int32_t mCapacity = 0;
  int32_t mLength = 0;        // delay in samples, at most mCapacity; 0 passes through
  int32_t mPos = 0;           // read/write position
  int32_t mStride = 1;
  bool mOwnsBuffer = true;

  DelayLine() = default;
  ~DelayLine();
  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;
  DelayLine(DelayLine&& other) noexcept;
  DelayLine& operator=(DelayLine&& other) noexcept;
};

// Replaces the buffer with a cleared one of `capacity` samples; capacity and
// length both become `capacity`, the position 0. Engine-reset thread only, while
// the audio thread is kept out. On allocation failure the line has capacity 0
// and passes samples through; returns false then.
bool AllocateDelayLine(DelayLine& line, int32_t capacity);

// Storage of many lines of one capacity, position-major: the samples of every line at one
// position lie side by side, so lines that share their length and position step together
// through one row. Allocated like a line's buffer, at engine resets.
struct DelayRing {
  double* mBuffer = nullptr;  // mCapacity rows of mLines samples
  int32_t mLines = 0;
  int32_t mCapacity = 0;

  DelayRing() = default;
  ~DelayRing();
  DelayRing(const DelayRing&) = delete;
  DelayRing& operator=(const DelayRing&) = delete;
};

// Replaces the ring's storage with cleared rows, and makes `line` column `column` of it, for
// each of the `lines` lines given (capacity and length `capacity`, position 0). On allocation
// failure every line has capacity 0 and passes samples through; returns false then.
// Engine-reset thread only, while the audio thread is kept out.
bool AllocateDelayRing(DelayRing& ring, DelayLine* const* lines, int32_t count, int32_t capacity);

// New delay length from any thread: applied only when it differs, limited to
// the capacity. Contents and position stay.
void SetDelayLength(DelayLine& line, int32_t samples);

// One sample: the input of mLength samples earlier.
inline double ProcessDelayLine(DelayLine& line, double x) {
  // A length clamped against the capacity before a reset replaced the buffer may
  // exceed the new one; the capacity itself changes only while no block runs.
  const int32_t length = std::min(LoadRelaxed(line.mLength), line.mCapacity);
  if (length <= 0) return x;
  int32_t pos = line.mPos;
  double& slot = line.mBuffer[static_cast<size_t>(pos) * line.mStride];
  const double y = slot;
  slot = x;
  if (++pos >= length) pos = 0;  // a shortened line wraps on the next step
  line.mPos = pos;
  return y;
}

// `count` samples in place, x[0], x[stride], ...: each becomes the input of mLength
// samples earlier, as ProcessDelayLine one by one.
inline void ProcessDelayRun(DelayLine& line, double* x, int stride, int count) {
  const int32_t length = std::min(LoadRelaxed(line.mLength), line.mCapacity);
  if (length <= 0) return;
  int32_t pos = line.mPos;
  double* buffer = line.mBuffer;
  const size_t step = line.mStride;
  for (int t = 0; t < count; ++t) {
    double& slot = buffer[pos * step];
    const double y = slot;
    slot = x[t * stride];
    x[t * stride] = y;
    if (++pos >= length) pos = 0;
  }
  line.mPos = pos;
}

}  // namespace varnolt
