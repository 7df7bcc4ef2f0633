#pragma once
#include "platform/aax/ACFUnknown.h"

// The effect-parameters object of an AAX plug-in: the part of an instance the host holds
// and releases.
class AAX_CIPlugParameters : public CACFUnknown<AAX_IEffectParameters> {
 public:
  // Registration thread: adds one algorithm component, built from the setup record, to
  // the effect's descriptor. Returns the results of the descriptor's calls combined by OR.
  static AAX_Result StaticDescribe(AAX_IEffectDescriptor* descriptor, const AAX_SIPlugSetupInfo& setup);
};
