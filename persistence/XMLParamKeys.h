#pragma once
#include <cstdint>

namespace varnolt {

// One parameter of the preset format's key table. Only mParamIdx is consulted: the table is
// the set of parameters that a filtered recall restores and a filtered preset stores.
struct XMLParamKey {
  const char* mKey;     // the parameter's EParams name
  int32_t mParamIdx;    // -1 ends the table
  int32_t mType;        // 2 integer-valued, 4 real-valued
  const char* mFormat;  // "%d" or "%.1lf"
};

// True when paramIdx is in the key table (the walk stops at the terminator).
bool IsKeyTableParam(const XMLParamKey* table, int paramIdx);

}  // namespace varnolt
