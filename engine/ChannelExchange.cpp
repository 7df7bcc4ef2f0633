#include "engine/ChannelExchange.h"

#include <new>

#include "engine/dsp/ChannelBuffers.h"

namespace varnolt {

ChannelExchangeSlot** gChannelExchange = nullptr;

namespace {

void RestoreSlot(ChannelExchangeSlot& s) {
  s.mReadIndex.store(0, std::memory_order_relaxed);
  s.mWriteIndex.store(0, std::memory_order_relaxed);
  s.mCount.store(0, std::memory_order_release);
  s.mGain = 1.0;
  s.mLevelPre = 0.0;
  s.mLevelPost = 0.0;
  s.mSenderActive = 0;
  s.mReverseMixing = 0;
  s.mPreFilterActive = 0;
  s.mMono = 0;
  s.mPanPct = 0.0;
  s.mPreGainLin = 1.0;
  s.mWeightLin = 1.0;
  s.mAttack = 0.3;
  s.mHold = 0.0;
  s.mRelease = 0.3;
}

// The table lives from library load to process end; each deliverable has its own.
const bool kExchangeBuilt = (InitChannelExchange(), true);

}  // namespace

void InitChannelExchange() {
  if (gChannelExchange) return;
  auto** table = new (std::nothrow) ChannelExchangeSlot*[kExchangeSlotCount];
  // The slots side by side: a mixer writes all 32 every sample, and slots scattered
  // between the sample buffers would share cache sets.
  auto* slots = new (std::nothrow) ChannelExchangeSlot[kExchangeSlotCount];
  if (!table || !slots) return;  // gChannelExchange stays null: no instance can exchange audio
  for (int i = 0; i < kExchangeSlotCount; ++i) {
    table[i] = &slots[i];
    for (ExchangeBuffer*& e : table[i]->mBuffers) {
      e = new (std::nothrow) ExchangeBuffer;
      // The samples are not cleared: the mixer reads only entries a sender filled.
      if (e) e->mChannels = AllocChannelBuffers(kExchangeBufferFrames, 2);
    }
    table[i]->mCapacity = kExchangeRingSize;
    RestoreSlot(*table[i]);
  }
  gChannelExchange = table;
}

void ResetChannelExchange() {
  if (!gChannelExchange) return;
  for (int i = 0; i < kExchangeSlotCount; ++i) RestoreSlot(*gChannelExchange[i]);
}

ChannelExchangeSlot& ExchangeSlot(int slot) {
  const unsigned i = static_cast<unsigned>(slot) < kExchangeSlotCount ? static_cast<unsigned>(slot) : 0u;
  return *gChannelExchange[i];
}

ExchangeBuffer* AcquireExchangeBuffer(int slot) {
  if (!gChannelExchange) return nullptr;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  if (s.mCount.load(std::memory_order_acquire) >= s.mCapacity) return nullptr;
  const int32_t w = s.mWriteIndex.load(std::memory_order_relaxed) & (kExchangeRingSize - 1);
  if (s.mMixerHeld.load(std::memory_order_acquire) & (1u << w)) return nullptr;
  return s.mBuffers[w];
}

void PublishExchangeBuffer(int slot) {
  if (!gChannelExchange) return;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  int32_t w = s.mWriteIndex.load(std::memory_order_relaxed) + 1;
  if (w >= kExchangeRingSize) w = 0;
  s.mWriteIndex.store(w, std::memory_order_relaxed);
  s.mCount.fetch_add(1, std::memory_order_release);
}

void EmptyExchangeRing(int slot) {
  if (!gChannelExchange) return;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  s.mReadIndex.store(0, std::memory_order_relaxed);
  s.mWriteIndex.store(0, std::memory_order_relaxed);
  s.mCount.store(0, std::memory_order_release);
}

ExchangeBuffer* PopExchangeBuffer(int slot, int& depth) {
  depth = 0;
  if (!gChannelExchange) return nullptr;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  int32_t count = s.mCount.load(std::memory_order_acquire);
  depth = count;
  if (count <= 0) return nullptr;
  const int32_t r = s.mReadIndex.load(std::memory_order_relaxed) & (kExchangeRingSize - 1);
  // Held before the count drops, so a sender that sees the free place also sees the hold.
  s.mMixerHeld.fetch_or(1u << r, std::memory_order_seq_cst);
  while (count > 0 && !s.mCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                      std::memory_order_acquire)) {
  }
  // A reset that emptied the ring meanwhile keeps its indices; the entry is still whole.
  if (count > 0) s.mReadIndex.store(r + 1 >= kExchangeRingSize ? 0 : r + 1, std::memory_order_relaxed);
  return s.mBuffers[r];
}

void ReleaseExchangeEntries(int slot) {
  if (!gChannelExchange) return;
  ExchangeSlot(slot).mMixerHeld.store(0, std::memory_order_release);
}

}  // namespace varnolt
