#pragma once
#include <memory>

#include "platform/EditorWindow.h"
#include "platform/aax/ACFUnknown.h"

namespace iplug {
class IPlugAAX;
}

// The editor object an AAX host creates beside the effect-parameters object: the plug-in's
// editor opens and closes through the framework's editor delegate, in the window the host
// hands over. Host GUI thread.
class AAX_CEffectGUI_IPLUG : public CACFUnknown<AAX_IEffectGUI> {
 public:
  // Host thread: the registered create procedure; null when no object could be made.
  static AAX_IACFUnknown* Create();
  ~AAX_CEffectGUI_IPLUG() override;

  // The effect must be one of this library's instances; it is held until Uninitialize.
  AAX_Result Initialize(AAX_IEffectParameters* effect) override;
  AAX_Result Uninitialize() override;
  // Opens the editor in nativeParent, or closes it for null. With the instance's has-editor
  // flag clear, no window opens.
  AAX_Result SetViewContainer(void* nativeParent) override;
  AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;
  // The host's GUI timer: the instance's idle work, then the editor's events and paint.
  AAX_Result TimerWakeup() override;

 private:
  iplug::IPlugAAX* mPlug = nullptr;
  std::unique_ptr<iplug::EditorWindow> mEditor;
};
