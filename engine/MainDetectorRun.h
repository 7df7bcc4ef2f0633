#pragma once
// The main detectors (lane 0 left, lane 1 right, no speech filter) held in registers over a
// mixer block. Their step is a serial chain of a few dozen cycles per frame with little work
// in it, so the mixer queues a run of frames' inputs and steps them beside the next run's
// sharing, which waits on its divisions: the two overlap instead of running one after the
// other. The arithmetic is DetectorLanes::Step's, lane by lane, so the states are the same.
#include "engine/ChannelLanes.h"
#include "engine/MixerBlock.h"
#include "engine/dsp/LaneVector.h"
#include "engine/dsp/LevelDetector.h"

namespace varnolt {

struct MainDetectorRun {
  using V = LaneVector2;
  V peak, smooth1, smooth2, smoothMax, smoothCoef, levelScale, trimGain;
  EnvelopeLanes::Group<V> envelope, peakHold;

  // Inputs queued, not yet stepped: |left|, |right| per frame.
  alignas(16) double in[MixerBlockData::kGatherFrames][2];
  int queued = 0;

  [[gnu::always_inline]] inline void Load(const DetectorLanes& d) {
    peak = LoadLanes<V>(d.peak);
    smooth1 = LoadLanes<V>(d.smooth1);
    smooth2 = LoadLanes<V>(d.smooth2);
    smoothMax = LoadLanes<V>(d.smoothMax);
    smoothCoef = LoadLanes<V>(d.smoothCoef);
    levelScale = LoadLanes<V>(d.levelScale);
    trimGain = LoadLanes<V>(d.trimGain);
    envelope = d.envelope.LoadGroup<V>(0);
    peakHold = d.peakHold.LoadGroup<V>(0);
  }
  [[gnu::always_inline]] inline void Store(DetectorLanes& d) const {
    StoreLanes(d.peak, peak);
    StoreLanes(d.smooth1, smooth1);
    StoreLanes(d.smooth2, smooth2);
    StoreLanes(d.smoothMax, smoothMax);
    d.envelope.StoreGroup(0, envelope);
    d.peakHold.StoreGroup(0, peakHold);
  }

  // Queues one frame: each detector measures its side on both of its inputs.
  [[gnu::always_inline]] inline void Queue(double left, double right) {
    in[queued][0] = left;
    in[queued][1] = right;
    ++queued;
  }

  // Step t of the queued frames, software-pipelined: the level of frame t, the level
  // envelope of frame t - 1 and the peak hold of frame t - 2, three recursions whose
  // latencies overlap instead of adding up. Each stage sees its frames in order.
  [[gnu::always_inline]] inline void StepQueued(int t) {
    if (t < queued) {
      const V x = Abs(LoadLanes<V>(in[t]));
      StoreLanes(level[t], StepDetectorLevel<V>(x, x, peak, smooth1, smooth2, smoothMax, smoothCoef, levelScale,
                                                trimGain));
    }
    if (t >= 1 && t - 1 < queued) StoreLanes(env[t - 1], envelope.Step(LoadLanes<V>(level[t - 1])));
    if (t >= 2 && t - 2 < queued) peakHold.Step(LoadLanes<V>(env[t - 2]));
  }
  // The queued frames' steps from `from` on; the queue is then empty.
  [[gnu::always_inline]] inline void Finish(int from) {
    for (int t = from; t < queued + 2; ++t) StepQueued(t);
    queued = 0;
  }

 private:
  alignas(16) double level[MixerBlockData::kGatherFrames][2];
  alignas(16) double env[MixerBlockData::kGatherFrames][2];
};

}  // namespace varnolt
