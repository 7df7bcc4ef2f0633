#include "tools/host/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/RegularFile.h"

namespace host {

namespace {

std::string Megabytes(uintmax_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  return buf;
}

// Why a file cannot be read: its kind when it is not a regular file, its size past the cap, or the
// system's reason.
std::string Why(const std::string& path, size_t maxBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe), not a regular file: it would wait for a writer";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a regular file: it could be read without end";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (static_cast<uintmax_t>(st.st_size) > maxBytes)
    return Megabytes(static_cast<uintmax_t>(st.st_size)) + ", larger than such a file can be (at most " +
           Megabytes(maxBytes) + ")";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "it changed while it was read";
}

}  // namespace

bool ReadInputFile(const std::string& role, const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error) {
  if (iplug::ReadRegularFile(path.c_str(), maxBytes, bytes)) return true;
  error = (role.empty() ? "" : role + ": ") + "cannot read " + path + " (" + Why(path, maxBytes) + ")";
  return false;
}

int OpenInputFile(const std::string& path, std::string& reason) {
  // As ReadRegularFile: the kind looked at before opening (a device is never opened), the open
  // without waiting, and the descriptor checked again.
  struct stat st {};
  int fd = -1;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    reason = Why(path, SIZE_MAX);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace host
