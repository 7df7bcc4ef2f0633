#pragma once
// Who may use a shared part of the exchange table (the mixer side of the whole table, or
// the sender side of one slot): the first engine that asks holds it until it leaves, or
// until it has not been seen processing for a while (a host that stops calling a removed
// or deactivated instance without destroying it). Lock-free: audio threads use it every block.
#include <atomic>
#include <cstdint>

namespace varnolt {

struct ExchangeClaim {
  std::atomic<uint32_t> mHolder{0};  // engine id; 0: nobody
  std::atomic<uint32_t> mBeat{0};    // raised by the holder every block
};

// One contender's view of a claim held by someone else: how long the holder's beat has
// stood still, counted in the contender's own blocks and frames.
struct ClaimWatch {
  uint32_t mLastBeat = 0;
  int64_t mIdleFrames = 0;
  int mIdleBlocks = 0;
};

// A holder that has not beaten for this long, in both senses, is taken over.
inline constexpr double kClaimIdleSeconds = 1.0;
inline constexpr int kClaimIdleBlocks = 8;

// A new engine id, never 0.
uint32_t NewEngineId();

// Audio thread, once per block of `frames` frames: true when `id` holds the claim for this
// block (it was free, was held already, or its holder stood still for idleFrames frames and
// kClaimIdleBlocks blocks of this contender).
bool HoldClaim(ExchangeClaim& c, uint32_t id, int frames, int64_t idleFrames, ClaimWatch& w);
// Any thread: gives the claim up if `id` holds it; true when it did.
bool LeaveClaim(ExchangeClaim& c, uint32_t id);
inline uint32_t ClaimHolder(const ExchangeClaim& c) { return c.mHolder.load(std::memory_order_acquire); }

}  // namespace varnolt
