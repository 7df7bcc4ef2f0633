/*
 * Picks the loader from the path: a .vst3 name or any folder opens as VST3, and a .so opens as
 * VST2 when that loader is built in.
 */
#include <filesystem>

#include "tools/host/PluginBackend.h"

namespace host {

std::unique_ptr<PluginModule> OpenModule(const std::string& path, std::string& error) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".vst3" || std::filesystem::is_directory(path)) return OpenVst3Module(path, error);
#ifdef HOST_HAS_VST2
  if (ext == ".so") return OpenVst2Module(path, error);
#endif
  error = "unknown plug-in format: " + path;
  return nullptr;
}

}  // namespace host
