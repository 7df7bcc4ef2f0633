#pragma once
// What a command writes never harms what the user had: every output is checked against the
// inputs before anything is written (the same file by device and inode, not by name), written to a
// temporary file beside its target, and renamed onto the target only when every output of the
// command is complete. A command that fails leaves the user's files as they were.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace host {

// A path as the command line named it, and which option named it ("--out", "the speaker file").
struct NamedPath {
  std::string path;
  std::string role;
};

// False, with error, when an output is also an input, or two outputs are one file.
bool CheckOutputs(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs, std::string& error);

// The temporary files of one command and the targets they replace.
class Staging {
 public:
  Staging() = default;
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging();  // removes every temporary file not committed

  // Creates a temporary file beside target (with the target's permissions, or the usual ones for a
  // new file) and returns its path. A target that is a link is replaced through the link.
  bool Add(const std::string& target, std::string& temporary, std::string& error);
  // Renames every temporary file onto its target.
  bool Commit(std::string& error);

 private:
  std::vector<std::pair<std::string, std::string>> mFiles;  // temporary, target
};

// A file written with every write and the close checked; the first failure's reason is kept.
class CheckedFile {
 public:
  CheckedFile() = default;
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;
  ~CheckedFile();
  // path: where the bytes go; shownAs: how messages name the file.
  bool Open(const std::string& path, const std::string& shownAs, std::string& error);
  void Put(const void* data, size_t size);
  void Put(const std::string& text) { Put(text.data(), text.size()); }
  bool Close(std::string& error);

 private:
  FILE* mFile = nullptr;
  std::string mName;
  int mError = 0;
};

// A whole file through staging: the bytes go to a temporary beside target, renamed on Commit.
bool StageFile(Staging& staging, const std::string& target, const std::string& bytes, std::string& error);

}  // namespace host
