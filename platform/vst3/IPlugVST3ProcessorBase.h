#pragma once
// The processing side of the VST3 wrapper: buses from the plug-in's I/O configurations,
// arrangement negotiation, host parameter changes, transport, and the audio block in 32 or
// 64 bits. Holds only per-instance state.
#include <cstdint>
#include <vector>

#include "platform/IPlugFormats.h"
#include "platform/vst3/SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace iplug::vst3 {

class IPlugVST3ProcessorBase {
 public:
  explicit IPlugVST3ProcessorBase(IPlugFormatBase& plug);

  // Host main thread, from initialize: the initial buses, from the configurations with most buses.
  void SetupBuses(SingleComponentEffect& effect);
  // Host main thread: answers a proposal; true when it matches a configuration.
  bool SetBusArrangements(SingleComponentEffect& effect, const sv::SpeakerArrangement* inputs, int numIns,
                          const sv::SpeakerArrangement* outputs, int numOuts);
  // Index of the first configuration whose buses have the proposed channel counts, or -1.
  int FindIOConfig(const sv::SpeakerArrangement* inputs, int numIns, const sv::SpeakerArrangement* outputs,
                   int numOuts) const;

  // Host main thread, while inactive: sample rate, block size, precision; allocates the scratch.
  bool SetupProcessing(const sv::ProcessSetup& setup);
  int SymbolicSampleSize() const { return mSampleSize; }

  // Audio thread: host parameter changes of the block, applied before it as kHost.
  void ProcessParameterChanges(sv::IParameterChanges* changes);
  // Audio thread: the host's transport for the block.
  void PrepareProcessContext(const sv::ProcessContext* context);
  // Audio thread: one block; with bypass the inputs pass to the outputs unchanged.
  void ProcessAudio(sv::ProcessData& data, bool bypassed);

  bool IsConnected(bool input, int channel) const;

 private:
  struct Connection {
    bool connected = false;
    double* samples = nullptr;  // what processing reads or writes
    std::vector<double> scratch;
  };

  void DisconnectAll();
  int Connect(std::vector<Connection>& list, const sv::AudioBusBuffers* buses, int numBuses, bool use64, int frameOffset,
              int nFrames);
  void ProcessChunk(sv::ProcessData& data, bool bypassed, int frameOffset, int nFrames);

  IPlugFormatBase& mPlug;
  int mSampleSize = sv::kSample32;
  int mMaxBlock = 0;
  std::vector<Connection> mIn, mOut;
  std::vector<double*> mInPtrs, mOutPtrs;
  std::vector<double> mSilence;  // read by unconnected inputs
};

// The default arrangement for a channel count: mono, stereo, else the first n speakers.
sv::SpeakerArrangement DefaultArrangement(int nChannels);

}  // namespace iplug::vst3
