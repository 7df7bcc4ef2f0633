#pragma once
// Values one block of the mixer path works with: the channel pointer tables, the
// settings read once per block, and the working values of the current sample.
#include "engine/ChannelExchange.h"
#include "engine/dsp/PanLaw.h"

namespace varnolt {

inline constexpr int kMaxEngineChannels = 64;  // 32 stereo channels

struct MixerBlockData {
  // Channel pointer tables; a null entry reads as silence and is never written.
  const double* in[kMaxEngineChannels];
  int inFrames[kMaxEngineChannels];  // readable samples of each input entry
  double* out[kMaxEngineChannels];
  ChannelExchangeSlot* slots[kExchangeSlotCount];  // all null without an exchange table
  bool handsBack = false;  // this block writes the slots' gains and the mixer's settings

  int n = 0;  // active channels
  int nOut = 0;
  bool ext = false, reverse = false, preFilter = false, multiOutput = false, slotGetsGain = false;
  int reverseSwitch = 0;
  int preFilterSwitch = 0;       // the Pre-Filter setting, handed to senders in Reverse Mixing
  bool writeAutomation = false;  // automation ticks publish the gains
  int mixMode = 0;
  int moderator = 0;  // 0 none, else the 1-based channel
  double strength = 1.0;
  bool strengthIsOne = true;
  bool powOfZeroIsZero = true;  // pow(+0, strength) is +0: a silent channel needs no pow
  double prioSilentBelow = -1.0;  // Prio: a linear level below this is certainly under the gate
  double gateDb = 0.0, gateLin = 0.0;
  double moderatorFactor = 1.0;  // applied to the others while the moderator speaks
  double mainVolume = 1.0;
  double attack = 0.0, hold = 0.0, release = 0.0;
  bool anyPreDelay = false;
  bool gainTimesShared = false;  // every gain envelope has the same times

  // Per channel, fixed for the block (lanes: 1.0 / 0.0 for switches).
  alignas(64) double active[kExchangeSlotCount];
  alignas(64) double muteSoloTarget[kExchangeSlotCount];
  alignas(64) double preGain[kExchangeSlotCount];
  alignas(64) double weight[kExchangeSlotCount];
  alignas(64) double mono[kExchangeSlotCount];
  alignas(64) double bypass[kExchangeSlotCount];
  alignas(64) double panL[kExchangeSlotCount];
  alignas(64) double panR[kExchangeSlotCount];
  int monoSwitch[kExchangeSlotCount];
  double panPct[kExchangeSlotCount];

  // Working values of one sample.
  alignas(64) double xL[kExchangeSlotCount];
  alignas(64) double xR[kExchangeSlotCount];
  alignas(64) double f[kExchangeSlotCount];   // mute and solo factors
  alignas(64) double lv[kExchangeSlotCount];  // levels for the sharing
  alignas(64) double p[kExchangeSlotCount];   // levels raised to the strength
  alignas(64) double g[kExchangeSlotCount];   // channel gains
  alignas(64) double tL[kExchangeSlotCount];
  alignas(64) double tR[kExchangeSlotCount];
  double raw[kMaxEngineChannels];

  // Input samples of a few frames, gathered channel by channel (sequential reads
  // per host buffer) and then read frame by frame as lanes.
  static constexpr int kGatherFrames = 32;
  alignas(64) double gatherL[kGatherFrames][kExchangeSlotCount];
  alignas(64) double gatherR[kGatherFrames][kExchangeSlotCount];
  // The channels' own chains run over these frames lane group by lane group; only the
  // sharing runs frame by frame. Their per-frame values: [frame][lane].
  struct Frames {
    alignas(64) double xL[kGatherFrames][kExchangeSlotCount];  // conditioned, then delayed, then panned
    alignas(64) double xR[kGatherFrames][kExchangeSlotCount];
    alignas(64) double tL[kGatherFrames][kExchangeSlotCount];  // detector inputs
    alignas(64) double tR[kGatherFrames][kExchangeSlotCount];
    alignas(64) double a[kGatherFrames][kExchangeSlotCount];  // rectified detector sides
    alignas(64) double b[kGatherFrames][kExchangeSlotCount];
    alignas(64) double level[kGatherFrames][kExchangeSlotCount];  // input level envelopes
    alignas(64) double f[kGatherFrames][kExchangeSlotCount];      // mute and solo factors
    alignas(64) double lv[kGatherFrames][kExchangeSlotCount];      // levels for the sharing
    alignas(64) double p[kGatherFrames][kExchangeSlotCount];       // what the frame's total sums
    alignas(64) double total[kGatherFrames];  // the sum of p
    bool moderatorActive[kGatherFrames];
    alignas(64) double target[kGatherFrames][kExchangeSlotCount];  // shared-out gains, before smoothing
    alignas(64) double smoothed[kGatherFrames][kExchangeSlotCount];
    alignas(64) double g[kGatherFrames][kExchangeSlotCount];  // final gains
  } frames;
  // Channel products gain x sample of the same frames, summed when they are complete.
  alignas(64) double productL[kGatherFrames][kExchangeSlotCount] = {};
  alignas(64) double productR[kGatherFrames][kExchangeSlotCount] = {};
};

}  // namespace varnolt
