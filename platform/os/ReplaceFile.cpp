/*
 * Replaces a file by writing to a uniquely named temporary file in the same folder, flushing and
 * closing it, and renaming it over the target. Every failure removes the temporary file and turns
 * errno into system text.
 */
#include "platform/os/ReplaceFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>

namespace iplug {
namespace {

std::string Reason(int err) { return std::error_code(err, std::generic_category()).message(); }

// A name in the folder of path that no other writer uses. It never contains the preset
// extension, so a folder scan running meanwhile does not take it for a preset.
std::string TemporaryName(const std::string& path, int attempt) {
  // The counter is shared by all threads, so two calls in one process get different names.
  static std::atomic<unsigned> counter{0};
  const size_t slash = path.rfind('/');
  // For "/x" the slash is at 0, so the folder is "/" rather than an empty string.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return folder + "/.varnolt-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string((ticks ^ (ticks >> 17)) % 1000000u + static_cast<unsigned>(attempt)) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  if (path.empty() || path.find('\0') != std::string::npos || path.back() == '/') {
    error = Reason(ENOENT);
    return false;
  }
  std::string temp;
  int fd = -1;
  // O_EXCL makes an existing name fail with EEXIST, which leads to another name; up to 100 names
  // are tried. Any other error ends the search at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(path, attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  // fsync comes before rename, so the renamed file already holds the bytes on disk.
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  int err = written ? 0 : errno;
  // A failing close can be the first report of a failed write, so it counts as an error too.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    error = Reason(err);
    return false;
  }
  return true;
}

}  // namespace iplug
