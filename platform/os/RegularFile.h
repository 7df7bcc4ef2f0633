#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace iplug {

// Reads the file at path only when it is a regular file (links followed) of at most maxBytes:
// the whole file, or only its first headBytes. Anything else (a FIFO, a device, a folder, a
// larger file) is refused without waiting and without reading, so a file put in the plug-in's
// folders can neither block the host's thread nor feed it without end. False when refused or
// unreadable; out is then unspecified.
bool ReadRegularFile(const char* path, size_t maxBytes, std::string& out, size_t headBytes = SIZE_MAX);

}  // namespace iplug
