#pragma once
#include "platform/aax/ACFUnknown.h"

// The editor object an AAX host creates beside the effect-parameters object. It holds no
// view of its own: the plug-in's editor opens through the framework's editor delegate.
class AAX_CEffectGUI_IPLUG : public CACFUnknown<AAX_IACFUnknown> {
 public:
  // Host thread: the registered create procedure; null when no object could be made.
  static AAX_IACFUnknown* Create();
};
