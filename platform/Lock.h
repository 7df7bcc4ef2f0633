#pragma once
#include <mutex>

namespace iplug {

// The critical section of the platform: a plain mutex with enter, try-enter and leave.
class CriticalSection {
 public:
  void Enter() { mMutex.lock(); }
  bool TryEnter() { return mMutex.try_lock(); }
  void Leave() { mMutex.unlock(); }

 private:
  std::mutex mMutex;
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& cs) : mCS(cs) { mCS.Enter(); }
  ~ScopedLock() { mCS.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& mCS;
};

}  // namespace iplug
