#pragma once
#include <atomic>

namespace iplug {

// A value that one thread writes and another reads: tear-free, relaxed order.
// Reads and writes look like plain ones so the mixing code stays readable.
template <typename T>
class Relaxed {
 public:
  constexpr Relaxed(T v = T{}) noexcept : mV(v) {}
  Relaxed(const Relaxed& o) noexcept : mV(o.load()) {}
  Relaxed& operator=(const Relaxed& o) noexcept { store(o.load()); return *this; }
  Relaxed& operator=(T v) noexcept { store(v); return *this; }
  operator T() const noexcept { return load(); }
  T load() const noexcept { return mV.load(std::memory_order_relaxed); }
  void store(T v) noexcept { mV.store(v, std::memory_order_relaxed); }

 private:
  std::atomic<T> mV;
};

// A hand-over flag: the setter's earlier writes are visible to the thread that sees it set.
class Flag {
 public:
  constexpr Flag(bool v = false) noexcept : mV(v) {}
  Flag& operator=(bool v) noexcept { mV.store(v, std::memory_order_release); return *this; }
  operator bool() const noexcept { return mV.load(std::memory_order_acquire); }
  // Clears the flag and tells whether it was set.
  bool TestAndClear() noexcept { return mV.exchange(false, std::memory_order_acq_rel); }

 private:
  std::atomic<bool> mV;
};

}  // namespace iplug
