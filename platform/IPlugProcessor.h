#pragma once
#include <vector>

#include "platform/IPlugConfig.h"
#include "platform/ITimeInfo.h"
#include "platform/Relaxed.h"

namespace iplug {

// The processing side of a plug-in: audio format, connected channels, latency, transport.
class IPlugProcessor {
 public:
  IPlugProcessor(const Config& config, EAPI api);
  virtual ~IPlugProcessor() = default;

  // Audio thread: one block of double samples. Must not allocate, block or throw.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  // Host thread, before processing and after a sample-rate or block-size change.
  virtual void OnReset() {}
  // Host thread, when the host switches processing on or off.
  virtual void OnActivate(bool /*active*/) {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  // Any thread: stores the latency and tells the host through the wrapper.
  void SetLatency(int latency);

  int NInChansConnected() const { return mInConnected; }
  int NOutChansConnected() const { return mOutConnected; }
  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }

  const std::vector<IOConfig>& GetIOConfigs() const { return mIOConfigs; }
  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  int MaxNChannels(bool input) const;

  // Called by the format wrapper (host threads / the audio thread before each block).
  void SetSampleRate(double rate) { mSampleRate = rate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
  void SetChannelConnections(int nIn, int nOut) { mInConnected = nIn; mOutConnected = nOut; }
  void SetTimeInfo(const ITimeInfo& info) { mTimeInfo = info; }

 protected:
  // The wrapper's way to learn of a latency change.
  virtual void InformHostOfLatencyChange(int /*latency*/) {}

 private:
  std::vector<IOConfig> mIOConfigs;
  Relaxed<double> mSampleRate{44100.0};
  Relaxed<int> mBlockSize{1024};
  Relaxed<int> mLatency{0};
  int mInConnected = 0, mOutConnected = 0;
  ITimeInfo mTimeInfo;
};

}  // namespace iplug
