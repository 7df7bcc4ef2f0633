#pragma once
// Runs a shell command line and keeps its exit code and everything it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace varnolt::test {

struct CommandResult {
  int exitCode = -1;
  std::string out;  // stdout and stderr
};

inline CommandResult RunCommand(const std::string& commandLine) {
  CommandResult r;
  FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace varnolt::test
