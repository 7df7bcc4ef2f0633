#pragma once
// A private X server for tests that open windows: Xvfb on a display number it picks itself
// (-displayfd), so tests running at once never share one. DISPLAY points at it while it lives.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace varnolt::test {

class XvfbServer {
 public:
  // Starts the server and waits until it answers; Running() tells whether it did. Extra
  // arguments go to Xvfb (e.g. "-extension", "MIT-SHM" for a server without shared memory).
  explicit XvfbServer(const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fdArg = std::to_string(fds[1]);
    // Made before the fork: the child only calls what is safe there.
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp"};
    for (const std::string& a : extra) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    mPid = fork();
    if (mPid == 0) {
      // The server ends with the test process, even when that one crashes.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      close(fds[0]);
      execvp("Xvfb", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(fds[1]);
    if (mPid < 0) {
      mPid = 0;
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {  // Xvfb is missing or did not start
      int status = 0;
      waitpid(mPid, &status, 0);
      mPid = 0;
      return;
    }
    mDisplay = ":" + number;
    const char* old = std::getenv("DISPLAY");
    mOldDisplay = old ? old : "";
    mHadDisplay = old != nullptr;
    setenv("DISPLAY", mDisplay.c_str(), 1);
  }
  ~XvfbServer() {
    if (mHadDisplay)
      setenv("DISPLAY", mOldDisplay.c_str(), 1);
    else if (!mDisplay.empty())
      unsetenv("DISPLAY");
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status = 0;
      waitpid(mPid, &status, 0);
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !mDisplay.empty(); }
  const std::string& Display() const { return mDisplay; }

 private:
  pid_t mPid = 0;
  std::string mDisplay, mOldDisplay;
  bool mHadDisplay = false;
};

}  // namespace varnolt::test
