#pragma once
// Parameter values on their way to the editor. Whichever thread changes a parameter (a host's
// audio or automation thread, a state load, the plug-in itself) marks it here, without a lock
// or an allocation; the GUI thread takes the marks on its next tick and shows each marked
// parameter's value as it is then. Marks coalesce, so a parameter that changed many times
// between two ticks is shown once, and its last value is never lost: the value is stored
// before its mark is set (release), and the tick clears the mark before it reads the value
// (acquire), so a store the tick misses leaves its mark for the next one.
#include <atomic>
#include <cstdint>
#include <memory>

namespace iplug {

class ParamHandOver {
 public:
  // Constructor thread: room for nParams parameters.
  explicit ParamHandOver(int nParams)
      : mNumParams(nParams > 0 ? nParams : 0),
        mNumWords((mNumParams + 63) / 64),
        mWords(new std::atomic<uint64_t>[mNumWords > 0 ? mNumWords : 1]) {
    for (int w = 0; w < mNumWords; ++w) mWords[w].store(0, std::memory_order_relaxed);
  }
  ParamHandOver(const ParamHandOver&) = delete;
  ParamHandOver& operator=(const ParamHandOver&) = delete;

  // Any thread, after storing the new value: the parameter changed. Lock-free.
  void Mark(int idx) {
    if (idx < 0 || idx >= mNumParams) return;
    mWords[idx / 64].fetch_or(uint64_t{1} << (idx % 64), std::memory_order_release);
  }
  // Any thread, after storing the new values: every parameter changed (a state was loaded).
  void MarkAll() { mAll.store(true, std::memory_order_release); }

  // GUI thread: show(idx) for every parameter marked since the last call, in index order.
  // Returns whether MarkAll was called since (then every parameter is shown).
  template <typename Show>
  bool Take(Show&& show) {
    const bool all = mAll.exchange(false, std::memory_order_acquire);
    for (int w = 0; w < mNumWords; ++w) {
      uint64_t bits = mWords[w].exchange(0, std::memory_order_acquire);
      if (all) bits = ~uint64_t{0};
      for (int b = 0; bits != 0 && b < 64; ++b, bits >>= 1) {
        const int idx = w * 64 + b;
        if ((bits & 1) && idx < mNumParams) show(idx);
      }
    }
    return all;
  }

 private:
  static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
  const int mNumParams;
  const int mNumWords;
  std::unique_ptr<std::atomic<uint64_t>[]> mWords;
  std::atomic<bool> mAll{false};
};

}  // namespace iplug
