/*
 * Resolves the per-user data folder and the per-format preset folder beneath it, creates both, and
 * reads integer settings from plugin.ini there. InitPaths must run before ReadIniInt, because the
 * file path is built from mDataPath.
 */
#include "persistence/PluginPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "persistence/WidePath.h"
#include "platform/os/MakeFolders.h"
#include "platform/os/RegularFile.h"

namespace varnolt {

std::string LocalAppDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; a relative one falls back to HOME.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

void IMPlugPaths::InitPaths(const char* formatFolder) {
  mDataPath.clear();
  mPresetPath.clear();
  mDataPath = LocalAppDataFolder() + "/Varnolt";
  // The data folder is created before the preset folder inside it.
  CreateFolder(mDataPath);
  mPresetPath = mDataPath + "/" + formatFolder;
  CreateFolder(mPresetPath);
}

void IMPlugPaths::CreateFolder(const std::string& path) {
  std::string unused;
  iplug::MakeFolders(path, unused);
}

int IMPlugPaths::ReadIniInt(const char*, const char* key, int defaultValue) const {
  int result = defaultValue;
  std::string text;
  WidePath file(mDataPath + "/plugin.ini");
  if (!iplug::ReadRegularFile(file, kMaxSettingsFileBytes, text)) return result;
  const std::string pattern = std::string(key) + "=%d";
  // Line by line in pieces of at most 2,047 bytes, as a line buffer of 2,048 bytes reads them;
  // a zero byte ends what the scan of a piece sees.
  constexpr size_t kPiece = 2047;
  for (size_t at = 0; at < text.size();) {
    const size_t newline = text.find('\n', at);
    const size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
    const size_t end = std::min(lineEnd, at + kPiece);
    const std::string piece = text.substr(at, end - at);
    int value = 0;
    // The pattern must match from the start of a piece, and each match overwrites the result, so
    // the last matching line wins. With gain=3 and then gain=5, the result is 5.
    if (std::sscanf(piece.c_str(), pattern.c_str(), &value) == 1) result = value;
    // A line longer than a piece is scanned again from where the piece stopped; a 3,000-byte line
    // is read as pieces starting at 0 and 2,047.
    at = end;
  }
  return result;
}

}  // namespace varnolt
