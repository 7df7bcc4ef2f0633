// Compiled into the AAX deliverable only: the other formats describe themselves through
// their own factories.
#include "core/AAXDescription.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/Varnolt.h"
#include "platform/aax/AAX_CEffectGUI_IPLUG.h"
#include "platform/aax/IPlugAAX.h"

namespace varnolt {
namespace {

// Added once to the descriptor, before any setup is described.
constexpr uint32_t AAX_PLUG_CATEGORY = AAX_ePlugInCategory_Effect;
// The effect's identifier, "com.<maker, lower case>.aax.<plug-in name>", from the configuration.
const std::string& EffectID(const iplug::Config& config) {
  // A static local, so the id is built on the first call from that call's config, and every later
  // call returns it whatever config it passes. For example, mfrName "AbC" and pluginName "Mix"
  // give "com.abc.aax.Mix": only the maker part is lower-cased.
  static const std::string id = [&] {
    std::string maker = config.mfrName;
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which is undefined behaviour.
    for (char& c : maker) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "com." + maker + ".aax." + config.pluginName;
  }();
  return id;
}

// The name of the MIDI nodes the setups declare (unused: the plug-in takes no MIDI).
const std::string& MidiNodeName(const iplug::Config& config) {
  // Static for the program's lifetime, so the c_str() pointers stored in each setup stay valid
  // after this returns; like EffectID, it is fixed by the first call's config.
  static const std::string name = std::string(config.pluginName) + " Midi";
  return name;
}

AAX_EStemFormat StemFormat(const std::vector<int>& buses) {
  // Only the first bus's channel count decides: 1 gives mono, 2 gives stereo, and any other count,
  // or no buses at all, gives AAX_eStemFormat_None.
  const int channels = buses.empty() ? 0 : buses.front();
  return channels == 1 ? AAX_eStemFormat_Mono : channels == 2 ? AAX_eStemFormat_Stereo : AAX_eStemFormat_None;
}

// Type IDs of configuration i: prefix and the digit i + 1, as a four-character code.
AAX_CTypeID TypeID(const char (&prefix)[4], int i) {
  // For example, prefix "IEF" with i = 0 gives "IEF1" and i = 1 gives "IEF2", so each
  // configuration gets its own plug-in and AudioSuite type ID.
  const char code[5] = {prefix[0], prefix[1], prefix[2], static_cast<char>('1' + i), '\0'};
  return iplug::FourCC(code);
}

}  // namespace

AAX_Result AddEffectNames(AAX_ICollection& collection, AAX_IEffectDescriptor& descriptor, const char* pluginName) {
  AAX_Result err = AAX_SUCCESS;
  // Splits on '\n'. "A\nB" adds A then B. "A\n\nB" stops at the empty line, so B is never added. A
  // trailing '\n' ends the loop the same way.
  for (const char* line = pluginName; line;) {
    const char* lineFeed = std::strchr(line, '\n');
    const std::string name = lineFeed ? std::string(line, lineFeed) : std::string(line);
    if (name.empty()) break;
    err |= descriptor.AddName(name.c_str());
    // The package-name call returns nothing, so only AddName results reach err.
    collection.AddPackageName(name.c_str());
    line = lineFeed ? lineFeed + 1 : nullptr;
  }
  return err;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  const iplug::Config config = PluginConfig(kFormat);

  AAX_Result err = AddEffectNames(*collection, *descriptor, config.pluginName);
  err |= descriptor->AddCategory(AAX_PLUG_CATEGORY);

  // For example, "1-1 2-2" yields two setups: IEF1/IEA1 mono and IEF2/IEA2 stereo.
  const std::vector<iplug::IOConfig> ioConfigs = iplug::ParseChannelIOStr(config.channelIOStr);
  for (int i = 0; i < static_cast<int>(ioConfigs.size()); ++i) {
    AAX_SIPlugSetupInfo setup;
    setup.mInputStemFormat = StemFormat(ioConfigs[i].inBuses);
    setup.mOutputStemFormat = StemFormat(ioConfigs[i].outBuses);
    setup.mNumAuxOutputStems = 0;
    setup.mManufacturerID = config.mfrID;
    setup.mProductID = config.uniqueID;
    setup.mPluginID = TypeID("IEF", i);
    setup.mAudioSuiteID = TypeID("IEA", i);
    setup.mCanBypass = true;
    setup.mNeedsInputMIDI = false;
    setup.mInputMIDINodeName = MidiNodeName(config).c_str();
    setup.mInputMIDIChannelMask = 1;
    setup.mNeedsOutputMIDI = false;
    setup.mOutputMIDINodeName = MidiNodeName(config).c_str();
    setup.mOutputMIDIChannelMask = 1;
    setup.mNeedsTransport = true;
    // Each setup is described into the same descriptor.
    err |= AAX_CIPlugParameters::StaticDescribe(descriptor, setup);
    AAX_ASSERT(err == AAX_SUCCESS);
  }

  err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&CreateEffectParameters),
                                AAX_eProcPtrID_Create_EffectParameters);
  err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&AAX_CEffectGUI_IPLUG::Create), AAX_eProcPtrID_Create_EffectGUI);
  // Only a fully described effect is added; a failure before or while adding is reported.
  if (err == AAX_SUCCESS) err = collection->AddEffect(EffectID(config).c_str(), descriptor);
  AAX_ASSERT(err == AAX_SUCCESS);

  // Set even when describing or adding the effect failed.
  collection->SetManufacturerName(config.mfrName);
  collection->SetPackageVersion(static_cast<uint32_t>(config.vendorVersion));
  return err;
}

// The plug's ownership passes into the IPlugAAX. If the allocation fails, the constructor is not
// run, so plug still owns the instance and deletes it on return.
AAX_IEffectParameters* CreateEffectParameters() {
  std::unique_ptr<iplug::IPlugFormatBase> plug(MakePlug(iplug::InstanceInfo{}));
  if (!plug) return nullptr;
  return new (std::nothrow) iplug::IPlugAAX(std::move(plug));
}

}  // namespace varnolt
