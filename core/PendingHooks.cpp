// Hooks whose owners (engine, persistence, editor) are not in this build yet.
#include "core/Varnolt.h"

namespace varnolt {

void Varnolt::ResetDsp() {}
void Varnolt::UpdateTimeConstants() {}
void Varnolt::UpdateGUIVisibility() {}
void Varnolt::UpdateEditorTooltips() {}
// The preset menu control (editor) owns the path of its file prompts.
std::string Varnolt::PresetMenuFilePath() const { return {}; }
void Varnolt::ProcessBlock(double**, double** outputs, int nFrames) {
  for (int c = 0; c < NOutChansConnected(); ++c)
    for (int i = 0; i < nFrames; ++i) outputs[c][i] = 0.0;
}

}  // namespace varnolt
