#pragma once
// The XML parameter document: the one text form of parameter values, shared by the state
// block, the stored presets and the preset files.
#include <tinyxml.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/IPlugAPIBase.h"

namespace varnolt {

// What the header of a document to be written says.
struct DocumentHeader {
  std::string vendor;
  std::string pluginName;
  std::string version;     // "v2.1.0"
  std::string presetName;  // as it goes into the file (UTF-8 in chunks, Windows-1252 in files)
  const char* data = nullptr;  // text of an optional Data element after PluginVersion
};

// Builds the document with one Param per host parameter in index order; valueOf gives the
// value of a parameter, or false to leave it out.
void BuildParamDocument(TiXmlDocument& doc, const DocumentHeader& header, const iplug::IPlugAPIBase& plug,
                        const std::function<bool(int paramIdx, double& value)>& valueOf);

// TinyXML's printed form: four spaces per level, "\n" after every line.
std::string PrintParamDocument(const TiXmlDocument& doc);

// A document that passed every check, ready to apply.
struct ParamDocument {
  std::string presetName;                     // the Preset name as stored
  std::string data;                           // text of the Data element, when asked for
  std::vector<std::pair<int, double>> values;  // parameter index and value, in document order
};

// Checks a parsed document completely: root, vendor (byte for byte), plug-in name (by
// acceptPluginName), version present, Preset with "name" first, a Parameter list whose
// first child is an element and whose elements are all Param. Named parameters that do not
// exist are left out; one that exists must hold a finite number in val. False when any check
// fails.
bool ReadParamDocument(const TiXmlDocument& doc, const iplug::IPlugAPIBase& plug,
                       const std::function<bool(const char* pluginName)>& acceptPluginName, bool readData,
                       ParamDocument& out);

// The checks of ReadParamDocument up to the Preset element: root, vendor, plug-in name,
// version, and Preset with "name" first. Fills the preset name (and the Data text when asked).
// Returns the Preset element, or null when a check fails.
const TiXmlElement* ReadDocumentHeader(const TiXmlDocument& doc, const iplug::IPlugAPIBase& plug,
                                       const std::function<bool(const char* pluginName)>& acceptPluginName,
                                       bool readData, ParamDocument& out);

// Display name -> index of the first host parameter with that name (byte for byte).
class ParamNameIndex {
 public:
  explicit ParamNameIndex(const iplug::IPlugAPIBase& plug);
  int Find(const char* name) const;

 private:
  std::unordered_map<std::string, int> mIndex;
};

}  // namespace varnolt
