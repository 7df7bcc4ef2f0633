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

namespace {
constexpr VstIntPtr FourChars(char a, char b, char c, char d) {
  return (static_cast<VstIntPtr>(a) << 24) | (static_cast<VstIntPtr>(b) << 16) | (static_cast<VstIntPtr>(c) << 8) | d;
}
}  // namespace

VstIntPtr Vst2Instance::EditorRequest(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  const bool offered = (mEffect.flags & effFlagsHasEditor) != 0;
  switch (opcode) {
    case effVendorSpecific:
      // The host's display scale, as hosts that scale plug-in editors send it.
      if (index == FourChars('P', 'r', 'e', 'S') && value == FourChars('A', 'e', 'C', 's') && opt >= 0.5f &&
          opt <= 4.f) {
        mEditor.SetHostScale(opt);
        return 1;
      }
      return 0;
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
