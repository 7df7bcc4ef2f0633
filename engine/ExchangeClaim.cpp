/*
 * Hands out engine ids and decides, lock-free, which engine holds a claim each block. A free claim
 * is taken by compare-exchange. A held one is taken over only after its beat stands still long
 * enough. The holder raises the beat every block.
 */
#include "engine/ExchangeClaim.h"

namespace varnolt {

namespace {

std::atomic<uint32_t> gLastEngineId{0};

}  // namespace

uint32_t NewEngineId() {
  uint32_t id = 0;
  while (id == 0) id = gLastEngineId.fetch_add(1, std::memory_order_relaxed) + 1;
  return id;
}

bool HoldClaim(ExchangeClaim& c, uint32_t id, int frames, int64_t idleFrames, ClaimWatch& w) {
  uint32_t holder = c.mHolder.load(std::memory_order_acquire);
  bool held = holder == id;
  if (!held && holder == 0) held = c.mHolder.compare_exchange_strong(holder, id, std::memory_order_acq_rel);
  if (!held) {
    const uint32_t beat = c.mBeat.load(std::memory_order_relaxed);
    if (beat != w.mLastBeat) {
      w = ClaimWatch{beat, 0, 0};
      return false;
    }
    w.mIdleFrames += frames > 0 ? frames : 0;
    ++w.mIdleBlocks;
    if (w.mIdleFrames < idleFrames || w.mIdleBlocks < kClaimIdleBlocks) return false;
    // Succeeds only if the stalled holder still holds it; if it left or a rival took over first,
    // this fails and counting restarts.
    held = c.mHolder.compare_exchange_strong(holder, id, std::memory_order_acq_rel);
    if (!held) {
      w = ClaimWatch{beat, 0, 0};
      return false;
    }
  }
  w.mLastBeat = c.mBeat.fetch_add(1, std::memory_order_relaxed) + 1;
  w.mIdleFrames = 0;
  w.mIdleBlocks = 0;
  return true;
}

bool LeaveClaim(ExchangeClaim& c, uint32_t id) {
  uint32_t holder = id;
  return id != 0 && c.mHolder.compare_exchange_strong(holder, 0, std::memory_order_acq_rel);
}

}  // namespace varnolt
