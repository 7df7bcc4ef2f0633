// Picks the channel runs built for the best instruction set this CPU has, once, when the
// library loads; all give the same results.
#include "engine/ChannelRuns.h"

namespace varnolt {

#define VARNOLT_DECLARE_RUNS(isa)                                                                           \
  namespace isa {                                                                                            \
  void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes);                                  \
  void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum);                                              \
  void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count); \
  void RunGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count);                     \
  void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count);        \
  }
VARNOLT_DECLARE_RUNS(avx512)
VARNOLT_DECLARE_RUNS(avx2)
VARNOLT_DECLARE_RUNS(base)
#undef VARNOLT_DECLARE_RUNS

namespace {

struct RunTable {
  decltype(&base::GatherInputRuns) gather;
  decltype(&base::SumLanesOfFrames) sum;
  decltype(&base::RunInputChains) input;
  decltype(&base::RunGainEnvelopes) gains;
  decltype(&base::RunOutputChains) output;
};

RunTable ChooseRuns() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
    return {avx512::GatherInputRuns, avx512::SumLanesOfFrames, avx512::RunInputChains,
            avx512::RunGainEnvelopes, avx512::RunOutputChains};
  if (__builtin_cpu_supports("avx2"))
    return {avx2::GatherInputRuns, avx2::SumLanesOfFrames, avx2::RunInputChains,
            avx2::RunGainEnvelopes, avx2::RunOutputChains};
#endif
  return {base::GatherInputRuns, base::SumLanesOfFrames, base::RunInputChains,
          base::RunGainEnvelopes, base::RunOutputChains};
}

const RunTable gRuns = ChooseRuns();

}  // namespace

void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes) { gRuns.gather(b, first, count, lanes); }

void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum) { gRuns.sum(x, n, sum); }

void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count) {
  gRuns.input(b, muteSolo, in, lanes, count);
}

void RunGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count) {
  gRuns.gains(b, gains, lanes, count);
}

void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count) {
  gRuns.output(b, out, preFilter, lanes, count);
}

}  // namespace varnolt
