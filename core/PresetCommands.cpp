#include "core/Varnolt.h"
#include "platform/graphics/IGraphics.h"
#include "platform/os/MakeFolders.h"

namespace varnolt {

namespace {

// A save goes into its folder even when that folder, or one above it, is missing: a fresh
// account, or the folder deleted while the editor was open.
bool MakeFolderOf(const std::string& path, std::string& why) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 || iplug::MakeFolders(path.substr(0, slash), why);
}

}  // namespace

// GUI thread: the preset menu's commands, sent only while the editor is open.
void Varnolt::RunEditorCommand(int cmd) {
  switch (cmd) {
    case kCmdLoadPreset: {
      const std::string path = PresetMenuFilePath();
      std::string name;
      if (!path.empty() && !_LoadPresetXML(*this, path, name, false, false, false, false, nullptr))
        TellPresetNotLoaded(path);
      break;
    }
    case kCmdSavePreset: {
      const std::string path = PresetMenuFilePath();
      std::string why;
      if (!path.empty() && (!MakeFolderOf(path, why) ||
                            !SavePresetXML(*this, path, PresetNameFromPath(path), false, false, nullptr, &why)))
        TellAboutFile("Save preset", path, "could not be saved (" + why + ")");
      break;
    }
    case kCmdSaveDefaultPreset: {
      std::string why;
      if (!MakeFolderOf(DefaultPresetFile(mPresetPath), why) ||
          !SaveDefaultPresetXML(*this, mPresetPath, false, false, nullptr, &why))
        TellAboutFile("Save as default", DefaultPresetFile(mPresetPath), "could not be saved (" + why + ")");
      break;
    }
    case kCmdRescanUserPresets: RescanUserPresets(); break;
    case kCmdGUIScaleFromWindow:
      // The window already has this scale: only the parameter follows it.
      SetGUIScaleFromCommand(GetUI()->GetDrawScale(), false);
      break;
    default: break;
  }
}

void Varnolt::TellPresetNotLoaded(const std::string& path) {
  TellAboutFile("Load preset", path, "could not be read as a preset of this plug-in");
}

// A failed save or load is said at once: the file prompt closed as after a success.
void Varnolt::TellAboutFile(const char* caption, const std::string& path, const std::string& what) {
  const size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  mMessageText = "The file \"" + file + "\" " + what + ".\n\nFolder: " + folder;
  mMessageCaption = caption;
  mMessagePending = true;
}

}  // namespace varnolt
