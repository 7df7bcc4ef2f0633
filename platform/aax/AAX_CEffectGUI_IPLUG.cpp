#include "platform/aax/AAX_CEffectGUI_IPLUG.h"

#include <new>

AAX_IACFUnknown* AAX_CEffectGUI_IPLUG::Create() { return new (std::nothrow) AAX_CEffectGUI_IPLUG; }
