#include "engine/dsp/DelayLine.h"

#include <sys/mman.h>

#include <algorithm>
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
  if (buffer) munmap(buffer, static_cast<size_t>(samples) * sizeof(double));
}

}  // namespace

DelayLine::~DelayLine() { FreeZeroed(mBuffer, mCapacity); }

DelayLine::DelayLine(DelayLine&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mLength(std::exchange(other.mLength, 0)),
      mPos(std::exchange(other.mPos, 0)) {}

DelayLine& DelayLine::operator=(DelayLine&& other) noexcept {
  if (this != &other) {
    FreeZeroed(mBuffer, mCapacity);
    mBuffer = std::exchange(other.mBuffer, nullptr);
    mCapacity = std::exchange(other.mCapacity, 0);
    mLength = std::exchange(other.mLength, 0);
    mPos = std::exchange(other.mPos, 0);
  }
  return *this;
}

bool AllocateDelayLine(DelayLine& line, int32_t capacity) {
  FreeZeroed(line.mBuffer, line.mCapacity);
  line.mBuffer = nullptr;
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
  StoreRelaxed(line.mLength, std::clamp(samples, 0, LoadRelaxed(line.mCapacity)));
}

}  // namespace varnolt
