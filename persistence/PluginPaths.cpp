#include "persistence/PluginPaths.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "persistence/WidePath.h"

namespace varnolt {

std::string LocalAppDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

void IMPlugPaths::InitPaths(const char* formatFolder) {
  mDataPath.clear();
  mPresetPath.clear();
  mDataPath = LocalAppDataFolder() + "/Varnolt";
  CreateFolder(mDataPath);
  mPresetPath = mDataPath + "/" + formatFolder;
  CreateFolder(mPresetPath);
}

void IMPlugPaths::CreateFolder(const std::string& path) {
  WidePath wide(path);
  struct stat st;
  if (stat(wide, &st) != 0) mkdir(wide, 0755);
}

int IMPlugPaths::ReadIniInt(const char*, const char* key, int defaultValue) const {
  int result = defaultValue;
  WidePath file(mDataPath + "/plugin.ini");
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file, "rb"), std::fclose);
  if (!f) return result;
  const std::string pattern = std::string(key) + "=%d";
  char line[2048];
  while (std::fgets(line, sizeof line, f.get())) {
    int value = 0;
    if (std::sscanf(line, pattern.c_str(), &value) == 1) result = value;
  }
  return result;
}

}  // namespace varnolt
