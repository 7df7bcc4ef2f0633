/*
 * Reads and writes preset files holding the XML parameter document, with the preset name stored in
 * Windows-1252 and handed to callers as UTF-8. ReadPresetFile reads, parses and checks a whole
 * file through ReadParamDocument, accepting the plug-in name or an alias through CheckPluginName.
 * The loaders then apply the values to the plug-in or copy them into a plain array. Saving builds
 * the document from the live values, prints it to memory and replaces the file in one step, while
 * ReadPresetName parses only the first bytes of a file for list display.
 */
#include "persistence/XMLPreset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persistence/ParamDocument.h"
#include "persistence/WidePath.h"
#include "persistence/XMLText.h"
#include "platform/os/Cp1252.h"
#include "platform/os/ReplaceFile.h"

namespace varnolt {
namespace {

// Reads, parses and checks a preset file. Files hold bytes as they are (Windows-1252 names).
bool ReadPresetFile(const IXMLPreset& preset, const iplug::IPlugAPIBase& plug, const std::string& path,
                    bool readData, ParamDocument& out) {
  std::string text;
  // ReadXMLFile refuses a file over kMaxXMLTextBytes, or one that is not a regular file, before
  // any parsing.
  if (!ReadXMLFile(path, text)) return false;
  TiXmlDocument doc;
  // Legacy encoding matches the byte-for-byte Windows-1252 contents and skips the UTF-8 lead-byte
  // check.
  if (!ParseXMLText(doc, text, TIXML_ENCODING_LEGACY)) return false;
  return ReadParamDocument(
      doc, plug, [&](const char* name) { return preset.CheckPluginName(plug, name); }, readData, out);
}

// The bytes TinyXML's file output writes: no byte-order mark, "\n" line ends.
bool PrintForFile(const TiXmlDocument& doc, std::string& bytes) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return false;
  const bool printed = doc.SaveFile(f);
  const bool closed = std::fclose(f) == 0;
  // buffer and size are only settled by fclose, so the copy follows it; buffer is freed whether or
  // not printing worked.
  if (printed && closed) bytes.assign(buffer, size);
  std::free(buffer);
  return printed && closed;
}

}  // namespace

std::string DefaultPresetFile(std::string folder) { return folder + "/default.kds"; }

bool IXMLPreset::SavePresetXML(const iplug::IPlugAPIBase& plug, const std::string& path,
                               const std::string& presetName, bool filter, bool writeData, const char* data,
                               std::string* whyNot) const {
  DocumentHeader header;
  header.vendor = plug.GetMfrName();
  header.pluginName = mPluginNameOverride.empty() ? std::string(plug.GetPluginName()) : mPluginNameOverride;
  header.version = mPluginVersionOverride.empty() ? plug.GetPluginVersionStr() : mPluginVersionOverride;
  // Names in files are Windows-1252, while callers pass UTF-8.
  header.presetName = iplug::Utf8ToCp1252(presetName);
  // With writeData off, data stays null; with it on, a null data becomes empty text.
  header.data = writeData ? (data ? data : "") : nullptr;
  const bool onlyKeys = filter && mUseKeyTable;

  TiXmlDocument doc;
  BuildParamDocument(doc, header, plug, [&](int i, double& v) {
    if (onlyKeys && !InKeyTable(i)) return false;
    v = plug.GetParam(i)->Value();
    return true;
  });

  std::string bytes;
  std::string error = "the document could not be printed";
  // ReplaceFile runs only after printing succeeded, so the initial message reports a print
  // failure.
  const bool saved = PrintForFile(doc, bytes) && iplug::ReplaceFile(WidePath(path).Get(), bytes, error);
  if (!saved && whyNot) *whyNot = error;
  return saved;
}

bool IXMLPreset::SaveDefaultPresetXML(const iplug::IPlugAPIBase& plug, std::string folder, bool filter,
                                      bool writeData, const char* data, std::string* whyNot) const {
  return SavePresetXML(plug, DefaultPresetFile(std::move(folder)), "Init", filter, writeData, data, whyNot);
}

bool IXMLPreset::_LoadPresetXML(iplug::IPlugAPIBase& plug, const std::string& path, std::string& nameOut, bool force,
                                bool scanOnly, bool filtered, bool readData, std::string* dataOut) const {
  ParamDocument read;
  // The data text is read only when the caller gave somewhere to put it.
  if (!ReadPresetFile(*this, plug, path, readData && dataOut, read)) return false;
  nameOut = iplug::Cp1252ToUtf8(read.presetName);
  if (readData && dataOut) *dataOut = read.data;
  // A scan stops here, with nameOut and dataOut set and no parameter changed.
  if (scanOnly && !force) return true;

  // Key-table parameters go back to their defaults first, so one the file leaves out does not keep
  // its earlier value.
  if (mUseKeyTable) {
    for (int i = 0; i < plug.NParams(); ++i)
      if (InKeyTable(i)) plug.GetParam(i)->SetToDefault();
  }
  // Force sets every named parameter, whatever filtered says.
  const bool onlyKeys = !force && filtered && mUseKeyTable;
  for (const auto& [idx, value] : read.values)
    if (!onlyKeys || InKeyTable(idx)) plug.GetParam(idx)->Set(value);

  if (force) {
    plug.ModifyCurrentPreset(nameOut.c_str());
    return true;
  }
  // Capture the loaded values as the current preset, then recall it so that every parameter
  // passes the change dispatch; the recall names the slot after the captured document, so
  // the file's name is given once more.
  plug.ModifyCurrentPreset(nameOut.c_str());
  plug.RestorePreset(plug.GetCurrentPresetIdx());
  plug.ModifyCurrentPreset(nameOut.c_str());
  plug.DirtyParametersFromUI();
  return true;
}

bool IXMLPreset::LoadDefaultPresetXML(iplug::IPlugAPIBase& plug, std::string folder, bool filtered, bool readData,
                                      std::string* dataOut) const {
  std::string name;
  return _LoadPresetXML(plug, DefaultPresetFile(std::move(folder)), name, true, false, filtered, readData, dataOut);
}

bool IXMLPreset::LoadPresetXML2ParamArray(const iplug::IPlugAPIBase& plug, const std::string& path,
                                          std::vector<double>& values, std::string& nameOut, bool filter) const {
  ParamDocument read;
  if (!ReadPresetFile(*this, plug, path, false, read)) return false;
  // The array grows, with zeros, to one entry per parameter and never shrinks, so every index
  // below NParams can be written.
  if (values.size() < static_cast<size_t>(plug.NParams())) values.resize(plug.NParams(), 0.0);
  if (mUseKeyTable) {
    for (int i = 0; i < plug.NParams(); ++i)
      if (InKeyTable(i)) values[i] = plug.GetParam(i)->GetDefault();
  }
  nameOut = read.presetName;
  const bool onlyKeys = filter && mUseKeyTable;
  for (const auto& [idx, value] : read.values)
    if (!onlyKeys || InKeyTable(idx)) values[idx] = value;
  return true;
}

bool IXMLPreset::ReadPresetName(const iplug::IPlugAPIBase& plug, const std::string& path,
                                std::string& nameOut) const {
  // Our files reach their parameter list within a few hundred bytes; the longest preset name,
  // escaped, adds about 1.5 KB.
  constexpr size_t kHeadBytes = 4096;
  std::string head;
  if (!ReadXMLFileHead(path, kHeadBytes, head)) return false;
  // The head is cut before the first Parameter element and the Preset and root elements are
  // closed, so it parses as a whole document: "<PresetXMLTree …><Preset …><Parameter …" becomes
  // "<PresetXMLTree …><Preset …></Preset></PresetXMLTree>".
  const size_t list = head.find("<Parameter");
  // A head with no parameter list within kHeadBytes is refused.
  if (list == std::string::npos) return false;
  head.resize(list);
  head += "</Preset></PresetXMLTree>";
  TiXmlDocument doc;
  if (!ParseXMLText(doc, head, TIXML_ENCODING_LEGACY)) return false;
  ParamDocument header;
  if (!ReadDocumentHeader(doc, plug, [&](const char* name) { return CheckPluginName(plug, name); }, false, header))
    return false;
  nameOut = iplug::Cp1252ToUtf8(header.presetName);
  return true;
}

bool IXMLPreset::CheckPluginName(const iplug::IPlugAPIBase& plug, const char* text) const {
  if (!text) return false;
  if (std::strcmp(text, plug.GetPluginName()) == 0) return true;
  // The alias array ends at a null pointer.
  if (mUseNameAliases && mNameAliases) {
    for (const char* const* alias = mNameAliases; *alias; ++alias)
      if (std::strcmp(text, *alias) == 0) return true;
  }
  return false;
}

int IXMLPreset::GetParamIdxByName(const iplug::IPlugAPIBase& plug, const char* name) {
  // The name index is built anew on each call.
  return ParamNameIndex(plug).Find(name);
}

}  // namespace varnolt
