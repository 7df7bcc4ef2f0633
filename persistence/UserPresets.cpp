/*
 * Rebuilds the store's list of user presets from the .kds files in the data folder, taken in byte
 * order of their names. Each listed regular file whose header passes ReadPresetName adds an
 * IPreset carrying the stored name, and its path goes to mUserPresetFiles at the same index, so
 * the two lists stay parallel. Both lists are cleared first, so a failed scan leaves them empty.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "persistence/PresetStore.h"
#include "persistence/WidePath.h"
#include "platform/os/FileExtension.h"

namespace varnolt {
namespace {

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  WidePath wide(path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(wide), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) names.emplace_back(entry->d_name);
  // strcmp compares bytes, so the listing order does not depend on the locale.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

bool IsRegularFile(const std::string& path) {
  WidePath wide(path);
  struct stat st;
  return stat(wide, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void PresetStore::RescanUserPresets(iplug::IPlugAPIBase& plug, IXMLPreset& xml, const std::string& dataPath) {
  mUserPresets.clear();
  mUserPresetFiles.clear();
  const std::vector<std::string> names = ListFolder(dataPath);
  // A folder that cannot be opened lists nothing, and both lists stay empty.
  if (names.size() < 2) return;
  for (const std::string& name : names) {
    if (!iplug::IsListedFileName(name, "kds")) continue;
    const std::string path = dataPath + "/" + name;
    if (!IsRegularFile(path)) continue;
    std::string presetName;
    if (!xml.ReadPresetName(plug, path, presetName)) continue;
    auto preset = std::make_unique<iplug::IPreset>();
    preset->SetName(presetName);
    mUserPresets.push_back(std::move(preset));
    mUserPresetFiles.push_back(path);
  }
}

}  // namespace varnolt
