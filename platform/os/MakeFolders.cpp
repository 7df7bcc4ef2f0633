/*
 * Creates a folder path one level at a time, from the top down. Each prefix is checked with stat
 * before mkdir is tried. Failures come back as system error text through std::error_code.
 */
#include "platform/os/MakeFolders.h"

#include <errno.h>
#include <sys/stat.h>

#include <system_error>

namespace iplug {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool MakeFolders(const std::string& path, std::string& error) {
  error.clear();
  if (path.empty() || path.find('\0') != std::string::npos) {
    error = std::error_code(ENOENT, std::generic_category()).message();
    return false;
  }
  // From the top down, so every level that is made sits in one that exists.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string level = path.substr(0, end);
    // A level ending in '/' comes from a doubled slash ("a//b" gives "a/") and is skipped.
    if (!level.empty() && level.back() != '/' && !IsFolder(level) && mkdir(level.c_str(), 0700) != 0 &&
        !(errno == EEXIST && IsFolder(level))) {
      // EEXIST with no folder there means a file holds the name, so the user sees ENOTDIR's
      // message.
      const int err = errno == EEXIST ? ENOTDIR : errno;
      error = std::error_code(err, std::generic_category()).message();
      return false;
    }
    if (end == std::string::npos) break;
  }
  return true;
}

}  // namespace iplug
