#pragma once
// The process's resident memory, for benchmarks that report what a case keeps.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace varnolt::bench {

// Resident set size in kB, -1 where /proc cannot tell.
inline long ResidentKb() {
  long kb = -1;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
  }
  return kb;
}

}  // namespace varnolt::bench
