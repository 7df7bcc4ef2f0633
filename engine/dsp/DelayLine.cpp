/*
 * Owns the memory behind delay lines. A line either maps its own zeroed buffer or becomes one
 * column of a DelayRing's shared buffer, and mOwnsBuffer marks which, so only the owner unmaps.
 * Allocation releases the old storage before mapping new. On every path, failure included,
 * capacity and length end up equal, so a line left with capacity 0 passes its input through.
 */
#include "engine/dsp/DelayLine.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace varnolt {

namespace {

// Fresh anonymous pages read as zero and cost no resident memory until written.
// (calloc may hand out recycled heap memory, which it clears page by page: after an
// earlier instance freed its lines, a new instance would hold all 3 s resident.)
double* AllocateZeroed(int32_t samples) {
  void* p = mmap(nullptr, static_cast<size_t>(samples) * sizeof(double), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<double*>(p);
}

void FreeZeroed(double* buffer, int32_t samples) {
  // munmap needs the mapped length, so callers pass the sample count the buffer was mapped with.
  if (buffer) munmap(buffer, static_cast<size_t>(samples) * sizeof(double));
}

// A line's own buffer; a ring's column belongs to the ring.
void FreeOwned(DelayLine& line) {
  if (line.mOwnsBuffer) FreeZeroed(line.mBuffer, line.mCapacity);
  // The pointer is cleared for ring columns too, so the line no longer points into storage it does
  // not own.
  line.mBuffer = nullptr;
}

}  // namespace

DelayLine::~DelayLine() { FreeOwned(*this); }

DelayLine::DelayLine(DelayLine&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mLength(std::exchange(other.mLength, 0)),
      mPos(std::exchange(other.mPos, 0)),
      mStride(std::exchange(other.mStride, 1)),
      mOwnsBuffer(std::exchange(other.mOwnsBuffer, true)) {}

DelayLine& DelayLine::operator=(DelayLine&& other) noexcept {
  if (this != &other) {
    FreeOwned(*this);
    mBuffer = std::exchange(other.mBuffer, nullptr);
    mCapacity = std::exchange(other.mCapacity, 0);
    mLength = std::exchange(other.mLength, 0);
    mPos = std::exchange(other.mPos, 0);
    mStride = std::exchange(other.mStride, 1);
    mOwnsBuffer = std::exchange(other.mOwnsBuffer, true);
  }
  return *this;
}

DelayRing::~DelayRing() { FreeZeroed(mBuffer, mLines * mCapacity); }

bool AllocateDelayRing(DelayRing& ring, DelayLine* const* lines, int32_t count, int32_t capacity) {
  // Owned line buffers are unmapped first; columns of a ring only lose their pointers. The old
  // ring storage is unmapped next, before the new mapping.
  for (int32_t i = 0; i < count; ++i) FreeOwned(*lines[i]);
  FreeZeroed(ring.mBuffer, ring.mLines * ring.mCapacity);
  // count times capacity must fit in int32_t; for example, 8 lines of 3 s at 48000 Hz need 1152000
  // samples.
  const bool fits = capacity > 0 && count > 0 && capacity <= INT32_MAX / count;
  ring.mBuffer = fits ? AllocateZeroed(count * capacity) : nullptr;
  ring.mLines = ring.mBuffer ? count : 0;
  ring.mCapacity = ring.mBuffer ? capacity : 0;
  for (int32_t i = 0; i < count; ++i) {
    DelayLine& line = *lines[i];
    line.mBuffer = ring.mBuffer ? ring.mBuffer + i : nullptr;
    line.mStride = count;
    line.mOwnsBuffer = false;
    line.mPos = 0;
    StoreRelaxed(line.mCapacity, ring.mCapacity);
    StoreRelaxed(line.mLength, ring.mCapacity);
  }
  // A capacity of 0 or less is a requested empty ring and counts as success.
  return capacity <= 0 || ring.mBuffer != nullptr;
}

bool AllocateDelayLine(DelayLine& line, int32_t capacity) {
  FreeOwned(line);
  line.mStride = 1;
  line.mOwnsBuffer = true;
  line.mPos = 0;
  double* buffer = capacity > 0 ? AllocateZeroed(capacity) : nullptr;
  const int32_t granted = buffer ? capacity : 0;
  line.mBuffer = buffer;
  StoreRelaxed(line.mCapacity, granted);
  StoreRelaxed(line.mLength, granted);
  return capacity <= 0 || buffer != nullptr;
}

void SetDelayLength(DelayLine& line, int32_t samples) {
  if (samples == LoadRelaxed(line.mLength)) return;
  // The early return compares against the stored, already clamped length, so a request above
  // capacity is stored again and clamps to the same value.
  StoreRelaxed(line.mLength, std::clamp(samples, 0, LoadRelaxed(line.mCapacity)));
}

}  // namespace varnolt
