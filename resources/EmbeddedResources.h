#pragma once
// The bitmaps and fonts compiled into the deliverable (drawn and listed at build time).
#include <cstddef>
#include <span>
#include <string_view>

namespace varnolt::res {

struct EmbeddedResource {
  const char* name;  // upper case, e.g. "BACKGROUND@2X.PNG", "VERDANA.TTF"
  const unsigned char* data;
  std::size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kNumEmbeddedResources;

inline std::span<const EmbeddedResource> EmbeddedResources() { return {kEmbeddedResources, kNumEmbeddedResources}; }

// Any thread: the resource of that name, compared without regard to case; null if none.
const EmbeddedResource* FindEmbeddedResource(std::string_view name);

}  // namespace varnolt::res
