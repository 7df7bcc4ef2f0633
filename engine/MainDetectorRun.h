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

  // Each detector measures its side on both of its inputs.
  [[gnu::always_inline]] inline void Step(const double* leftRight) {
    const V x = Abs(LoadLanes<V>(leftRight));
    const V level = StepDetectorLevel<V>(x, x, peak, smooth1, smooth2, smoothMax, smoothCoef, levelScale, trimGain);
    peakHold.Step(envelope.Step(level));
  }
  [[gnu::always_inline]] inline void Queue(double left, double right) {
    in[queued][0] = left;
    in[queued][1] = right;
    ++queued;
  }
  // Queued frame t, when there is one.
  [[gnu::always_inline]] inline void StepQueued(int t) {
    if (t < queued) Step(in[t]);
  }
  // The queued frames from `from` on; the queue is then empty.
  [[gnu::always_inline]] inline void Finish(int from) {
    for (int t = from; t < queued; ++t) Step(in[t]);
    queued = 0;
  }
};

}  // namespace varnolt
