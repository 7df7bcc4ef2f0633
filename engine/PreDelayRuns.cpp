// The mixer's pre-delay over the gathered frames of a block.
#include <algorithm>
#include <cstddef>

#include "engine/Engine.h"

namespace varnolt {

// The pre-delay of the active channels over the gathered frames: row by row through the
// ring while all their lines have one length and one position (the usual case), else line
// by line.
void Engine::DelayRuns(MixerBlockData& b, int count) {
  MixerBlockData::Frames& c = b.frames;
  const int n = b.n;
  const DelayRing& ring = mPreDelayRing;
  const int32_t length = std::min(LoadRelaxed(mPreDelayL[0].mLength), mPreDelayL[0].mCapacity);
  int32_t pos = mPreDelayL[0].mPos;
  auto inStep = [&](const DelayLine& line, int column) {
    return line.mBuffer == ring.mBuffer + column && std::min(LoadRelaxed(line.mLength), line.mCapacity) == length &&
           line.mPos == pos;
  };
  bool together = ring.mBuffer && ring.mLines == 2 * kNumChannels && length > 0;
  for (int k = 0; together && k < n; ++k)
    together = inStep(mPreDelayL[k], k) && inStep(mPreDelayR[k], kNumChannels + k);
  if (together) {
    for (int t = 0; t < count; ++t) {
      double* row = ring.mBuffer + static_cast<size_t>(pos) * ring.mLines;
      double* rowR = row + kNumChannels;
      for (int k = 0; k < n; ++k) {
        const double yL = row[k], yR = rowR[k];
        row[k] = c.xL[t][k];
        rowR[k] = c.xR[t][k];
        c.xL[t][k] = yL;
        c.xR[t][k] = yR;
      }
      if (++pos >= length) pos = 0;
    }
    for (int k = 0; k < n; ++k) mPreDelayL[k].mPos = mPreDelayR[k].mPos = pos;
    return;
  }
  for (int k = 0; k < n; ++k) {
    ProcessDelayRun(mPreDelayL[k], &c.xL[0][k], kExchangeSlotCount, count);
    ProcessDelayRun(mPreDelayR[k], &c.xR[0][k], kExchangeSlotCount, count);
  }
}

}  // namespace varnolt
