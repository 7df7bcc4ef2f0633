#pragma once
// What an AAX host learns of the plug-in before it creates an instance (the AAX build).
#include "platform/aax/AAX.h"

namespace varnolt {

// Registration thread: describes the one effect of this library to the host's collection.
// 0 on success; failures of the collection's and descriptor's calls are combined by OR.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// Each line of pluginName, up to the first empty one, becomes a name of the effect and a
// package name. Returns the descriptor's results combined by OR.
AAX_Result AddEffectNames(AAX_ICollection& collection, AAX_IEffectDescriptor& descriptor, const char* pluginName);

// The create procedure of the effect-parameters object: a new instance, or null.
AAX_IEffectParameters* CreateEffectParameters();

}  // namespace varnolt
