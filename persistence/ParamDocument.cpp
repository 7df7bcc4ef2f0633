/*
 * Writes and reads the XML parameter document. BuildParamDocument links new nodes under the
 * document, which then owns them, in a fixed order: header texts, then a Preset holding a
 * Parameter list of Param elements. ReadParamDocument first lets ReadDocumentHeader check the
 * header and find Preset. It then maps each Param name to a parameter index through ParamNameIndex
 * and collects the values.
 */
#include "persistence/ParamDocument.h"

#include <cstring>

#include "persistence/XMLText.h"

namespace varnolt {
namespace {

TiXmlElement* AddTextElement(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  e->LinkEndChild(new TiXmlText(text));
  parent->LinkEndChild(e);
  return e;
}

// The text of an element whose only content is text; null for an empty element.
const char* TextOf(const TiXmlElement* e) { return e ? e->GetText() : nullptr; }

}  // namespace

void BuildParamDocument(TiXmlDocument& doc, const DocumentHeader& header, const iplug::IPlugAPIBase& plug,
                        const std::function<bool(int, double&)>& valueOf) {
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("PresetXMLTree");
  root->SetAttribute("version", "1");
  doc.LinkEndChild(root);
  AddTextElement(root, "PluginVendor", header.vendor);
  AddTextElement(root, "PluginName", header.pluginName);
  AddTextElement(root, "PluginVersion", header.version);
  // Data is written only when the header points to text; a null pointer writes no element.
  if (header.data) AddTextElement(root, "Data", header.data);
  auto* preset = new TiXmlElement("Preset");
  preset->SetAttribute("name", header.presetName);
  root->LinkEndChild(preset);
  auto* list = new TiXmlElement("Parameter");
  preset->LinkEndChild(list);
  for (int i = 0; i < plug.NParams(); ++i) {
    double value = 0.0;
    // A parameter that valueOf declines gets no Param, so the list can be shorter than the
    // parameter count.
    if (!valueOf(i, value)) continue;
    auto* param = new TiXmlElement("Param");
    param->SetAttribute("name", plug.GetParam(i)->GetName());
    param->SetAttribute("val", FormatParamValue(value));
    list->LinkEndChild(param);
  }
}

std::string PrintParamDocument(const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}

const TiXmlElement* ReadDocumentHeader(const TiXmlDocument& doc, const iplug::IPlugAPIBase& plug,
                                       const std::function<bool(const char*)>& acceptPluginName, bool readData,
                                       ParamDocument& out) {
  const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
  if (!root) return nullptr;
  const char* vendor = TextOf(root->FirstChildElement("PluginVendor"));
  // The vendor must equal the plug-in's manufacturer name exactly.
  if (!vendor || std::strcmp(vendor, plug.GetMfrName()) != 0) return nullptr;
  const char* name = TextOf(root->FirstChildElement("PluginName"));
  if (!name || !acceptPluginName(name)) return nullptr;
  // Only the presence of the version element is checked, not its text.
  if (!root->FirstChildElement("PluginVersion")) return nullptr;

  if (readData) {
    // Without a Data element, or when it is not asked for, out.data keeps what it held.
    if (const char* data = TextOf(root->FirstChildElement("Data"))) out.data = data;
  }
  const TiXmlElement* preset = root->FirstChildElement("Preset");
  if (!preset) return nullptr;
  const TiXmlAttribute* first = preset->FirstAttribute();
  // The preset name must be the first attribute; a Preset with any other attribute first is
  // rejected.
  if (!first || std::strcmp(first->Name(), "name") != 0) return nullptr;
  out.presetName = first->Value();
  return preset;
}

bool ReadParamDocument(const TiXmlDocument& doc, const iplug::IPlugAPIBase& plug,
                       const std::function<bool(const char*)>& acceptPluginName, bool readData,
                       ParamDocument& out) {
  // Results go into a local until every check has passed, so out is left untouched on failure.
  ParamDocument result;
  const TiXmlElement* preset = ReadDocumentHeader(doc, plug, acceptPluginName, readData, result);
  if (!preset) return false;

  const TiXmlElement* list = preset->FirstChildElement("Parameter");
  // An empty list, or one whose first child is text or a comment, rejects the document.
  if (!list || !list->FirstChild() || !list->FirstChild()->ToElement()) return false;
  const ParamNameIndex index(plug);
  for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // An element of any other name rejects the whole document rather than being skipped.
    if (std::strcmp(e->Value(), "Param") != 0) return false;
    const char* paramName = e->Attribute("name");
    if (!paramName || !*paramName) continue;
    const int idx = index.Find(paramName);
    if (idx < 0) continue;
    double value = 0.0;
    if (!ParseParamValue(e->Attribute("val"), value)) return false;  // never a made-up value
    // A name given twice adds two entries, both kept in document order.
    result.values.emplace_back(idx, value);
  }
  out = std::move(result);
  return true;
}

ParamNameIndex::ParamNameIndex(const iplug::IPlugAPIBase& plug) {
  mIndex.reserve(plug.NParams());
  for (int i = 0; i < plug.NParams(); ++i) mIndex.emplace(plug.GetParam(i)->GetName(), i);  // first one stays
}

int ParamNameIndex::Find(const char* name) const {
  // A null name finds nothing, as does a name no parameter has.
  if (!name) return -1;
  const auto it = mIndex.find(name);
  return it == mIndex.end() ? -1 : it->second;
}

}  // namespace varnolt
