#pragma once
// The mixing engine: one instance's audio-thread state (the per-channel records, their
// lanes, the block's working data, the access to the exchange table), prepared for a rate
// and block size, fed a settings snapshot per block, and read by the meters and the
// automation. It runs without the plug-in class; the plug-in owns one and forwards its
// framework calls to it.
#include "engine/ChannelLanes.h"
#include "engine/EngineSettings.h"
#include "engine/MainDetectorRun.h"
#include "engine/MixerBlock.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/LevelDetector.h"
#include "engine/dsp/OnePoleSmoother.h"
#include "engine/dsp/SampleTimer.h"
#include "platform/Lock.h"
#include "platform/Relaxed.h"

namespace varnolt {

// What the engine asks of its owner while a block runs.
class EngineListener {
 public:
  virtual ~EngineListener() = default;
  // Audio thread, inside a mixer block: the automation timer ticked while Write Automation
  // is on; the gain smoothers hold the current gains. Must not allocate or wait.
  virtual void OnAutomationTick() = 0;
};

class Engine {
 public:
  // listener may be null (no automation is written then).
  explicit Engine(EngineListener* listener = nullptr);
  // Gives up what it holds of the exchange table (the host processes no block meanwhile).
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Constructor or host reset thread, holding mResetLock: takes a new rate and block size.
  // True when either changed; the records then need ResetDsp.
  bool Prepare(double rate, int blockSize);
  // Constructor, or a reset holding mResetLock (so no block runs meanwhile): clears every
  // record for the prepared rate and sets the time constants of s.
  void ResetDsp(const EngineSettings& s);
  // Thread of the parameter change (host, preset recall, editor) or ResetDsp; takes no lock,
  // so it reads the rate every record was last reset with from the prepared rate, never
  // from the records a concurrent reset rewrites. The new coefficients act from the next
  // block on; no running value is cleared.
  void UpdateTimeConstants(const EngineSettings& s);
  // Host reset thread (mixer modes) or the audio thread (resync): starts the exchange
  // table afresh, unless another instance's "Ext. Mixer" holds it (its senders' queued
  // blocks and gains are not this instance's to drop).
  void ResetExchange();

  // Audio thread. Never allocates, waits, does I/O or throws; a reset in progress on
  // another thread (holding mResetLock) makes this block silent and returns false.
  bool ProcessBlock(const EngineSettings& s, double** inputs, double** outputs, int nFrames, int nIn, int nOut);

  double PreparedSampleRate() const { return mCachedSampleRate; }
  int PreparedBlockSize() const { return mCachedBlockSize; }

  // --- Read by the meters, the automation and the tests (any thread; relaxed reads).
  // Per-channel records, stepped by the audio thread and prepared by ResetDsp;
  // their coefficients also change from the parameter thread (UpdateTimeConstants).
  LevelDetector mInputDetectors[kNumChannels];
  LevelDetector mOutputDetectors[kNumChannels];
  LevelDetector mSendInDetector, mSendOutDetector;
  LevelDetector mMainDetectorL, mMainDetectorR;
  EnvelopeFollower mGainSmoothers[kNumChannels];
  EnvelopeFollower mMuteSoloSmoothers[kNumChannels];
  DelayLine mPreDelayL[kNumChannels], mPreDelayR[kNumChannels];  // columns of mPreDelayRing
  DelayRing mPreDelayRing;
  OnePoleSmoother mSendGainSmoother;
  SampleTimer mMeterTimer, mAutomationTimer;
  // Ext. Mixer: whether a sender handed this channel a block (audio thread writes).
  iplug::Relaxed<int> mInputPresent[kNumChannels] = {};
  // Ext. Mixer or sender whose place in the exchange another instance holds: it exchanges
  // nothing (audio thread writes every block).
  iplug::Relaxed<int> mExchangeRefused{0};

  // --- Hand-over flags and shared state
  iplug::Flag mMeterUpdatePending{false};      // set by the audio thread, cleared by the meters
  iplug::Flag mAutomationWritePending{false};  // set by the audio thread, cleared by the idle tick
  iplug::Flag mResyncRequest{false};           // set by any thread, cleared by the next Ext. Mixer block
  iplug::Relaxed<int> mMaxQueueDepth{0};
  iplug::CriticalSection mResetLock;
  double mSenderAttack = 0.3, mSenderHold = 0.0, mSenderRelease = 0.3;  // audio thread only

 private:
  // Audio thread: one block in the current plug-in mode.
  void ProcessAutoMixer(const EngineSettings& s, double** inputs, double** outputs, int nFrames, int nIn, int nOut);
  void PrepareMixerBlock(const EngineSettings& s, MixerBlockData& b);
  template <int Lanes>
  void ProcessMixerSamples(MixerBlockData& b, int nFrames);
  template <int Lanes>
  void ProcessReverseSamples(MixerBlockData& b, int nFrames);
  template <int Lanes>
  bool GainLevels(const MixerBlockData& b, const double* e, const double* f, double* lv, double* p);
  template <int Lanes>
  void ShareChannelGains(MixerBlockData& b, const double* e, const double* f);
  template <int Lanes, class Beside>
  void ShareChannelGainsRun(MixerBlockData& b, int count, Beside&& beside);
  template <int Lanes>
  void ComputeChannelGains(MixerBlockData& b);
  void StepGainTimers(MixerBlockData& b, const double* smoothed);
  void StepGainTimersRun(MixerBlockData& b, int count);
  void DelayRuns(MixerBlockData& b, int count);
  void MeasureMain(double left, double right);
  template <int Lanes>
  void WriteStereoSums(MixerBlockData& b, int first, int count, MainDetectorRun& main);
  void ClaimExchange(int mode, int nFrames);
  void LeaveMixerClaim();
  void HandOverInput(const EngineSettings& s, double** inputs, int nFrames, int nIn);
  void ProcessSenderBlock(const EngineSettings& s, double** inputs, double** outputs, int nFrames, int nIn, int nOut);

  EngineListener* mListener;
  const uint32_t mId;  // this engine in the exchange claims
  // Audio thread: what this engine holds of the exchange for the current block.
  bool mHoldsMixer = false;
  int mSenderSlot = -1;  // the slot whose sender claim it contends for, -1 none
  bool mSends = false;
  ClaimWatch mMixerWatch, mSenderWatch;
  // Whether the previous block consumed the queued blocks (popped or dropped them); a block
  // that pops after one that did not first drops what queued up meanwhile.
  bool mConsumedLastBlock = true;
  const ExchangeBuffer* mPopped[kExchangeSlotCount] = {};
  iplug::Relaxed<double> mCachedSampleRate{0.0};  // written by resets, read by time-constant updates
  int mCachedBlockSize = 0;
  bool mLastTransportRunning = false;
  // Linear pre-gain and weight of each channel, worked out per block (audio thread only).
  double mPreGainLin[kNumChannels], mWeightLin[kNumChannels];
  // Audio-thread working state of one block: the tables, and the channel records as lanes.
  MixerBlockData mBlock;
  DetectorLanes mInputLanes, mOutputLanes;
  DetectorLanes mMainLanes;  // lane 0: mMainDetectorL, lane 1: mMainDetectorR
  EnvelopeLanes mGainLanes, mMuteSoloLanes;
};

}  // namespace varnolt
