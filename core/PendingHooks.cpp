// Hooks whose owners (engine, persistence, editor) are not in this build yet.
#include "core/Varnolt.h"

namespace varnolt {

void Varnolt::UpdateGUIVisibility() {}
void Varnolt::UpdateEditorTooltips() {}
void Varnolt::MakeFactoryPresets() {}
void Varnolt::RunEditorCommand(int) {}

}  // namespace varnolt
