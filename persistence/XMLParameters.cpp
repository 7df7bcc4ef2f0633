#include "persistence/XMLParameters.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "persistence/ParamDocument.h"
#include "persistence/XMLText.h"
#include "platform/os/Cp1252.h"

namespace varnolt {
namespace {

DocumentHeader ChunkHeader(const iplug::IPlugAPIBase& plug, const char* presetName) {
  DocumentHeader h;
  h.vendor = plug.GetMfrName();
  h.pluginName = plug.GetPluginName();
  h.version = plug.GetPluginVersionStr();
  // State documents are UTF-8; a name that is not would make the state unreadable.
  h.presetName = iplug::WellFormedUtf8(presetName ? presetName : "");
  return h;
}

bool AppendDocument(const TiXmlDocument& doc, iplug::IByteChunk& chunk) {
  const std::string text = PrintParamDocument(doc);
  if (text.empty() || text.size() > INT32_MAX) return false;
  chunk.PutStr(text);
  return true;
}

}  // namespace

bool IXMLParameters::SerializeParams2XMLString(const iplug::IPlugAPIBase& plug, iplug::IByteChunk& chunk) {
  // Under the presets lock: a state applied on another thread is either all in or not yet.
  const auto lock = plug.LockPresets();
  TiXmlDocument doc;
  BuildParamDocument(doc, ChunkHeader(plug, plug.GetPresetName(0).c_str()), plug, [&](int i, double& v) {
    v = plug.GetParam(i)->Value();
    return true;
  });
  return AppendDocument(doc, chunk);
}

bool IXMLParameters::SerializePresetParams2XMLString(const iplug::IPlugAPIBase& plug, const std::vector<double>& values,
                                                     iplug::IByteChunk& chunk, const char* presetName) {
  TiXmlDocument doc;
  BuildParamDocument(doc, ChunkHeader(plug, presetName), plug, [&](int i, double& v) {
    v = i < static_cast<int>(values.size()) ? values[i] : plug.GetParam(i)->GetDefault();
    return true;
  });
  return AppendDocument(doc, chunk);
}

namespace {

// The document at pos, checked completely; the returned position is 0 when it is refused.
int ReadChunkDocument(const iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int pos, ParamDocument& read) {
  int32_t length = 0;
  if (pos < 0 || chunk.Get(&length, pos) < 0) return 0;
  const int64_t end = int64_t(pos) + 4 + length;
  if (length <= 0 || end > chunk.Size()) return 0;
  const std::string_view text(reinterpret_cast<const char*>(chunk.GetData()) + pos + 4, length);

  TiXmlDocument doc;
  if (!ParseXMLText(doc, text, TIXML_DEFAULT_ENCODING)) return 0;
  const bool accepted = ReadParamDocument(
      doc, plug, [&](const char* name) { return std::strcmp(name, plug.GetPluginName()) == 0; }, false, read);
  if (!accepted) return 0;
  // A document without a declaration is read byte by byte; its name is kept as UTF-8.
  read.presetName = iplug::WellFormedUtf8(read.presetName);
  return static_cast<int>(end);
}

}  // namespace

int IXMLParameters::CheckXMLString2Params(const iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int pos) {
  ParamDocument read;
  return ReadChunkDocument(plug, chunk, pos, read);
}

int IXMLParameters::UnSerializeXMLString2Params(iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int pos,
                                                bool filter, const XMLParamKey* keyTable) {
  ParamDocument read;
  const int end = ReadChunkDocument(plug, chunk, pos, read);
  if (end == 0) return 0;

  {
    // The values go in at once for a state written on another thread; the change handling
    // after them may call the host, so it runs outside the lock.
    const auto lock = plug.LockPresets();
    plug.SetPresetName(0, read.presetName);
    for (const auto& [idx, value] : read.values)
      if (!filter || IsKeyTableParam(keyTable, idx)) plug.GetParam(idx)->Set(value);
  }
  plug.OnParamReset(iplug::kPresetRecall);
  return end;
}

}  // namespace varnolt
