/*
 * Finds an embedded resource by name: each table entry's name is compared with the requested one
 * after upper-casing both byte by byte. The first equal entry is returned, or null if none
 * matches.
 */
#include "resources/EmbeddedResources.h"

#include <cctype>

namespace varnolt::res {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

const EmbeddedResource* FindEmbeddedResource(std::string_view name) {
  for (const EmbeddedResource& r : EmbeddedResources())
    if (SameIgnoringCase(r.name, name)) return &r;
  return nullptr;
}

}  // namespace varnolt::res
