/*
 * Guards a command's outputs. CheckOutputs refuses outputs that are folders, inputs or each other
 * before anything is written. Staging gives each target a temporary file beside it and renames
 * them all onto their targets in Commit, CheckedFile writes one file keeping its first error, and
 * StageFile joins the two. Each temporary's name sits in a table of atomic slots from just before
 * its creation until it is renamed or removed. The first registration installs handlers for
 * SIGINT, SIGTERM and SIGHUP that unlink every name in the table before the signal ends the
 * process.
 */
#include "tools/host/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

// An empty path counts as missing rather than being passed to stat.
bool StatOf(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// Device and inode identify one file whatever name or link reaches it.
bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Outputs that do not exist yet are told apart by their normalised absolute names.
std::string Normal(const std::string& path) {
  std::error_code ec;
  // Resolves the part of the path that exists and normalises the rest, so ./a.wav and a.wav match;
  // on failure the path is compared as written.
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

std::string Described(const NamedPath& p) { return p.role + " " + p.path; }

// The temporary files that exist now, for the signal handler: an interrupted command leaves none.
// Slots hold strings of their own, so the handler reads only memory nothing frees meanwhile (the
// tool runs on one thread: a slot is emptied before its string is freed).
constexpr size_t kMaxTemporaries = 1024;
// Zero-initialised as a static; a null slot is free.
std::atomic<char*> gTemporaries[kMaxTemporaries];

// Restoring the default action and raising the signal again ends the process by that signal, so
// the parent sees an interruption rather than a normal exit.
extern "C" void RemoveTemporariesAndDie(int sig) {
  for (auto& slot : gTemporaries)
    if (const char* path = slot.load()) ::unlink(path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallSignalHandlers() {
  // The static initialiser runs once per process, on the first temporary.
  static const bool installed = [] {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction now {}, before {};
      if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;  // as nohup left it
      now.sa_handler = RemoveTemporariesAndDie;
      sigemptyset(&now.sa_mask);
      ::sigaction(sig, &now, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// The slot's own copy of path, or null when every slot is taken.
char* Remember(const std::string& path) {
  InstallSignalHandlers();
  // The copy is made before any slot is claimed; if strdup fails, nothing is claimed and null is
  // returned.
  char* copy = ::strdup(path.c_str());
  for (auto& slot : gTemporaries) {
    char* empty = nullptr;
    // compare_exchange fills a slot only while it is still null.
    if (copy && slot.compare_exchange_strong(empty, copy)) return copy;
  }
  std::free(copy);
  return nullptr;
}

void Forget(const std::string& path) {
  for (auto& slot : gTemporaries) {
    char* p = slot.load();
    // The slot is cleared before the string is freed, so the handler never reads freed memory.
    if (p && path == p && slot.compare_exchange_strong(p, nullptr)) {
      std::free(p);
      return;
    }
  }
}

}  // namespace

bool CheckOutputs(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs, std::string& error) {
  for (size_t o = 0; o < outputs.size(); ++o) {
    struct stat out {};
    const bool exists = StatOf(outputs[o].path, out);
    if (exists && S_ISDIR(out.st_mode)) {
      error = Described(outputs[o]) + " is a folder; name a file";
      return false;
    }
    for (const NamedPath& in : inputs) {
      struct stat st {};
      // Only an existing output can share an inode with an input.
      if (exists && StatOf(in.path, st) && Same(st, out)) {
        error = Described(outputs[o]) + " is also an input (" + Described(in) +
                "): it would be overwritten while it is read; choose another name (nothing was written)";
        return false;
      }
    }
    for (size_t k = 0; k < o; ++k) {
      struct stat other {};
      // When both exist they are compared by inode; otherwise by normalised name, which catches
      // two spellings of one new file.
      const bool same = exists && StatOf(outputs[k].path, other) ? Same(other, out)
                                                                 : Normal(outputs[k].path) == Normal(outputs[o].path);
      if (same) {
        error = Described(outputs[k]) + " and " + Described(outputs[o]) +
                " name one file; give each output its own name (nothing was written)";
        return false;
      }
    }
  }
  return true;
}

Staging::~Staging() {
  // Whatever Commit did not rename is removed here, and its slot is freed.
  for (const auto& [temporary, target] : mFiles) {
    ::unlink(temporary.c_str());
    Forget(temporary);
  }
}

bool Staging::Add(const std::string& target, std::string& temporary, std::string& error) {
  std::error_code ec;
  std::filesystem::path where(target);
  // The link is resolved so the rename later replaces the file it points to, and the link itself
  // stays.
  if (std::filesystem::is_symlink(where, ec)) {
    where = std::filesystem::canonical(where, ec);
    if (ec) {
      std::error_code ignored;
      const std::string to = std::filesystem::read_symlink(target, ignored).string();
      error = "cannot write " + target + ": it is a link to " + to + ", which cannot be reached (" + ec.message() +
              "); remove the link or name another file";
      return false;
    }
  }
  // A file the user made read-only stays as it is (a rename would replace it all the same).
  struct stat old {};
  // 0222 covers the write bits of owner, group and others; a file with none of them is refused.
  if (::stat(where.c_str(), &old) == 0 && (old.st_mode & 0222) == 0) {
    error = "cannot write " + target + " (a read-only file)";
    return false;
  }
  // The temporary sits in the target's folder, so the rename never crosses file systems.
  const std::filesystem::path dir = where.has_parent_path() ? where.parent_path() : ".";
  std::string name = ".";
  name += where.filename().string();
  name += ".partial-XXXXXX";
  std::string pattern = (dir / name).string();
  // The name is made in the signal handler's own copy, before the file exists: an interruption
  // at any point leaves no file behind.
  char* own = Remember(pattern);
  if (!own) {
    error = "cannot write " + target + " (too many files at once)";
    return false;
  }
  // mkstemp replaces the XXXXXX inside the slot's own string, so the handler already sees the
  // final name.
  const int fd = ::mkstemp(own);
  // pattern now holds the created name, which Forget compares against.
  pattern = own;
  if (fd < 0) {
    error = "cannot write " + target + " (" + std::strerror(errno) + ")";
    Forget(pattern);
    return false;
  }
  struct stat st {};
  mode_t mode;
  if (::stat(where.c_str(), &st) == 0) {
    // The existing target's permission bits, including the setuid and sticky bits, carry over.
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set back at once; with umask 022 a new file
    // gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  mFiles.emplace_back(pattern, where.string());
  temporary = pattern;
  return true;
}

bool Staging::Commit(std::string& error) {
  for (auto it = mFiles.begin(); it != mFiles.end();) {
    // On failure, this temporary and every later one stay in mFiles for the destructor to remove.
    if (std::rename(it->first.c_str(), it->second.c_str()) != 0) {
      error = "cannot replace " + it->second + " (" + std::strerror(errno) + ")";
      return false;
    }
    Forget(it->first);
    it = mFiles.erase(it);
  }
  return true;
}

CheckedFile::~CheckedFile() {
  if (mFile) std::fclose(mFile);
}

bool CheckedFile::Open(const std::string& path, const std::string& shownAs, std::string& error) {
  mName = shownAs;
  mFile = std::fopen(path.c_str(), "wb");
  if (!mFile) {
    error = "cannot write " + mName + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

void CheckedFile::Put(const void* data, size_t size) {
  if (!mFile || mError || size == 0) return;
  // After the first failure, later writes are skipped; an errno of 0 becomes EIO, so the message
  // always has a reason.
  if (std::fwrite(data, 1, size, mFile) != size) mError = errno ? errno : EIO;
}

bool CheckedFile::Close(std::string& error) {
  // False when nothing was opened, with error left unset.
  if (!mFile) return false;
  // Buffered bytes may fail only at the flush, and disk errors may surface only at fsync; EINVAL
  // from fsync marks a file that cannot be synced and is not counted.
  if (!mError && std::fflush(mFile) != 0) mError = errno ? errno : EIO;
  if (!mError && ::fsync(fileno(mFile)) != 0 && errno != EINVAL) mError = errno;
  // fclose always runs, but its error counts only when nothing failed before.
  if (std::fclose(mFile) != 0 && !mError) mError = errno ? errno : EIO;
  mFile = nullptr;
  if (mError) {
    error = "cannot write " + mName + " (" + std::strerror(mError) + ")";
    return false;
  }
  return true;
}

bool StageFile(Staging& staging, const std::string& target, const std::string& bytes, std::string& error) {
  std::string temporary;
  if (!staging.Add(target, temporary, error)) return false;
  CheckedFile f;
  // The bytes go to the temporary path, but messages name the target.
  if (!f.Open(temporary, target, error)) return false;
  f.Put(bytes);
  return f.Close(error);
}

}  // namespace host
