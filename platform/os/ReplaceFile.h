#pragma once
#include <string>
#include <string_view>

namespace iplug {

// Replaces the file at path by one holding bytes: they go to a new file in the same folder,
// which is flushed to disk and closed with every error checked and only then renamed over
// path. A failure at any step leaves the old file as it was and removes the new one; error
// then says why, in words for the user. A link at path is replaced itself, never written
// through.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace iplug
