#pragma once
// The number of file descriptors this process holds open, to show that repeated work leaks none.
#include <dirent.h>

namespace varnolt::test {

inline int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

}  // namespace varnolt::test
