// The plug-in's way into its engine: the framework's audio and reset calls, and the
// settings snapshot the engine runs with.
#include <algorithm>

#include "core/Varnolt.h"

namespace varnolt {

namespace {

bool IsMixerMode(int mode) { return mode == kPluginModeIntMixer || mode == kPluginModeExtMixer; }

}  // namespace

EngineSettings Varnolt::Settings() const {
  EngineSettings s;
  s.pluginMode = mPluginMode;
  s.preFilterActive = mPreFilterActive;
  s.preDelayMode = mPreDelayMode;
  s.noiseGateDb = mNoiseGateDb;
  s.mixMode = mMixMode;
  s.moderatorAttDb = mModeratorAttDb;
  s.attack = mAttack;
  s.hold = mHold;
  s.release = mRelease;
  s.balanceStrength = mBalanceStrength;
  s.channelCount = mChannelCount;
  s.writeAutomation = mWriteAutomation;
  s.mainVolumeDb = mMainVolumeDb;
  s.propagateSenderGain = mPropagateSenderGain;
  s.multiChannelOutput = mMultiChannelOutput;
  s.dawSync = mDAWSync;
  s.reverseMixing = mReverseMixing;
  s.moderatorChannel = mModeratorChannel;
  s.transportRunning = IsTransportRunning();
  for (int k = 0; k < kNumChannels; ++k) {
    const ChannelRecord& ch = mChannels[k];
    ChannelSettings& c = s.channels[k];
    c.mono = ch.mMono;
    c.preGainDb = ch.mPreGainDb;
    c.bypass = ch.mBypass;
    c.weightDb = ch.mWeightDb;
    c.mute = ch.mMute;
    c.solo = ch.mSolo;
    c.panPct = ch.mPanPct;
  }
  return s;
}

// Audio thread. Never allocates, waits, does I/O or throws.
void Varnolt::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  const int nIn = NInChansConnected();
  const int nOut = NOutChansConnected();
  if (nIn <= 0 || nOut <= 0 || !inputs || !outputs) return;
  const EngineSettings s = Settings();
  if (!mEngine.ProcessBlock(s, inputs, outputs, nFrames, nIn, nOut)) return;  // a reset holds the engine
  for (int k = 0; k < kNumChannels; ++k) mChannels[k].mInputPresent = static_cast<int>(mEngine.mInputPresent[k]);
  // Pro Tools learns the latency from the audio thread once it asks for it.
  if (IsMixerMode(s.pluginMode) && GetHost() == kHostProtools && mRequestedLatency != GetLatency())
    ApplyLatency(*this, mRequestedLatency);
}

// Constructor, or OnReset holding mResetLock (so no block runs meanwhile).
void Varnolt::ResetDsp() {
  mEngine.ResetDsp(Settings());
  mPreDelayLatency = LatencyFromPreDelay();
}

// Thread of the parameter change (host, preset recall, editor) or ResetDsp; takes no lock.
void Varnolt::UpdateTimeConstants() {
  mEngine.UpdateTimeConstants(Settings());
  mPreDelayLatency = LatencyFromPreDelay();
}

// The host's own controller side took a new value on its UI thread (VST3): what the latency
// follows is applied there and then for the hosts that take the latency within the change, so
// the latency they read next is the new setting's, not the one before the next block.
void Varnolt::OnParamChangeUI(int paramIdx, EParamSource source) {
  if ((paramIdx == kPreDelay_mode || paramIdx == kReverseMixing) && TakesLatencyAtOnce())
    OnParamChange(paramIdx, source, -1);
}

int Varnolt::LatencyFromPreDelay() const { return mReverseMixing > 0 ? 0 : PreDelaySamples(mPreDelayMode); }

// Host reset thread. Holding mResetLock keeps the audio block out while the delay
// buffers are replaced (the block only try-locks and outputs silence meanwhile).
void Varnolt::OnReset() {
  iplug::ScopedLock lock(mResetLock);
  if (mEngine.Prepare(GetSampleRate(), GetBlockSize())) {
    ResetDsp();
    mRequestedLatency = static_cast<int>(mPreDelayLatency);
    if (GetLatency() != mRequestedLatency) ApplyLatency(*this, mRequestedLatency);
  }
  if (IsMixerMode(mPluginMode)) mEngine.ResetExchange();
}

void Varnolt::OnActivate(bool) {}

}  // namespace varnolt
