// The entry points of Varnolt-aax, as the host's AAX loader calls them.
#include "core/AAXDescription.h"
#include "platform/aax/ACFUnknown.h"

#define VARNOLT_EXPORT extern "C" __attribute__((visibility("default")))

// Registration thread: the host's services make the collection, the plug-in describes
// itself into it, and the collection goes back to the host as the plug-in's definition.
// A non-zero result is a failed registration.
VARNOLT_EXPORT AAX_Result ACFRegisterPlugin(AAX_IHostServices* host, AAX_ICollection** definition) {
  if (definition) *definition = nullptr;
  if (!host) return AAX_ERROR_NULL_OBJECT;
  AAX_SetAssertionService(host->GetAssertionService());
  AAX_ICollection* collection = host->NewCollection();
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  const AAX_Result err = varnolt::GetEffectDescriptions(collection);
  if (definition) *definition = collection;
  return err;
}

// Any host thread: ACF_OK once the host holds no object of this library any more.
VARNOLT_EXPORT AAX_Result ACFCanUnloadNow() { return AAX_LiveObjectCount() == 0 ? ACF_OK : ACF_FALSE; }
