#pragma once
#include <string>
#include <vector>

#include "persistence/XMLParamKeys.h"
#include "platform/IPlugAPIBase.h"

namespace varnolt {

// Preset files: the XML parameter document on disk, its preset name in Windows-1252.
// Called on the GUI thread (preset menu) and the constructing thread (the "default" file).
class IXMLPreset {
 public:
  // Writes a preset file of the live values (only key-table parameters when filtered). The
  // file is replaced whole or not at all (a link at the path is replaced, not written
  // through). True when it was; otherwise whyNot, when given, receives the reason.
  bool SavePresetXML(const iplug::IPlugAPIBase& plug, const std::string& path, const std::string& presetName,
                     bool filter, bool writeData, const char* data, std::string* whyNot = nullptr) const;
  // folder/default.kds, named "Init".
  bool SaveDefaultPresetXML(const iplug::IPlugAPIBase& plug, std::string folder, bool filter, bool writeData,
                            const char* data, std::string* whyNot = nullptr) const;
  // Reads and checks a preset file and applies it as the flags say: force sets every named
  // parameter and re-captures the current preset; scan-only checks and changes nothing;
  // otherwise (only key-table parameters when filtered) the current preset is re-captured,
  // recalled with the full change dispatch and the host is told every value. Before applying,
  // the key-table parameters return to their defaults. A file that fails any check changes
  // nothing; nameOut receives the preset name (UTF-8) of a file that passed.
  bool _LoadPresetXML(iplug::IPlugAPIBase& plug, const std::string& path, std::string& nameOut, bool force,
                      bool scanOnly, bool filtered, bool readData, std::string* dataOut) const;
  // folder/default.kds in force mode.
  bool LoadDefaultPresetXML(iplug::IPlugAPIBase& plug, std::string folder, bool filtered, bool readData,
                            std::string* dataOut) const;
  // Reads a preset file into one plain value per host parameter (key-table entries first
  // take their defaults); nameOut gets the stored name unconverted. Never touches the
  // parameters; a file that fails any check leaves values and nameOut alone.
  bool LoadPresetXML2ParamArray(const iplug::IPlugAPIBase& plug, const std::string& path, std::vector<double>& values,
                                std::string& nameOut, bool filter) const;
  // Checks the header of a preset file (root, vendor, plug-in name, version, the Preset name)
  // from its first bytes only, which is all a list of presets shows; the parameter list is
  // checked when the file is read in full. nameOut receives the stored name (UTF-8).
  bool ReadPresetName(const iplug::IPlugAPIBase& plug, const std::string& path, std::string& nameOut) const;
  // The plug-in name, or (with mUseNameAliases) one of the former names, byte for byte.
  bool CheckPluginName(const iplug::IPlugAPIBase& plug, const char* text) const;
  // The first host parameter whose display name is name, byte for byte; -1 when none.
  static int GetParamIdxByName(const iplug::IPlugAPIBase& plug, const char* name);

  std::string mPluginNameOverride;     // replaces the plug-in name in files when not empty
  std::string mPluginVersionOverride;  // replaces the version in files when not empty
  const XMLParamKey* mKeyTable = nullptr;
  bool mUseKeyTable = false;
  const char* const* mNameAliases = nullptr;
  bool mUseNameAliases = false;

 private:
  bool InKeyTable(int paramIdx) const { return IsKeyTableParam(mKeyTable, paramIdx); }
};

// folder + "/default.kds"
std::string DefaultPresetFile(std::string folder);

}  // namespace varnolt
