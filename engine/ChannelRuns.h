#pragma once
// The channels' own chains over the gathered frames of a mixer block (MixerBlockData::Frames),
// a group of lanes (as many as a register holds) at a time, its states in registers. Each
// runs the first `lanes` lanes (a multiple of 8) for `count` frames.
#include "engine/ChannelLanes.h"
#include "engine/MixerBlock.h"

namespace varnolt {

// The instruction sets the channel runs are built for; the library picks the best one the CPU
// has when it loads.
enum class RunsIsa { kBase, kAvx2, kAvx512 };

// Tests: runs the channel runs built for `isa` from now on, so every build is checked on one
// machine; false, with nothing changed, when this CPU lacks it. Only while no block runs.
bool UseChannelRuns(RunsIsa isa);
RunsIsa ChannelRunsInUse();

// Frames [first, first + count) of the inputs of the first `lanes` channels into
// gatherL/R (absent or past the readable end: 0).
void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes);

// sum[t] += x[t][k] for every frame t of a run (all kGatherFrames) and k in [0, n), in
// channel order, the frames side by side.
void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum);

// Input samples to the input levels: the mute and solo envelope (frames.f), input guard,
// mono, pre-gain (frames.xL/xR), weight and the input detector (frames.level).
void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count);

// Each frame's shares (frames.target, from frames.lv, p, total and moderatorActive) and the
// gain envelopes that smooth them: their values (frames.smoothed) and the final gains with
// mute and solo (frames.g, 0 when inactive).
void RunSharedGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count);

// The output detector on gain x sample, then the pan (frames.xL/xR) and, for the stereo
// sums, the products gain x panned sample (productL/R).
void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count);

}  // namespace varnolt
