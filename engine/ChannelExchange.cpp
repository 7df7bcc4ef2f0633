#include "engine/ChannelExchange.h"

#include <algorithm>
#include <new>

#include "engine/dsp/ChannelBuffers.h"

namespace varnolt {

ChannelExchangeSlot** gChannelExchange = nullptr;

namespace {

ExchangeClaim gMixerClaim;

// The hold count of ring entry e in mMixerHeld.
constexpr uint32_t HoldUnit(int32_t e) { return 1u << (16 * e); }
constexpr uint32_t kHoldMask = 0xffffu;

void RestoreMixerFields(ChannelExchangeSlot& s) {
  s.mGain = 1.0;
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

void RestoreSlot(ChannelExchangeSlot& s) {
  s.mReadIndex.store(0, std::memory_order_relaxed);
  s.mWriteIndex.store(0, std::memory_order_relaxed);
  s.mCount.store(0, std::memory_order_release);
  s.mLevelPre = 0.0;
  s.mLevelPost = 0.0;
  s.mSenderActive = 0;
  RestoreMixerFields(s);
}

int32_t NextEntry(int32_t e) { return e + 1 >= kExchangeRingSize ? 0 : e + 1; }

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

void ClearMixerFields() {
  if (!gChannelExchange) return;
  for (int i = 0; i < kExchangeSlotCount; ++i) RestoreMixerFields(*gChannelExchange[i]);
}

ExchangeClaim& MixerClaim() { return gMixerClaim; }

ChannelExchangeSlot& ExchangeSlot(int slot) {
  const unsigned i = static_cast<unsigned>(slot) < kExchangeSlotCount ? static_cast<unsigned>(slot) : 0u;
  return *gChannelExchange[i];
}

ExchangeBuffer* AcquireExchangeBuffer(int slot) {
  if (!gChannelExchange) return nullptr;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  if (s.mCount.load(std::memory_order_acquire) >= s.mCapacity) return nullptr;
  const int32_t w = s.mWriteIndex.load(std::memory_order_relaxed) & (kExchangeRingSize - 1);
  if ((s.mMixerHeld.load(std::memory_order_acquire) >> (16 * w)) & kHoldMask) return nullptr;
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

bool HandOverExchangeBlock(int slot, const double* left, const double* right, int frames) {
  if (!gChannelExchange) return false;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  if (s.mSenderBusy.exchange(true, std::memory_order_acquire)) return false;
  ExchangeBuffer* e = AcquireExchangeBuffer(slot);
  if (e) {
    frames = std::clamp(frames, 0, kExchangeBufferFrames);
    if (e->mChannels) {
      CopyChannelBuffer(left, e->mChannels[0], frames, 0);
      CopyChannelBuffer(right, e->mChannels[1], frames, 0);
    }
    e->mFrames = frames;
    PublishExchangeBuffer(slot);
  }
  s.mSenderBusy.store(false, std::memory_order_release);
  return e != nullptr;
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
  if (s.mMixerBusy.exchange(true, std::memory_order_acquire)) return nullptr;
  const int32_t r = s.mReadIndex.load(std::memory_order_relaxed) & (kExchangeRingSize - 1);
  // Held before the count drops, so a sender that sees the free place also sees the hold.
  s.mMixerHeld.fetch_add(HoldUnit(r), std::memory_order_seq_cst);
  while (count > 0 && !s.mCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                      std::memory_order_acquire)) {
  }
  // A reset that emptied the ring meanwhile keeps its indices; the entry is still whole.
  if (count > 0) s.mReadIndex.store(NextEntry(r), std::memory_order_relaxed);
  s.mMixerBusy.store(false, std::memory_order_release);
  return s.mBuffers[r];
}

void ReleaseExchangeEntry(int slot, const ExchangeBuffer* popped) {
  if (!gChannelExchange || !popped) return;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  for (int32_t e = 0; e < kExchangeRingSize; ++e)
    if (s.mBuffers[e] == popped) s.mMixerHeld.fetch_sub(HoldUnit(e), std::memory_order_release);
}

void DropExchangeEntries(int slot) {
  if (!gChannelExchange) return;
  ChannelExchangeSlot& s = ExchangeSlot(slot);
  int32_t count = s.mCount.load(std::memory_order_acquire);
  if (count <= 0) return;
  if (s.mMixerBusy.exchange(true, std::memory_order_acquire)) return;
  // Only what was queued when the drop began: a block the sender adds meanwhile stays.
  for (int32_t dropped = count; dropped > 0 && count > 0;) {
    if (!s.mCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    const int32_t r = s.mReadIndex.load(std::memory_order_relaxed) & (kExchangeRingSize - 1);
    s.mReadIndex.store(NextEntry(r), std::memory_order_relaxed);
    --count;
    --dropped;
  }
  s.mMixerBusy.store(false, std::memory_order_release);
}

}  // namespace varnolt
