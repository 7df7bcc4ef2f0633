#pragma once
// Opening addresses with the desktop's opener (xdg-open), started without a shell.
#include <functional>
#include <string>
#include <vector>

namespace iplug {

// Only "http://", "https://" and "file://" addresses without control characters or blanks
// pass; everything else is refused before anything starts.
bool IsOpenableURL(const char* url);

// Starts argv[0] with the arguments (PATH search, no shell); true when it started.
using URLLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Any thread. Replaces the process's launcher (tests record instead of launching);
// an empty function restores the real one.
void SetURLLauncher(URLLauncher launcher);

// Any thread. Checks the address and starts {"xdg-open", url}. False when refused or not started.
bool LaunchURL(const char* url);

// The real launcher: posix_spawnp in a new session, other descriptors closed, signals reset;
// the child is reaped later by ReapLaunchedProcesses.
bool SpawnDetached(const std::vector<std::string>& argv);
// Collects finished children started by SpawnDetached (called on every editor tick).
void ReapLaunchedProcesses();

}  // namespace iplug
