/*
 * Dialog zoom is the inverse total scale clamped to 1–1.6: 0.8 gives 1.25.
 */
#include "platform/graphics/Theme.h"

#include "platform/graphics/IGraphics.h"

namespace iplug::theme {

float DialogZoom(const IGraphics& g) { return std::clamp(1.f / std::max(g.GetTotalScale(), 0.01f), 1.f, 1.6f); }

}  // namespace iplug::theme
