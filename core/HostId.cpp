/*
 * Identifies the host application from the name it reports, and turns a host id back into a
 * readable name. HostIdFromName lower-cases ASCII letters of at most 255 bytes of the name into a
 * stack buffer. It then tests each row of a constant table in order, and the first row whose text
 * occurs anywhere in that buffer wins. HostDisplayName searches a second constant table by id.
 * iplug::LookUpHost forwards to HostIdFromName, so the framework's host detection uses this table.
 * Neither function keeps any state between calls.
 */
#include "core/HostId.h"

#include <cstring>

#include "platform/IPlugAPIBase.h"

namespace varnolt {
namespace {

// Since only the name is lower-cased, a row text containing an upper-case letter could never
// match.
struct HostEntry {
  const char* text;  // searched for in the lower-cased name
  HostId id;
};

// Tested in this order: earlier rows win overlaps ("vst live" before "live",
// "wavelab elements" before "wavelab", "kv_elementfx" before "element").
constexpr HostEntry kHostTable[] = {
    {"vst live", kHostVSTLive},
    {"reaper", kHostReaper},
    {"protools", kHostProtools},
    {"cubase", kHostCubase},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostCakewalk},
    {"vegas", kHostVegas},
    {"fruity", kHostFLStudio},
    {"samplitude", kHostSamplitude},
    {"live", kHostAbletonLive},
    {"tracktion", kHostTracktion},
    {"ntracks", kHostNTrackStudio},
    {"melodyne", kHostMelodyne},
    {"vstmanlib", kHostVstScanner},
    {"aulab", kHostAulab},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"bias", kHostBias},
    {"sawstudio", kHostSawstudio},
    {"logic", kHostLogicPro},
    {"garageband", kHostGarageband},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudiomulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVst3TestHost},
    {"ardour", kHostArdour},
    {"renoise", kHostRenoise},
    {"openmpt", kHostOpenMPT},
    {"wavelab elements", kHostWavelabElements},
    {"wavelab", kHostWavelab},
    {"twistedwave", kHostTwistedWave},
    {"bitwig studio", kHostBitwigStudio},
    {"reason", kHostReason},
    {"gwvst", kHostGoldWave},
    {"waveform", kHostWaveform},
    {"audacity", kHostAudacity},
    {"acoustica", kHostAcoustica},
    {"plugindoctor", kHostPlugindoctor},
    {"izotope rx", kHostIzotopeRX},
    {"savihost", kHostSavihost},
    {"blue cat's vst host", kHostBlueCatVstHost},
    {"sadie", kHostSadie},
    {"spectralayers", kHostSpectraLayers},
    {"vsthost", kHostVSTHost},
    {"vst plugin analyser", kHostVSTPluginAnalyser},
    {"wavosaur", kHostWavosaur},
    {"mixbus32c", kHostMixbus32C},
    {"kv_elementfx", kHostKushviewElement},
    {"element", kHostKushviewElement},
    {"juce vst host", kHostJuceVSTHost},
    {"komplete kontrol", kHostNIKompleteKontrol},
    {"vst3shell", kHostVST3Shell},
    {"com.uaudio.luna", kHostLuna},  // LUNA reports its application identifier
    {"audiogridderserver", kHostAudioGridderServer},
    {"equalizer apo", kHostEqualizerAPO},
    {"architect", kHostArchitect},
    {"izotope vst3 host", kHostIzotopeVST3Host},
    {"standalone", kHostStandalone},
    {"www", kHostWWW},
};

// Looked up by id alone, so the order of the rows does not matter.
struct DisplayEntry {
  HostId id;
  const char* name;
};

// kHostUninit and kHostUnknown have no row here, so HostDisplayName gives them "Unknown".
constexpr DisplayEntry kDisplayNames[] = {
    {kHostReaper, "Reaper"}, {kHostProtools, "Protools"}, {kHostCubase, "Cubase"}, {kHostNuendo, "Nuendo"},
    {kHostCakewalk, "Cakewalk"}, {kHostVegas, "Vegas"}, {kHostFLStudio, "FL Studio"},
    {kHostSamplitude, "Samplitude"}, {kHostAbletonLive, "Ableton Live"}, {kHostTracktion, "Tracktion"},
    {kHostNTrackStudio, "n-Track Studio"}, {kHostMelodyne, "Melodyne"}, {kHostVstScanner, "Vst-Scanner"},
    {kHostAulab, "Aulab"}, {kHostForte, "Forte"}, {kHostChainer, "Chainer"}, {kHostAudition, "Audition"},
    {kHostOrion, "Orion"}, {kHostBias, "Bias"}, {kHostSawstudio, "Sawstudio"}, {kHostLogicPro, "Logic Pro"},
    {kHostGarageband, "Garageband"}, {kHostDigitalPerformer, "Digital Performer"},
    {kHostStandalone, "Standalone"}, {kHostAudiomulch, "Audiomulch"}, {kHostStudioOne, "Studio One"},
    {kHostVst3TestHost, "Vst3 Test Host"}, {kHostArdour, "Ardour"}, {kHostRenoise, "Renoise"},
    {kHostOpenMPT, "OpenMPT"}, {kHostWavelab, "Wavelab"}, {kHostWavelabElements, "Wavelab Elements"},
    {kHostTwistedWave, "TwistedWave"}, {kHostBitwigStudio, "Bitwig Studio"}, {kHostWWW, "WWW"},
    {kHostReason, "Reason"}, {kHostGoldWave, "GoldWave"}, {kHostWaveform, "Waveform"},
    {kHostAudacity, "Audacity"}, {kHostAcoustica, "Acoustica"}, {kHostPlugindoctor, "Plugindoctor"},
    {kHostIzotopeRX, "Izotope RX"}, {kHostSavihost, "Savihost"}, {kHostBlueCatVstHost, "Blue Cat's Vst Host"},
    {kHostSadie, "Sadie"}, {kHostSpectraLayers, "SpectraLayers"}, {kHostVSTHost, "VSTHost"},
    {kHostVSTPluginAnalyser, "VST Plugin Analyser"}, {kHostWavosaur, "Wavosaur"},
    {kHostMixbus32C, "Mixbus32C"}, {kHostKushviewElement, "Kushview Element"},
    {kHostJuceVSTHost, "Juce VST Host"}, {kHostNIKompleteKontrol, "NI Komplete Kontrol"},
    {kHostVST3Shell, "VST3Shell"}, {kHostLuna, "Luna"}, {kHostAudioGridderServer, "AudioGridderServer"},
    {kHostVSTLive, "VST Live"}, {kHostEqualizerAPO, "Equalizer APO"}, {kHostArchitect, "Architect"},
    {kHostIzotopeVST3Host, "Izotope VST3 Host"},
};

}  // namespace

// For example, "VST Live Pro" becomes "vst live pro". That matches the first row, "vst live", so
// it is reported as kHostVSTLive rather than kHostAbletonLive, whose "live" row comes later.
HostId HostIdFromName(const char* name) {
  // A null name is treated like an unrecognised one.
  if (!name) return kHostUnknown;
  char lowered[256];
  size_t n = 0;
  // Copying stops at the terminator or after 255 bytes, leaving room for the '\0'. Text past that
  // limit is never searched. Only A–Z are lowered; other bytes, UTF-8 included, are copied
  // unchanged and independent of the locale.
  for (; name[n] && n < sizeof lowered - 1; ++n) {
    char c = name[n];
    lowered[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lowered[n] = '\0';
  // Matching is by substring, so extra words, versions or bitness around a known text still match.
  // An empty name matches no row.
  for (const auto& entry : kHostTable)
    if (std::strstr(lowered, entry.text)) return entry.id;
  return kHostUnknown;
}

// Assigns out, replacing any previous contents. The search is linear over the display table.
void HostDisplayName(int id, std::string& out) {
  for (const auto& entry : kDisplayNames) {
    if (entry.id == id) {
      out = entry.name;
      return;
    }
  }
  out = "Unknown";
}

}  // namespace varnolt

// Converts the HostId to int for the framework. kHostUninit is never returned from here.
int iplug::LookUpHost(const char* name) { return varnolt::HostIdFromName(name); }
