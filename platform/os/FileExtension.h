#pragma once
// Header only: the editor's file chooser (graphics layer) and the preset list use it alike.
#include <string_view>

namespace iplug {

// A file name carries an extension when it ends in a dot and the extension, in any letter
// case, with a name before the dot: "Foo.KDS" does, "backup.kds.bak" and "kds" do not.
// An empty extension is carried by every name.
inline bool HasFileExtension(std::string_view name, std::string_view ext) {
  if (ext.empty()) return true;
  if (name.size() < ext.size() + 2) return false;
  const size_t dot = name.size() - ext.size() - 1;
  if (name[dot] != '.') return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < ext.size(); ++i)
    if (lower(name[dot + 1 + i]) != lower(ext[i])) return false;
  return true;
}

// The files a list of the user's files shows: those with the extension, hidden ones (a name
// that starts with a dot) left out, so the file chooser and the preset list show the same.
inline bool IsListedFileName(std::string_view name, std::string_view ext) {
  return !name.empty() && name[0] != '.' && HasFileExtension(name, ext);
}

}  // namespace iplug
