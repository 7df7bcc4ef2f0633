#include "platform/os/RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace iplug {
namespace {

bool IsSmallRegularFile(const struct stat& st, size_t maxBytes) {
  return S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<uintmax_t>(st.st_size) <= maxBytes;
}

}  // namespace

bool ReadRegularFile(const char* path, size_t maxBytes, std::string& out, size_t headBytes) {
  // A look before opening keeps devices from being opened at all; the check on the open
  // descriptor is the one that counts, since the path may change in between. O_NONBLOCK keeps
  // the open of a FIFO from waiting for a writer.
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0 || !IsSmallRegularFile(st, maxBytes)) return false;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &st) != 0 || !IsSmallRegularFile(st, maxBytes)) return false;

  // One byte beyond the cap tells a file that grew since fstat from one that fits.
  const bool whole = headBytes >= maxBytes;
  const size_t want = whole ? (maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1) : headBytes;
  out.clear();
  out.resize(std::min(want, static_cast<size_t>(st.st_size) + 1));
  size_t got = 0;
  while (got < want) {
    if (got == out.size()) out.resize(std::min(want, out.size() * 2 + 4096));
    const ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return !whole || got <= maxBytes;
}

}  // namespace iplug
