#pragma once
// Lets a test that runs as root see permissions as a user does: drops the calling thread's
// capabilities to bypass file permissions for the scope's lifetime (capabilities are per thread).
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varnolt::test {

class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (syscall(SYS_capget, &mHeader, mSaved) != 0) return;
    __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    mChanged = syscall(SYS_capset, &mHeader, reduced) == 0;
  }
  ~WithoutFileOverride() {
    if (mChanged) syscall(SYS_capset, &mHeader, mSaved);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct mSaved[2]{};
  bool mChanged = false;
};

}  // namespace varnolt::test
