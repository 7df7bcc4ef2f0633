#pragma once
// Runs a piece of a test in a forked child under a watchdog, so that work that blocks forever
// (a read from a FIFO, an endless device) fails the test instead of hanging it, and so that
// process-wide limits set for the work end with the child.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace varnolt::test {

// The child's exit code (what work returned, 0..255); kTimedOut when it did not finish within
// the limit (it is then killed); kCrashed when a signal ended it.
constexpr int kTimedOut = -1, kCrashed = -2;

inline int RunInChild(const std::function<int()>& work, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const pid_t pid = fork();
  if (pid < 0) return kCrashed;
  if (pid == 0) _exit(work() & 0xff);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return kTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kCrashed;
}

}  // namespace varnolt::test
