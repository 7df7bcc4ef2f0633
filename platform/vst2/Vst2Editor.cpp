// The VST2 editor requests: the host asks for the size, opens the editor in its window,
// closes it and ticks it. Host GUI thread.
#include <algorithm>

#include "platform/vst2/Vst2Instance.h"

namespace iplug {

void Vst2Instance::UpdateEditorFlag() {
  if (EditorWindow::Offered(mPlug))
    mEffect.flags |= effFlagsHasEditor;
  else
    mEffect.flags &= ~effFlagsHasEditor;
}

VstIntPtr Vst2Instance::EditorRequest(int opcode, VstIntPtr value, void* ptr) {
  (void)value;
  const bool offered = (mEffect.flags & effFlagsHasEditor) != 0;
  switch (opcode) {
    case effEditGetRect: {
      // Hosts ask before the editor opens too: the size it will open at.
      if (!ptr || !offered) return 0;
      int w = 0, h = 0;
      mEditor.GetSize(w, h);
      mEditorRect.top = mEditorRect.left = 0;
      mEditorRect.right = static_cast<short>(std::clamp(w, 1, 32767));
      mEditorRect.bottom = static_cast<short>(std::clamp(h, 1, 32767));
      *static_cast<ERect**>(ptr) = &mEditorRect;
      return 1;
    }
    case effEditOpen: {
      if (!ptr || !offered) return 0;
      mEditor.mRequestSize = [this](int w, int h) {
        return CallHost(audioMasterSizeWindow, w, h) == 1;
      };
      try {
        return mEditor.Open(reinterpret_cast<unsigned long>(ptr)) ? 1 : 0;
      } catch (...) {
        mEditor.Close();
        return 0;
      }
    }
    case effEditClose:
      mEditor.Close();
      return 0;
    case effEditIdle:
      // The host's tick while the editor is open: the idle work, then what it changed on screen.
      mPlug.OnIdle();
      mEditor.Tick();
      return 0;
    default:
      return 0;
  }
}

}  // namespace iplug
