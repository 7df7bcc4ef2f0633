#pragma once
// The editor's layout: every control with its bitmap, place, parameter and tooltip.

namespace iplug {
class IGraphics;
}

namespace varnolt {

class Varnolt;

// GUI thread, from the layout function each time a window opens and after every resize.
// Builds the controls and records their indices in plug; returns at once when the graphics
// already holds controls, and clears the has-editor flag when its drawing context failed.
void LayoutEditor(Varnolt& plug, iplug::IGraphics& g);

}  // namespace varnolt
