/*
 * Looks up a parameter index in a key table that ends at index -1; a null table matches nothing.
 */
#include "persistence/XMLParamKeys.h"

namespace varnolt {

bool IsKeyTableParam(const XMLParamKey* table, int paramIdx) {
  for (const XMLParamKey* k = table; k && k->mParamIdx != -1; ++k)
    if (k->mParamIdx == paramIdx) return true;
  return false;
}

}  // namespace varnolt
