#pragma once
#include <cstddef>
#include <string>

#include "platform/IPlugAPIBase.h"

namespace varnolt {

// The instance's data folder (shared by all formats) and its per-format preset folder,
// and the integer settings of "plugin.ini" in the data folder.
// Settings files hold a few lines; one this large is not one.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

class IMPlugPaths {
 public:
  // Constructor thread: computes both paths and creates the folders that are missing.
  void InitPaths(const char* formatFolder);
  // Creates the folder and the missing folders above it (mode 0700); anything that exists is
  // left alone. The outcome is not reported: the file operations that use it report theirs.
  static void CreateFolder(const std::string& path);
  // The last "key=<int>" line of plugin.ini, or defaultValue. The section is not looked at.
  // Anything but a regular file of at most kMaxSettingsFileBytes counts as no file.
  int ReadIniInt(const char* section, const char* key, int defaultValue) const;

  iplug::IPlugAPIBase* mPlug = nullptr;  // the plug-in whose folders these are
  std::string mDataPath;    // no trailing separator
  std::string mPresetPath;  // mDataPath/<format folder>
};

// $XDG_DATA_HOME, else $HOME/.local/share: where per-user application data lives.
std::string LocalAppDataFolder();

}  // namespace varnolt
