#include "engine/dsp/DelayLine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace varnolt {

DelayLine::~DelayLine() { std::free(mBuffer); }

DelayLine::DelayLine(DelayLine&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mLength(std::exchange(other.mLength, 0)),
      mPos(std::exchange(other.mPos, 0)) {}

DelayLine& DelayLine::operator=(DelayLine&& other) noexcept {
  if (this != &other) {
    std::free(mBuffer);
    mBuffer = std::exchange(other.mBuffer, nullptr);
    mCapacity = std::exchange(other.mCapacity, 0);
    mLength = std::exchange(other.mLength, 0);
    mPos = std::exchange(other.mPos, 0);
  }
  return *this;
}

bool AllocateDelayLine(DelayLine& line, int32_t capacity) {
  std::free(line.mBuffer);
  line.mBuffer = nullptr;
  line.mPos = 0;
  double* buffer = capacity > 0 ? static_cast<double*>(std::calloc(capacity, sizeof(double))) : nullptr;
  const int32_t granted = buffer ? capacity : 0;
  line.mBuffer = buffer;
  line.mCapacity = granted;
  StoreRelaxed(line.mLength, granted);
  return capacity <= 0 || buffer != nullptr;
}

void SetDelayLength(DelayLine& line, int32_t samples) {
  if (samples == LoadRelaxed(line.mLength)) return;
  StoreRelaxed(line.mLength, std::clamp(samples, 0, line.mCapacity));
}

}  // namespace varnolt
