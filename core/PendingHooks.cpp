// Hooks whose owner, the editor, is not in this build: without an editor they have nothing to act on.
#include "core/Varnolt.h"

namespace varnolt {

void Varnolt::UpdateGUIVisibility() {}
void Varnolt::UpdateEditorTooltips() {}
// The preset menu control (editor) owns the path of its file prompts.
std::string Varnolt::PresetMenuFilePath() const { return {}; }

}  // namespace varnolt
