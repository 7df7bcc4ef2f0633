#include "core/Varnolt.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

// GUI thread: the preset menu's commands, sent only while the editor is open.
void Varnolt::RunEditorCommand(int cmd) {
  switch (cmd) {
    case kCmdLoadPreset: {
      const std::string path = PresetMenuFilePath();
      std::string name;
      if (!path.empty()) _LoadPresetXML(*this, path, name, false, false, false, false, nullptr);
      break;
    }
    case kCmdSavePreset: {
      const std::string path = PresetMenuFilePath();
      if (!path.empty()) SavePresetXML(*this, path, PresetNameFromPath(path), false, false, nullptr);
      break;
    }
    case kCmdSaveDefaultPreset: SaveDefaultPresetXML(*this, mPresetPath, false, false, nullptr); break;
    case kCmdRescanUserPresets: RescanUserPresets(); break;
    case kCmdGUIScaleFromWindow:
      // The window already has this scale: only the parameter follows it.
      SetGUIScaleFromCommand(GetUI()->GetDrawScale(), false);
      break;
    default: break;
  }
}

}  // namespace varnolt
