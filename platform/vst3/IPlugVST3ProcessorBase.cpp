/*
 * Connects the VST3 audio-processor calls to the plug-in. It builds the bus list from the
 * plug-in's I/O configs and accepts a host arrangement only when a config matches its per-bus
 * channel counts. Each process call maps the host's channel buffers onto double-precision
 * pointers. Every channel owns a fixed scratch buffer made at construction: 64-bit host buffers
 * are used in place, while 32-bit ones are copied into scratch and the outputs copied back.
 * SetupProcessing records the sample size and the piece length that ProcessAudio checks, so a
 * block in another sample size only applies its parameter changes.
 */
#include "platform/vst3/IPlugVST3ProcessorBase.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace iplug::vst3 {

using namespace Steinberg;

// Maps a channel count to a speaker arrangement: empty, mono, stereo, or otherwise the lowest n
// bits set. For example, 5 channels give binary 11111 (31). For 64 or more channels all bits are
// set, since shifting the 64-bit value by 64 would be undefined.
sv::SpeakerArrangement DefaultArrangement(int nChannels) {
  if (nChannels <= 0) return sv::SpeakerArr::kEmpty;
  if (nChannels == 1) return sv::SpeakerArr::kMono;
  if (nChannels == 2) return sv::SpeakerArr::kStereo;
  return nChannels >= 64 ? ~sv::SpeakerArrangement(0) : (sv::SpeakerArrangement(1) << nChannels) - 1;
}

namespace {

// An arrangement's channel count is its number of set speaker bits; FindIOConfig matches by this
// count and SetBusArrangements numbers the channels with it.
int BitCount(sv::SpeakerArrangement arr) { return __builtin_popcountll(arr); }

// "Input 1 (1-2)": bus number from 1, channels counted on across the buses of a direction.
std::string BusName(const char* kind, int busIdx, int first, int n) {
  // For example, kind "Input", busIdx 1, first 3, n 2 gives "Input 2 (3-4)"; snprintf truncates
  // anything past the buffer.
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s %d (%d-%d)", kind, busIdx + 1, first, first + n - 1);
  return buf;
}

}  // namespace

// Makes one Connection and one pointer slot for each channel the plug-in can have at most in each
// direction; a negative maximum counts as zero.
IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(IPlugFormatBase& plug) : mPlug(plug) {
  mIn.resize(std::max(0, plug.MaxNChannels(true)));
  mOut.resize(std::max(0, plug.MaxNChannels(false)));
  mInPtrs.resize(mIn.size());
  mOutPtrs.resize(mOut.size());
  // Made once: a set-up never replaces what a block (even one a host runs meanwhile) uses.
  for (auto* list : {&mIn, &mOut})
    for (Connection& c : *list) c.scratch.assign(kMaxBlockFrames, 0.0);
  // Leaves every channel marked unconnected and pointing at its own scratch, so the pointers are
  // usable before any block runs.
  DisconnectAll();
}

// Offers the input buses of the config with the most input buses and, separately, the output buses
// of the config with the most output buses. Because ties pass the >= test, the last of equal
// configs wins. The first bus in each direction is main and default-active; the others are aux and
// inactive.
void IPlugVST3ProcessorBase::SetupBuses(SingleComponentEffect& effect) {
  const auto& configs = mPlug.GetIOConfigs();
  int inIdx = -1, outIdx = -1;
  size_t mostIn = 0, mostOut = 0;
  for (size_t i = 0; i < configs.size(); ++i) {
    if (configs[i].inBuses.size() >= mostIn) { mostIn = configs[i].inBuses.size(); inIdx = static_cast<int>(i); }
    if (configs[i].outBuses.size() >= mostOut) { mostOut = configs[i].outBuses.size(); outIdx = static_cast<int>(i); }
  }
  if (inIdx >= 0) {
    // Channel numbers run on across buses: buses {2, 2} are named "Input 1 (1-2)" and "Input 2
    // (3-4)".
    int first = 1;
    const auto& buses = configs[inIdx].inBuses;
    for (size_t j = 0; j < buses.size(); ++j) {
      effect.AddAudioInput(BusName("Input", static_cast<int>(j), first, buses[j]), DefaultArrangement(buses[j]),
                           j == 0 ? sv::kMain : sv::kAux, j == 0 ? sv::BusInfo::kDefaultActive : 0);
      first += buses[j];
    }
  }
  if (outIdx >= 0) {
    int first = 1;
    const auto& buses = configs[outIdx].outBuses;
    for (size_t j = 0; j < buses.size(); ++j) {
      effect.AddAudioOutput(BusName("Output", static_cast<int>(j), first, buses[j]), DefaultArrangement(buses[j]),
                            j == 0 ? sv::kMain : sv::kAux, j == 0 ? sv::BusInfo::kDefaultActive : 0);
      first += buses[j];
    }
  }
  const Config& cfg = mPlug.GetConfig();
  // A plug-in whose plugType is 2 still gets one empty main output bus when no output bus was
  // added.
  if (cfg.plugType == 2 && (outIdx < 0 || configs[outIdx].outBuses.empty()))
    effect.AudioBuses(sv::kOutput).push_back({"Dummy Output", sv::SpeakerArr::kEmpty, sv::kMain, 0, false});
  if (cfg.plugDoesMidiIn) effect.AddEventInput("MIDI Input");
  if (cfg.plugDoesMidiOut) effect.AddEventOutput("MIDI Output");
}

// Returns the index of the first config whose bus counts equal numIns and numOuts and whose
// per-bus channel counts equal each arrangement's set bits, or -1. Only counts are compared, so
// any two-speaker arrangement matches a 2-channel bus.
int IPlugVST3ProcessorBase::FindIOConfig(const sv::SpeakerArrangement* inputs, int numIns,
                                         const sv::SpeakerArrangement* outputs, int numOuts) const {
  const auto& configs = mPlug.GetIOConfigs();
  for (size_t i = 0; i < configs.size(); ++i) {
    const IOConfig& c = configs[i];
    if (static_cast<int>(c.inBuses.size()) != numIns || static_cast<int>(c.outBuses.size()) != numOuts) continue;
    bool match = true;
    for (int j = 0; j < numIns && match; ++j) match = c.inBuses[j] == BitCount(inputs[j]);
    for (int j = 0; j < numOuts && match; ++j) match = c.outBuses[j] == BitCount(outputs[j]);
    if (match) return static_cast<int>(i);
  }
  return -1;
}

void IPlugVST3ProcessorBase::DisconnectAll() {
  for (auto* list : {&mIn, &mOut})
    for (Connection& c : *list) {
      c.connected = false;
      c.samples = c.scratch.empty() ? nullptr : c.scratch.data();
    }
}

// Disconnects first, so even a refused call leaves no host buffer pointer in use. The call is
// refused for negative counts, for null arrays paired with nonzero counts, and for arrangements
// that no config matches. On success it rebuilds both bus lists exactly as the host asked, except
// for the two listed hosts.
bool IPlugVST3ProcessorBase::SetBusArrangements(SingleComponentEffect& effect, const sv::SpeakerArrangement* inputs,
                                                int numIns, const sv::SpeakerArrangement* outputs, int numOuts) {
  DisconnectAll();
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return false;
  if (FindIOConfig(inputs, numIns, outputs, numOuts) < 0) return false;
  const int host = mPlug.GetHost();
  if (host == 28 /* Ardour */ || host == 50 /* Mixbus32C */) return true;  // these keep the initial buses
  effect.RemoveAudioBuses(sv::kInput);
  effect.RemoveAudioBuses(sv::kOutput);
  int first = 1;
  for (int i = 0; i < numIns; ++i) {
    int n = BitCount(inputs[i]);
    effect.AddAudioInput(BusName("Input", i, first, n), inputs[i], i == 0 ? sv::kMain : sv::kAux,
                         i == 0 ? sv::BusInfo::kDefaultActive : 0);
    first += n;
  }
  first = 1;
  for (int i = 0; i < numOuts; ++i) {
    int n = BitCount(outputs[i]);
    effect.AddAudioOutput(BusName("Output", i, first, n), outputs[i], i == 0 ? sv::kMain : sv::kAux,
                          i == 0 ? sv::BusInfo::kDefaultActive : 0);
    first += n;
  }
  return true;
}

bool IPlugVST3ProcessorBase::SetupProcessing(const sv::ProcessSetup& setup) {
  // The negated comparison also refuses a NaN sample rate.
  if (setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0.0)) return false;
  if (setup.symbolicSampleSize != sv::kSample32 && setup.symbolicSampleSize != sv::kSample64) return false;
  mSampleSize = setup.symbolicSampleSize;
  // Pieces are capped at the scratch length so that scratch can hold any piece. The plug-in is
  // still told the host's own maximum block size.
  mMaxBlock = std::min<int>(setup.maxSamplesPerBlock, kMaxBlockFrames);
  DisconnectAll();
  mPlug.SetSampleRate(setup.sampleRate);
  mPlug.SetBlockSize(setup.maxSamplesPerBlock);
  return true;
}

// Applies, for each parameter queue, only the last point whose offset lies in [from, to); a
// backwards scan finds it, and earlier points in the range are dropped. The offset passed on is
// relative to the piece start (from, or 0 when from is negative): from 256 and a point at 300 give
// 44.
void IPlugVST3ProcessorBase::ProcessParameterChanges(sv::IParameterChanges* changes, int from, int to) {
  if (!changes) return;
  const int32 n = changes->getParameterCount();
  for (int32 i = 0; i < n; ++i) {
    sv::IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue) continue;
    int32 offset = 0;
    sv::ParamValue value = 0.0;
    bool found = false;
    for (int32 p = queue->getPointCount() - 1; p >= 0 && !found; --p) {
      int32 o = 0;
      sv::ParamValue v = 0.0;
      if (queue->getPoint(p, o, v) != kResultOk || o < from || o >= to) continue;
      offset = std::max(0, o - std::max(from, 0));
      value = v;
      found = true;
    }
    if (!found) continue;
    const sv::ParamID id = queue->getParameterId();
    IParam* param = mPlug.GetParam(static_cast<int>(id));
    // Ids at or beyond the plug-in's parameter count are skipped even when GetParam returns a
    // parameter.
    if (!param || id >= static_cast<sv::ParamID>(mPlug.NParams())) continue;
    if (!(value >= 0.0)) value = 0.0;  // NaN included
    if (value > 1.0) value = 1.0;
    param->SetNormalized(value);
    mPlug.OnParamChange(static_cast<int>(id), kHost, offset);
  }
}

// Fields whose validity flag is clear keep ITimeInfo's defaults, and a null context yields a
// wholly default time info. The sample position and the two transport flags are copied whenever a
// context exists.
void IPlugVST3ProcessorBase::PrepareProcessContext(const sv::ProcessContext* ctx) {
  ITimeInfo info;
  if (ctx) {
    if (ctx->state & sv::ProcessContext::kTempoValid) info.mTempo = ctx->tempo;
    info.mSamplePos = static_cast<double>(ctx->projectTimeSamples);
    if (ctx->state & sv::ProcessContext::kProjectTimeMusicValid) info.mPPQPos = ctx->projectTimeMusic;
    if (ctx->state & sv::ProcessContext::kBarPositionValid) info.mLastBar = ctx->barPositionMusic;
    if (ctx->state & sv::ProcessContext::kCycleValid) {
      info.mCycleStart = ctx->cycleStartMusic;
      info.mCycleEnd = ctx->cycleEndMusic;
    }
    if (ctx->state & sv::ProcessContext::kTimeSigValid) {
      info.mNumerator = ctx->timeSigNumerator;
      info.mDenominator = ctx->timeSigDenominator;
    }
    info.mTransportIsRunning = (ctx->state & sv::ProcessContext::kPlaying) != 0;
    info.mTransportLoopEnabled = (ctx->state & sv::ProcessContext::kCycleActive) != 0;
  }
  mPlug.SetTimeInfo(info);
}

// Assigns list entries in order across the buses, stopping when the plug-in has no slot left, so
// extra host channels are ignored. A 64-bit channel is used in place at frameOffset, a 32-bit
// channel is converted into scratch, and a missing buffer gives zeroed scratch. Returns the number
// of channels connected.
int IPlugVST3ProcessorBase::Connect(std::vector<Connection>& list, const sv::AudioBusBuffers* buses, int numBuses,
                                    bool use64, int frameOffset, int nFrames) {
  int ch = 0;
  for (int b = 0; buses && b < numBuses; ++b) {
    const sv::AudioBusBuffers& bus = buses[b];
    for (int32 c = 0; c < bus.numChannels && ch < static_cast<int>(list.size()); ++c, ++ch) {
      Connection& con = list[ch];
      con.connected = true;
      void* const* host = use64 ? reinterpret_cast<void* const*>(bus.channelBuffers64)
                                : reinterpret_cast<void* const*>(bus.channelBuffers32);
      if (use64 && host && host[c]) {
        con.samples = static_cast<double*>(host[c]) + frameOffset;
      } else {
        con.samples = con.scratch.data();
        if (!use64 && host && host[c]) {
          const float* src = static_cast<const float*>(host[c]) + frameOffset;
          for (int i = 0; i < nFrames; ++i) con.samples[i] = src[i];
        } else {
          std::fill_n(con.samples, nFrames, 0.0);
        }
      }
    }
  }
  return ch;
}

void IPlugVST3ProcessorBase::ProcessChunk(sv::ProcessData& data, bool bypassed, int frameOffset, int nFrames) {
  const bool use64 = data.symbolicSampleSize == sv::kSample64;
  const int nIn = Connect(mIn, data.inputs, data.numInputs, use64, frameOffset, nFrames);
  const int nOut = Connect(mOut, data.outputs, data.numOutputs, use64, frameOffset, nFrames);
  for (int i = 0; i < nIn; ++i) mInPtrs[i] = mIn[i].samples;
  for (int i = 0; i < nOut; ++i) mOutPtrs[i] = mOut[i].samples;
  mPlug.SetChannelConnections(nIn, nOut);

  // Bypass copies input c to output c and silences outputs that have no matching input. The copy
  // is skipped when both pointers are the same memory, as with in-place 64-bit host buffers.
  if (bypassed) {
    for (int c = 0; c < nOut; ++c) {
      if (c < nIn) {
        if (mOutPtrs[c] != mInPtrs[c]) std::copy_n(mInPtrs[c], nFrames, mOutPtrs[c]);
      } else {
        std::fill_n(mOutPtrs[c], nFrames, 0.0);
      }
    }
  } else if (nOut > 0) {
    // Without inputs the plug-in may leave its outputs alone; the host's buffers must not
    // keep what was in them.
    if (nIn == 0)
      for (int c = 0; c < nOut; ++c) std::fill_n(mOutPtrs[c], nFrames, 0.0);
    mPlug.ProcessBlock(nIn > 0 ? mInPtrs.data() : nullptr, mOutPtrs.data(), nFrames);
  }

  if (!use64) {  // back to the host's 32-bit buffers
    // Walks the host's output channels in the same order Connect used, so mOutPtrs[ch] holds this
    // channel's result. Channels with a null host buffer were only written to scratch.
    int ch = 0;
    for (int b = 0; data.outputs && b < data.numOutputs; ++b) {
      sv::AudioBusBuffers& bus = data.outputs[b];
      for (int32 c = 0; c < bus.numChannels && ch < nOut; ++c, ++ch) {
        if (!bus.channelBuffers32 || !bus.channelBuffers32[c]) continue;
        float* dst = bus.channelBuffers32[c] + frameOffset;
        const double* src = mOutPtrs[ch];
        for (int i = 0; i < nFrames; ++i) dst[i] = static_cast<float>(src[i]);
      }
    }
  }
}

// Serves a host block in pieces of at most mMaxBlock frames: 1000 samples with mMaxBlock 512 give
// pieces at offset 0 (512 frames) and offset 512 (488 frames).
void IPlugVST3ProcessorBase::ProcessAudio(sv::ProcessData& data, bool bypassed) {
  const int maxBlock = mMaxBlock;
  // A parameter flush without audio, or audio not as set up: only the changes apply.
  if (data.numSamples <= 0 || maxBlock <= 0 || data.symbolicSampleSize != mSampleSize) {
    ProcessParameterChanges(data.inputParameterChanges);
    return;
  }
  // Cleared because every output channel is written below.
  for (int b = 0; data.outputs && b < data.numOutputs; ++b) data.outputs[b].silenceFlags = 0;
  // A block longer than a piece is served piece by piece, each after the changes that fall in
  // it (those before the block in the first, those after it in the last).
  for (int offset = 0; offset < data.numSamples; offset += maxBlock) {
    const int n = std::min(maxBlock, data.numSamples - offset);
    const bool last = offset + n >= data.numSamples;
    ProcessParameterChanges(data.inputParameterChanges, offset == 0 ? INT32_MIN : offset,
                            last ? INT32_MAX : offset + n);
    // mPieceOffset holds the running piece's start during ProcessChunk and returns to 0 after the
    // loop.
    mPieceOffset = offset;
    ProcessChunk(data, bypassed, offset, n);
  }
  mPieceOffset = 0;
}

// For a block that must not run the plug-in: its parameter changes still apply, and every present
// host output channel is zeroed for the whole block in the block's own sample size.
void IPlugVST3ProcessorBase::SkipAudio(sv::ProcessData& data) {
  ProcessParameterChanges(data.inputParameterChanges);
  if (data.numSamples <= 0 || !data.outputs) return;
  const bool use64 = data.symbolicSampleSize == sv::kSample64;
  for (int b = 0; b < data.numOutputs; ++b) {
    sv::AudioBusBuffers& bus = data.outputs[b];
    for (int32 c = 0; c < bus.numChannels; ++c) {
      if (use64 && bus.channelBuffers64 && bus.channelBuffers64[c])
        std::fill_n(bus.channelBuffers64[c], data.numSamples, 0.0);
      else if (!use64 && bus.channelBuffers32 && bus.channelBuffers32[c])
        std::fill_n(bus.channelBuffers32[c], data.numSamples, 0.f);
    }
  }
}

// Out-of-range channels report false. The flag reflects the last Connect or DisconnectAll.
bool IPlugVST3ProcessorBase::IsConnected(bool input, int channel) const {
  const auto& list = input ? mIn : mOut;
  return channel >= 0 && channel < static_cast<int>(list.size()) && list[channel].connected;
}

}  // namespace iplug::vst3
