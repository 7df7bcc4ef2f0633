#pragma once
#include <string>

namespace varnolt {

// The host application, from the name it reports.
enum HostId : int {
  kHostUninit = -1, kHostUnknown = 0,
  kHostReaper = 1, kHostProtools, kHostCubase, kHostNuendo, kHostCakewalk, kHostVegas, kHostFLStudio,
  kHostSamplitude, kHostAbletonLive, kHostTracktion, kHostNTrackStudio, kHostMelodyne, kHostVstScanner,
  kHostAulab, kHostForte, kHostChainer, kHostAudition, kHostOrion, kHostBias, kHostSawstudio, kHostLogicPro,
  kHostGarageband, kHostDigitalPerformer, kHostStandalone, kHostAudiomulch, kHostStudioOne,
  kHostVst3TestHost, kHostArdour, kHostRenoise, kHostOpenMPT, kHostWavelab, kHostWavelabElements,
  kHostTwistedWave, kHostBitwigStudio, kHostWWW, kHostReason, kHostGoldWave, kHostWaveform, kHostAudacity,
  kHostAcoustica, kHostPlugindoctor, kHostIzotopeRX, kHostSavihost, kHostBlueCatVstHost, kHostSadie,
  kHostSpectraLayers, kHostVSTHost, kHostVSTPluginAnalyser, kHostWavosaur, kHostMixbus32C,
  kHostKushviewElement, kHostJuceVSTHost, kHostNIKompleteKontrol, kHostVST3Shell, kHostLuna,
  kHostAudioGridderServer, kHostVSTLive, kHostEqualizerAPO, kHostArchitect, kHostIzotopeVST3Host,
};
static_assert(kHostIzotopeVST3Host == 60);

// Pure: the first table text found in the lower-cased name (at most 255 bytes) decides.
HostId HostIdFromName(const char* name);

// Replaces out with the readable name of id ("Unknown" for ids outside 1..60).
void HostDisplayName(int id, std::string& out);

}  // namespace varnolt
