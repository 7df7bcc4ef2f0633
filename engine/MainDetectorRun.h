#pragma once
// The main detectors (lane 0 left, lane 1 right, no speech filter) over a mixer block. Their
// step is a serial chain of a few dozen cycles per frame with little work in it, so the mixer
// queues a run of frames' inputs and steps them beside the next run's sharing, which waits on
// its divisions: the two overlap instead of running one after the other. The arithmetic is
// DetectorLanes::Step's, lane by lane, so the states are the same.
#include "engine/ChannelLanes.h"
#include "engine/MixerBlock.h"
#include "engine/dsp/LaneVector.h"
#include "engine/dsp/LevelDetector.h"

namespace varnolt {

// The detectors' states, held in registers while they step: a local of the loop that steps
// them, loaded from the lanes before it and stored back after it.
struct MainDetectorState {
  using V = LaneVector2;
  V peak, smooth1, smooth2, smoothMax, smoothCoef, levelScale, trimGain;
  EnvelopeLanes::Group<V> envelope, peakHold;
};

class MainDetectorRun {
 public:
  using V = MainDetectorState::V;
  static constexpr int kFrames = MixerBlockData::kGatherFrames;

  explicit MainDetectorRun(DetectorLanes& lanes) : mLanes(lanes) {}

  // Queues one frame: each detector measures its side on both of its inputs.
  [[gnu::always_inline]] inline void Queue(double left, double right) {
    mIn[mQueued][0] = left;
    mIn[mQueued][1] = right;
    ++mQueued;
  }

  [[gnu::always_inline]] inline MainDetectorState Begin() const {
    const DetectorLanes& d = mLanes;
    return {LoadLanes<V>(d.peak),       LoadLanes<V>(d.smooth1),    LoadLanes<V>(d.smooth2),
            LoadLanes<V>(d.smoothMax),  LoadLanes<V>(d.smoothCoef), LoadLanes<V>(d.levelScale),
            LoadLanes<V>(d.trimGain),   d.envelope.LoadGroup<V>(0), d.peakHold.LoadGroup<V>(0)};
  }

  // Step t of the queued frames, software-pipelined: the level of frame t, the level
  // envelope of frame t - 1 and the peak hold of frame t - 2, three recursions whose
  // latencies overlap instead of adding up. Each stage sees its frames in order.
  [[gnu::always_inline]] inline void Step(MainDetectorState& s, int t) {
    if (t < mQueued) {
      const V x = Abs(LoadLanes<V>(mIn[t]));
      StoreLanes(mLevel[t], StepDetectorLevel<V>(x, x, s.peak, s.smooth1, s.smooth2, s.smoothMax, s.smoothCoef,
                                                 s.levelScale, s.trimGain));
    }
    if (t >= 1 && t - 1 < mQueued) StoreLanes(mEnv[t - 1], s.envelope.Step(LoadLanes<V>(mLevel[t - 1])));
    if (t >= 2 && t - 2 < mQueued) s.peakHold.Step(LoadLanes<V>(mEnv[t - 2]));
  }

  // The queued frames' steps from `from` on, and the states back to the lanes; the queue
  // is then empty.
  [[gnu::always_inline]] inline void End(MainDetectorState& s, int from) {
    for (int t = from; t < mQueued + 2; ++t) Step(s, t);
    mQueued = 0;
    DetectorLanes& d = mLanes;
    StoreLanes(d.peak, s.peak);
    StoreLanes(d.smooth1, s.smooth1);
    StoreLanes(d.smooth2, s.smooth2);
    StoreLanes(d.smoothMax, s.smoothMax);
    d.envelope.StoreGroup(0, s.envelope);
    d.peakHold.StoreGroup(0, s.peakHold);
  }

  // The queued frames on their own.
  [[gnu::always_inline]] inline void Flush() {
    MainDetectorState s = Begin();
    End(s, 0);
  }

 private:
  DetectorLanes& mLanes;
  alignas(16) double mIn[kFrames][2];
  alignas(16) double mLevel[kFrames][2];
  alignas(16) double mEnv[kFrames][2];
  int mQueued = 0;
};

}  // namespace varnolt
