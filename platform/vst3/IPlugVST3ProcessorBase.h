#pragma once
// The processing side of the VST3 wrapper: buses from the plug-in's I/O configurations,
// arrangement negotiation, host parameter changes, transport, and the audio block in 32 or
// 64 bits. Holds only per-instance state.
#include <cstdint>
#include <vector>

#include "platform/IPlugFormats.h"
#include "platform/Relaxed.h"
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

  // Host main thread, while inactive: sample rate, block size, precision. Allocates nothing:
  // the scratch has its fixed size.
  bool SetupProcessing(const sv::ProcessSetup& setup);
  int SymbolicSampleSize() const { return mSampleSize; }

  // Audio thread: host parameter changes of the block, applied as kHost: of each parameter the
  // last point with a sample offset in [from, to).
  void ProcessParameterChanges(sv::IParameterChanges* changes, int from = INT32_MIN, int to = INT32_MAX);
  // Audio thread: the host's transport for the block.
  void PrepareProcessContext(const sv::ProcessContext* context);
  // Audio thread: one block with its parameter changes, in pieces of at most kMaxBlockFrames
  // (each piece after the changes that fall in it); with bypass the inputs pass to the
  // outputs unchanged.
  void ProcessAudio(sv::ProcessData& data, bool bypassed);
  // Audio thread: a block that must not run: its parameter changes apply, its outputs are silent.
  void SkipAudio(sv::ProcessData& data);
  // Audio thread, inside ProcessAudio: the first frame of the piece being processed.
  int PieceOffset() const { return mPieceOffset; }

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
  Relaxed<int> mSampleSize{sv::kSample32};
  Relaxed<int> mMaxBlock{0};  // frames per piece: the host's announced block, at most kMaxBlockFrames
  int mPieceOffset = 0;
  std::vector<Connection> mIn, mOut;  // each with kMaxBlockFrames of scratch
  std::vector<double*> mInPtrs, mOutPtrs;
};

// The default arrangement for a channel count: mono, stereo, else the first n speakers.
sv::SpeakerArrangement DefaultArrangement(int nChannels);

}  // namespace iplug::vst3
