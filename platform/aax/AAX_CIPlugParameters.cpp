/*
 * Describes one AAX algorithm component from a setup record. The component gets its audio stems,
 * optional MIDI nodes and identifying properties, and is then added to the descriptor.
 */
#include "platform/aax/AAX_CIPlugParameters.h"

AAX_Result AAX_CIPlugParameters::StaticDescribe(AAX_IEffectDescriptor* descriptor, const AAX_SIPlugSetupInfo& setup) {
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  if (!component) return AAX_ERROR_NULL_OBJECT;

  // Errors are combined with OR instead of returning early, so every call is still made. Any
  // failure leaves a nonzero result, but different codes can merge into a value that matches none
  // of them.
  AAX_Result err = AAX_SUCCESS;
  err |= component->AddAudioIn(setup.mInputStemFormat);
  err |= component->AddAudioOut(setup.mOutputStemFormat);
  // Every aux output stem uses the main output format.
  for (int i = 0; i < setup.mNumAuxOutputStems; ++i) err |= component->AddAuxOutputStem(setup.mOutputStemFormat);
  if (setup.mNeedsInputMIDI)
    err |= component->AddMIDINode(AAX_eMIDINodeType_LocalInput, setup.mInputMIDINodeName, setup.mInputMIDIChannelMask);
  if (setup.mNeedsOutputMIDI)
    err |= component->AddMIDINode(AAX_eMIDINodeType_LocalOutput, setup.mOutputMIDINodeName, setup.mOutputMIDIChannelMask);
  err |= component->AddProperty(AAX_eProperty_ManufacturerID, static_cast<int32_t>(setup.mManufacturerID));
  err |= component->AddProperty(AAX_eProperty_ProductID, static_cast<int32_t>(setup.mProductID));
  err |= component->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<int32_t>(setup.mPluginID));
  err |= component->AddProperty(AAX_eProperty_PlugInID_AudioSuite, static_cast<int32_t>(setup.mAudioSuiteID));
  err |= component->AddProperty(AAX_eProperty_CanBypass, setup.mCanBypass ? 1 : 0);
  // Transport use is declared only when it is needed; otherwise the property is left out rather
  // than set to 0.
  if (setup.mNeedsTransport) err |= component->AddProperty(AAX_eProperty_UsesTransport, 1);
  err |= descriptor->AddComponent(component);
  return err;
}
