#pragma once
// Files the tool reads are regular files (links followed), opened without waiting: a FIFO, a
// device or a folder given by mistake is refused at once, with what it is, instead of blocking the
// run or feeding it without end; a file read whole also has a size cap that fits its kind.
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Caps of the files read whole.
constexpr size_t kMaxStateBytes = 64 << 20;      // a plug-in's saved state
constexpr size_t kMaxGainsCsvBytes = 256 << 20;  // a gains CSV (hours of a 32-channel mix)
constexpr size_t kMaxTimelineBytes = 16 << 20;   // who talks when

// The whole file at path when it is a regular file of at most maxBytes; else false, with error
// saying which file (role, e.g. "--state-in", then the path) and why.
bool ReadInputFile(const std::string& role, const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error);

// A descriptor to read a regular file of any size as it goes (audio); -1 with why in reason.
int OpenInputFile(const std::string& path, std::string& reason);

}  // namespace host
