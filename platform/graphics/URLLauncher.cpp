/*
 * Checks addresses against a small scheme and character rule, then hands them as an xdg-open
 * command to either a replaceable launcher or a posix_spawnp-based spawner. One mutex-guarded
 * state holds the launcher and the pids of spawned children, which ReapLaunchedProcesses later
 * collects without blocking.
 */
#include "platform/graphics/URLLauncher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

extern char** environ;

namespace iplug {

namespace {

struct LauncherState {
  std::mutex lock;
  URLLauncher launcher;
  std::vector<pid_t> children;  // started, not yet reaped
};

LauncherState& State() {
  static LauncherState s;
  return s;
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

bool IsOpenableURL(const char* url) {
  if (!url) return false;
  const bool web = StartsWith(url, "http://") || StartsWith(url, "https://");
  const bool file = StartsWith(url, "file://");
  if (!web && !file) return false;
  const size_t schemeLen = std::strlen(StartsWith(url, "https://") ? "https://" : (web ? "http://" : "file://"));
  if (std::strlen(url) <= schemeLen || std::strlen(url) > 8192) return false;
  // Nothing an opener could take for a second argument or an option, and no control characters.
  for (const char* p = url; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes of 0x80 and above pass, so UTF-8 in an address is kept.
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

void SetURLLauncher(URLLauncher launcher) {
  LauncherState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.launcher = std::move(launcher);
}

bool LaunchURL(const char* url) {
  if (!IsOpenableURL(url)) return false;
  const std::vector<std::string> argv{"xdg-open", url};
  URLLauncher launcher;
  {
    LauncherState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // A copy, so the launcher runs without the lock held and may itself call SetURLLauncher
    // without deadlocking on the non-recursive mutex.
    launcher = s.launcher;
  }
  return launcher ? launcher(argv) : SpawnDetached(argv);
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers but does not change them, and argv's strings outlive the
  // call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // The opener gets none of the host's descriptors (audio devices, sockets), its own session,
  // default signal handling and an empty signal mask.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // Only a started child is recorded; a failed spawn leaves nothing to reap.
  if (rc != 0) return false;
  LauncherState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.children.push_back(pid);
  return true;
}

void ReapLaunchedProcesses() {
  LauncherState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  // waitpid with WNOHANG returns 0 while a child still runs, which keeps it; its pid once
  // finished, or -1 on error, drops it.
  s.children.erase(std::remove_if(s.children.begin(), s.children.end(),
                                  [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   s.children.end());
}

}  // namespace iplug
