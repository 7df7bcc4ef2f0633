#pragma once
// Keeps a host's set-up calls (block size, sample rate, activation, buses) apart from its
// audio blocks without the audio thread ever waiting. Hosts must not set up while they
// process; some do, from another thread, and the set-up would replace what the running block
// uses. A block that starts while a set-up runs or waits is skipped (the wrapper outputs
// silence); a set-up waits on its own thread for a running block to end.
#include <atomic>
#include <chrono>
#include <thread>

namespace iplug {

class ProcessGuard {
 public:
  // Audio thread: true when the block may run; EndBlock follows it then. Never waits.
  bool TryBeginBlock() {
    if (mSetupsWaiting.load(std::memory_order_acquire) > 0) return false;
    int idle = kIdle;
    if (!mState.compare_exchange_strong(idle, kInBlock, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
  }
  void EndBlock() {
    mOwner.store(std::thread::id{}, std::memory_order_relaxed);
    mState.store(kIdle, std::memory_order_release);
  }

  // Host thread: waits for a running block to end, then holds blocks off until EndSetup.
  // A set-up inside a set-up of the same thread (a host answering a request of the first)
  // nests. False, and nothing held, when called from inside a block on the audio thread, or
  // when a block has not ended within kMaxWait (a block that waits on this very host thread).
  bool BeginSetup() {
    const std::thread::id me = std::this_thread::get_id();
    if (mOwner.load(std::memory_order_relaxed) == me) {
      if (mState.load(std::memory_order_relaxed) == kInBlock) return false;
      ++mSetupDepth;
      return true;
    }
    mSetupsWaiting.fetch_add(1, std::memory_order_acq_rel);
    const auto giveUp = std::chrono::steady_clock::now() + kMaxWait;
    bool held = false;
    for (int idle = kIdle;; idle = kIdle) {
      held = mState.compare_exchange_weak(idle, kInSetup, std::memory_order_acquire, std::memory_order_relaxed);
      if (held || std::chrono::steady_clock::now() > giveUp) break;
      std::this_thread::yield();
    }
    mSetupsWaiting.fetch_sub(1, std::memory_order_acq_rel);
    if (!held) return false;
    mOwner.store(me, std::memory_order_relaxed);
    mSetupDepth = 1;
    return true;
  }
  void EndSetup() {
    if (--mSetupDepth > 0) return;
    mOwner.store(std::thread::id{}, std::memory_order_relaxed);
    mState.store(kIdle, std::memory_order_release);
  }

 private:
  // Far longer than any block takes; only a block stuck on the waiting thread lasts it out.
  static constexpr std::chrono::seconds kMaxWait{2};
  enum : int { kIdle, kInBlock, kInSetup };
  std::atomic<int> mState{kIdle};
  std::atomic<int> mSetupsWaiting{0};
  std::atomic<std::thread::id> mOwner{};  // the thread in a block or set-up
  int mSetupDepth = 0;                    // the set-up's owner only
};

// Holds a set-up for a scope; Held() is false when it was refused.
class ScopedSetup {
 public:
  explicit ScopedSetup(ProcessGuard& guard) : mGuard(guard), mHeld(guard.BeginSetup()) {}
  ~ScopedSetup() {
    if (mHeld) mGuard.EndSetup();
  }
  ScopedSetup(const ScopedSetup&) = delete;
  ScopedSetup& operator=(const ScopedSetup&) = delete;
  bool Held() const { return mHeld; }

 private:
  ProcessGuard& mGuard;
  bool mHeld;
};

}  // namespace iplug
