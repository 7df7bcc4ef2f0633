#pragma once
#include <vector>

#include "platform/IPlugConfig.h"
#include "platform/ITimeInfo.h"
#include "platform/Relaxed.h"

namespace iplug {

// The most frames one ProcessBlock call gets. The format wrappers hand longer host blocks over
// in pieces of this size, so their working buffers keep this size whatever block a host
// announces.
inline constexpr int kMaxBlockFrames = 8192;

// The processing side of a plug-in: audio format, connected channels, latency, transport.
class IPlugProcessor {
 public:
  IPlugProcessor(const Config& config, EAPI api);
  virtual ~IPlugProcessor() = default;

  // Audio thread: one block of double samples. Must not allocate, wait on a lock (a try-lock
  // is fine), do I/O or throw.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  // Host thread (never the audio thread), before processing and after a sample-rate or
  // block-size change. May allocate and may take the lock the audio block try-locks.
  virtual void OnReset() {}
  // Host thread, when the host switches processing on or off; may allocate, must not wait on
  // the audio thread.
  virtual void OnActivate(bool /*active*/) {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  // Any thread, the audio thread included: stores the latency and tells the host through the
  // wrapper's link (which defers what needs the GUI thread). Never allocates or waits.
  void SetLatency(int latency);

  int NInChansConnected() const { return mInConnected; }
  int NOutChansConnected() const { return mOutConnected; }
  // Audio thread: the host's transport for the current block.
  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }
  // Any thread: whether the host's transport ran in the last block.
  bool IsTransportRunning() const { return mTransportRunning; }

  const std::vector<IOConfig>& GetIOConfigs() const { return mIOConfigs; }
  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  int MaxNChannels(bool input) const;

  // Called by the format wrapper: rate and block size on a host thread while processing is
  // off; connections and transport on the audio thread before each block. Never allocate.
  void SetSampleRate(double rate) { mSampleRate = rate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
  void SetChannelConnections(int nIn, int nOut) { mInConnected = nIn; mOutConnected = nOut; }
  void SetTimeInfo(const ITimeInfo& info) {
    mTimeInfo = info;
    mTransportRunning = info.mTransportIsRunning;
  }

 protected:
  // The wrapper's way to learn of a latency change; the thread of SetLatency. Must not
  // allocate or wait.
  virtual void InformHostOfLatencyChange(int /*latency*/) {}

 private:
  std::vector<IOConfig> mIOConfigs;
  Relaxed<double> mSampleRate{44100.0};
  Relaxed<int> mBlockSize{1024};
  Relaxed<int> mLatency{0};
  Relaxed<int> mInConnected{0}, mOutConnected{0};  // written by the audio thread, read by the meters too
  ITimeInfo mTimeInfo;
  Relaxed<bool> mTransportRunning{false};  // mTimeInfo's flag for the other threads
};

}  // namespace iplug
