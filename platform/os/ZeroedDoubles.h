#pragma once
#include <cstddef>

namespace iplug {

// Doubles that read as zero and cost no resident memory until written: fresh anonymous pages.
// (A heap block may be recycled memory that has to be cleared, and so made resident, at once.)
class ZeroedDoubles {
 public:
  ZeroedDoubles() = default;
  // Empty when the pages cannot be had.
  explicit ZeroedDoubles(size_t count);
  ~ZeroedDoubles();
  ZeroedDoubles(ZeroedDoubles&& other) noexcept;
  ZeroedDoubles& operator=(ZeroedDoubles&& other) noexcept;

  double* data() const { return mData; }
  size_t size() const { return mCount; }

 private:
  double* mData = nullptr;
  size_t mCount = 0;
};

}  // namespace iplug
