#pragma once
// The process-wide exchange table: instances in the send modes hand their input
// blocks to an "Ext. Mixer" instance through one slot each and read back the gain
// the mixer computed for them. Built when the library loads, never freed.
#include <atomic>
#include <cstdint>

#include "engine/ExchangeClaim.h"
#include "platform/Relaxed.h"

namespace varnolt {

inline constexpr int kExchangeSlotCount = 32;
inline constexpr int kExchangeBufferFrames = 8192;
inline constexpr int kExchangeRingSize = 2;

// One ring entry: a left and a right channel of kExchangeBufferFrames samples, of
// which the sender filled the first mFrames (written before it publishes the entry).
struct ExchangeBuffer {
  double** mChannels = nullptr;
  int32_t mFrames = 0;
};

// One send channel. The ring fields are the only ones whose order matters between
// the two audio threads: a sender raises mCount only after its copy is complete
// (release), the mixer reads an entry only after seeing it counted (acquire), and
// each mixer counts the entries it reads in place into mMixerHeld until its block
// ends, so the sender never refills them meanwhile. One sender and one mixer use
// a slot at a time (the claims); the busy flags keep even a second one that slips
// in while a claim changes hands off the ring indices. Every other field is a
// single tear-free value written by one side and read by the other.
struct alignas(64) ChannelExchangeSlot {
  ExchangeBuffer* mBuffers[kExchangeRingSize] = {};
  std::atomic<int32_t> mReadIndex{0};
  std::atomic<int32_t> mWriteIndex{0};
  std::atomic<int32_t> mCount{0};
  int32_t mCapacity = kExchangeRingSize;
  iplug::Relaxed<double> mGain{1.0};       // mixer -> sender, linear
  iplug::Relaxed<double> mLevelPre{0.0};   // sender -> mixer, before the sender's gain
  iplug::Relaxed<double> mLevelPost{0.0};  // sender -> mixer, after it
  iplug::Relaxed<int32_t> mReverseMixing{0};
  iplug::Relaxed<uint8_t> mSenderActive{0};
  // The mixer's settings of this channel, applied by the sender with Reverse Mixing.
  iplug::Relaxed<int32_t> mPreFilterActive{0};
  iplug::Relaxed<double> mAttack{0.3};
  iplug::Relaxed<double> mHold{0.0};
  iplug::Relaxed<double> mRelease{0.3};
  iplug::Relaxed<double> mPreGainLin{1.0};
  iplug::Relaxed<double> mWeightLin{1.0};
  iplug::Relaxed<double> mPanPct{0.0};
  iplug::Relaxed<int32_t> mMono{0};
  // Bits 16e ... 16e + 15: how many mixers read entry e in place.
  std::atomic<uint32_t> mMixerHeld{0};
  std::atomic<bool> mMixerBusy{false};   // a mixer is moving the read side
  std::atomic<bool> mSenderBusy{false};  // a sender is filling an entry
  ExchangeClaim mSenders;                // the sender that hands its blocks to this slot
};

// 32 slot pointers; slot index = plug-in mode - 2.
extern ChannelExchangeSlot** gChannelExchange;

// Builds the table; runs once while the library loads.
void InitChannelExchange();

// Any thread: empties every ring and restores the initial values (gain 1, levels 0,
// default settings). Ring contents, the mixers' held entries and the claims are kept.
void ResetChannelExchange();
// Any thread: every slot's mixer-written fields back to their initial values (gain 1,
// Reverse Mixing off, default settings), so the senders play as without a mixer.
void ClearMixerFields();

// The mixer side of the whole table: the one "Ext. Mixer" that pops the rings and
// writes the gains and settings.
ExchangeClaim& MixerClaim();

// The slot of an index; 32 or more (or a negative index) means slot 0.
ChannelExchangeSlot& ExchangeSlot(int slot);

// Sender's audio thread: the next ring entry to fill, or null when the ring is full
// (or its next entry is still being read by the mixer): the block is then dropped.
// The entry counts as filled only after PublishExchangeBuffer.
ExchangeBuffer* AcquireExchangeBuffer(int slot);
// Sender's audio thread, after copying into the acquired entry: hands it over.
void PublishExchangeBuffer(int slot);
// Sender's audio thread: acquires, fills (frames of left and right, at most
// kExchangeBufferFrames) and publishes the next entry; false when the block is dropped
// (ring full, or another sender is filling this slot).
bool HandOverExchangeBlock(int slot, const double* left, const double* right, int frames);
// Sender's audio thread with its own Reverse Mixing on: the ring becomes empty.
void EmptyExchangeRing(int slot);

// Mixer's audio thread: pops the oldest filled entry, or null when none (or another
// mixer is popping this slot); `depth` receives the count seen before the pop. The
// entry stays held by this mixer until it releases it.
ExchangeBuffer* PopExchangeBuffer(int slot, int& depth);
// Mixer's audio thread, at the end of its block: the entry it popped may be refilled.
// Only this mixer's hold goes; another mixer's stays.
void ReleaseExchangeEntry(int slot, const ExchangeBuffer* popped);
// Mixer's audio thread: drops every filled entry unread (blocks queued while nobody
// consumed them, which would otherwise keep the mix a block late).
void DropExchangeEntries(int slot);

}  // namespace varnolt
