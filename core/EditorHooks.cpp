// Hooks of the editor, which this build does not have: with no editor open they have nothing to act on.
#include "core/Varnolt.h"

namespace varnolt {

void Varnolt::UpdateEditorTooltips() {}
// The preset menu control (editor) owns the path of its file prompts.
std::string Varnolt::PresetMenuFilePath() const { return {}; }

}  // namespace varnolt
