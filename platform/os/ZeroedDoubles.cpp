/*
 * Holds a run of doubles in private anonymous mmap pages, unmapped on destruction. It can be moved
 * but not copied, and only one object owns the pages at a time.
 */
#include "platform/os/ZeroedDoubles.h"

#include <sys/mman.h>

#include <utility>

namespace iplug {

ZeroedDoubles::ZeroedDoubles(size_t count) {
  // A count of zero maps nothing and leaves the object empty.
  if (count == 0) return;
  void* p = mmap(nullptr, count * sizeof(double), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  mData = static_cast<double*>(p);
  mCount = count;
}

ZeroedDoubles::~ZeroedDoubles() {
  if (mData) munmap(mData, mCount * sizeof(double));
}

ZeroedDoubles::ZeroedDoubles(ZeroedDoubles&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mCount(std::exchange(other.mCount, 0)) {}

ZeroedDoubles& ZeroedDoubles::operator=(ZeroedDoubles&& other) noexcept {
  if (this != &other) {
    // Move assignment releases its own pages before taking over the other's pages.
    if (mData) munmap(mData, mCount * sizeof(double));
    mData = std::exchange(other.mData, nullptr);
    mCount = std::exchange(other.mCount, 0);
  }
  return *this;
}

}  // namespace iplug
