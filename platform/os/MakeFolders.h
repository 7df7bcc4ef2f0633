#pragma once
#include <string>

namespace iplug {

// Creates the folder at path and every missing folder above it, each with mode 0700 (the
// user's own data, as the XDG base directory convention asks); folders that exist keep their
// mode. True when path is a folder afterwards, also when another process made it meanwhile.
// On false, error says why in words for the user.
bool MakeFolders(const std::string& path, std::string& error);

}  // namespace iplug
