#pragma once
// The preset format's key table of this plug-in, and the former names its files may carry.
#include "persistence/XMLParamKeys.h"

namespace varnolt {

extern const XMLParamKey gXMLParamKeys[];  // 266 records and the terminator
constexpr int kNumXMLParamKeys = 266;

// Former plug-in names that preset files may carry, null-terminated.
extern const char* const gPluginNameAliases[];

}  // namespace varnolt
