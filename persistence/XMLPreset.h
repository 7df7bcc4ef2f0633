#pragma once
#include <string>

#include "persistence/XMLParamKeys.h"

namespace varnolt {

// Preset files: the XML parameter document on disk.
class IXMLPreset {
 public:
  std::string mPluginNameOverride;     // replaces the plug-in name in files when not empty
  std::string mPluginVersionOverride;  // replaces the version in files when not empty
  const XMLParamKey* mKeyTable = nullptr;
  bool mUseKeyTable = false;
  const char* const* mNameAliases = nullptr;
  bool mUseNameAliases = false;
};

}  // namespace varnolt
