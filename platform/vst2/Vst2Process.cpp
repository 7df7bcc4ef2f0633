// Audio of the VST2 wrapper: the host's float or double buffers in, the plug-in's double
// blocks through, the host's buffers out.
#include <algorithm>

#include "platform/vst2/Vst2Instance.h"

namespace iplug {

void Vst2Instance::AllocateBuffers() {
  const size_t frames = kVst2PieceFrames;
  const int nIn = mEffect.numInputs, nOut = mEffect.numOutputs;
  mInData = ZeroedDoubles(static_cast<size_t>(nIn) * frames);
  mOutData = ZeroedDoubles(static_cast<size_t>(nOut) * frames);
  if ((nIn > 0 && !mInData.data()) || (nOut > 0 && !mOutData.data())) return;  // no buffers: silent blocks
  mIn.resize(nIn);
  mOut.resize(nOut);
  for (int c = 0; c < nIn; ++c) mIn[c] = mInData.data() + static_cast<size_t>(c) * frames;
  for (int c = 0; c < nOut; ++c) mOut[c] = mOutData.data() + static_cast<size_t>(c) * frames;
  mCapacity = kVst2PieceFrames;
}

void Vst2Instance::FetchTimeInfo() {
  ITimeInfo info;
  const auto* t = reinterpret_cast<const VstTimeInfo*>(
      CallHost(audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid));
  if (t) {
    info.mSamplePos = t->samplePos;
    if (t->flags & kVstTempoValid) info.mTempo = t->tempo;
    if (t->flags & kVstPpqPosValid) info.mPPQPos = t->ppqPos;
    if (t->flags & kVstBarsValid) info.mLastBar = t->barStartPos;
    if (t->flags & kVstCyclePosValid) {
      info.mCycleStart = t->cycleStartPos;
      info.mCycleEnd = t->cycleEndPos;
    }
    if (t->flags & kVstTimeSigValid) {
      info.mNumerator = t->timeSigNumerator;
      info.mDenominator = t->timeSigDenominator;
    }
    info.mTransportIsRunning = t->flags & kVstTransportPlaying;
    info.mTransportLoopEnabled = t->flags & kVstTransportCycleActive;
  }
  mPlug.SetTimeInfo(info);
}

template <typename T>
void Vst2Instance::Process(T** inputs, T** outputs, int nFrames, bool accumulate) {
  if (nFrames <= 0) return;
  if (mCapacity <= 0 || !mGuard.TryBeginBlock()) {
    // No buffers, or a host set-up request runs meanwhile: a silent block.
    for (int c = 0; c < mEffect.numOutputs && outputs && !accumulate; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, T(0));
    return;
  }
  FetchTimeInfo();
  const int nIn = std::min(mPlug.NInChansConnected(), mEffect.numInputs);
  const int nOut = std::min(mPlug.NOutChansConnected(), mEffect.numOutputs);

  for (int done = 0; done < nFrames;) {
    const int n = std::min(nFrames - done, mCapacity);
    // A missing host buffer reads as silence.
    for (int c = 0; c < nIn; ++c) {
      const T* src = inputs ? inputs[c] : nullptr;
      double* dst = mIn[c];
      if (src)
        for (int i = 0; i < n; ++i) dst[i] = static_cast<double>(src[done + i]);
      else
        std::fill(dst, dst + n, 0.0);
    }
    mPlug.ProcessBlock(mIn.data(), mOut.data(), n);
    // Hosts hand one silent buffer for all the channels a plug-in does not use: it is cleared
    // once, not once per channel.
    const T* lastSilenced = nullptr;
    for (int c = 0; c < mEffect.numOutputs; ++c) {
      T* dst = outputs ? outputs[c] : nullptr;
      if (!dst) continue;
      if (c >= nOut) {
        if (!accumulate && dst != lastSilenced) std::fill(dst + done, dst + done + n, T(0));
        lastSilenced = dst;
        continue;
      }
      dst += done;
      if (accumulate) {
        for (int i = 0; i < n; ++i) dst[i] += static_cast<T>(mOut[c][i]);
      } else {
        for (int i = 0; i < n; ++i) dst[i] = static_cast<T>(mOut[c][i]);
      }
    }
    done += n;
  }
  mGuard.EndBlock();
}

template void Vst2Instance::Process<float>(float**, float**, int, bool);
template void Vst2Instance::Process<double>(double**, double**, int, bool);

}  // namespace iplug
