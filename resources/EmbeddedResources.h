#pragma once
// The bitmaps and fonts compiled into the deliverable (drawn and listed at build time).
#include <cstddef>
#include <span>

#include "platform/graphics/Resources.h"

namespace varnolt::res {

// Names in upper case: "BACKGROUND@2X.PNG", "VERDANA.TTF".
extern const iplug::ResourceData kEmbeddedResources[];
extern const std::size_t kNumEmbeddedResources;

inline std::span<const iplug::ResourceData> EmbeddedResources() { return {kEmbeddedResources, kNumEmbeddedResources}; }

// Any thread: hands the table to the graphics' resource lookup (again: no change).
inline void RegisterEmbeddedResources() { iplug::RegisterResources(kEmbeddedResources, kNumEmbeddedResources); }

}  // namespace varnolt::res
