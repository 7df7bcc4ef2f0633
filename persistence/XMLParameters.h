#pragma once
#include <vector>

#include "persistence/XMLParamKeys.h"
#include "platform/IByteChunk.h"
#include "platform/IPlugAPIBase.h"

namespace varnolt {

// Parameters to and from the XML parameter document inside chunks. Holds no data; each
// operation works on the plug-in it is given. Callers' threads (never the audio thread): a
// document is written and applied under the plug-in's presets lock.
class IXMLParameters {
 public:
  // Appends int32 length and the printed document of the live values, named after preset
  // slot 0. False (and nothing appended) when the printed text is empty.
  static bool SerializeParams2XMLString(const iplug::IPlugAPIBase& plug, iplug::IByteChunk& chunk);
  // The same from one plain value per host parameter and a given preset name.
  static bool SerializePresetParams2XMLString(const iplug::IPlugAPIBase& plug, const std::vector<double>& values,
                                              iplug::IByteChunk& chunk, const char* presetName);
  // Runs every check UnSerializeXMLString2Params runs on the document at pos and applies
  // nothing. Returns pos + 4 + length, or 0 when the document would be refused.
  static int CheckXMLString2Params(const iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int pos);
  // Reads the document at pos and, once it passed every check, renames preset slot 0, sets
  // the parameters it names (only key-table ones when filtered) and runs every parameter
  // through OnParamChange with kPresetRecall. Returns pos + 4 + length, or 0 on any failure,
  // which changes nothing.
  static int UnSerializeXMLString2Params(iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int pos,
                                         bool filter, const XMLParamKey* keyTable);
};

}  // namespace varnolt
