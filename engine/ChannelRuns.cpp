// Picks the channel runs built for the best instruction set this CPU has, once, when the
// library loads; all give the same results.
#include "engine/ChannelRuns.h"

namespace varnolt {

// Declares the five runs in the namespace of one instruction set, so each build's functions can be
// named side by side; their signatures must match the public ones for the tables below.
#define VARNOLT_DECLARE_RUNS(isa)                                                                           \
  namespace isa {                                                                                            \
  void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes);                                  \
  void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum);                                              \
  void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count); \
  void RunSharedGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count);               \
  void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count);        \
  }
VARNOLT_DECLARE_RUNS(avx512)
VARNOLT_DECLARE_RUNS(avx2)
VARNOLT_DECLARE_RUNS(base)
#undef VARNOLT_DECLARE_RUNS

namespace {

// One build's runs as function pointers, tagged with the set they were built for. The base build's
// signatures give the pointer types, so a build whose signatures differ fails to compile here.
struct RunTable {
  RunsIsa isa;
  decltype(&base::GatherInputRuns) gather;
  decltype(&base::SumLanesOfFrames) sum;
  decltype(&base::RunInputChains) input;
  decltype(&base::RunSharedGainEnvelopes) gains;
  decltype(&base::RunOutputChains) output;
};

#define VARNOLT_RUN_TABLE(tag, isa) \
  RunTable { tag, isa::GatherInputRuns, isa::SumLanesOfFrames, isa::RunInputChains, isa::RunSharedGainEnvelopes, isa::RunOutputChains }

// On x86 the CPU is asked (base always passes); elsewhere only the base set counts as present.
bool CpuHas(RunsIsa isa) {
#if defined(__x86_64__) || defined(__i386__)
  // gRuns is filled during static initialisation, so the feature data that __builtin_cpu_supports
  // reads is initialised here first.
  __builtin_cpu_init();
  switch (isa) {
    case RunsIsa::kAvx512: return __builtin_cpu_supports("avx512f");
    case RunsIsa::kAvx2: return __builtin_cpu_supports("avx2");
    case RunsIsa::kBase: return true;
  }
#endif
  return isa == RunsIsa::kBase;
}

// Every set not matched, kBase included, gets the base table.
RunTable TableFor(RunsIsa isa) {
  switch (isa) {
    case RunsIsa::kAvx512: return VARNOLT_RUN_TABLE(RunsIsa::kAvx512, avx512);
    case RunsIsa::kAvx2: return VARNOLT_RUN_TABLE(RunsIsa::kAvx2, avx2);
    case RunsIsa::kBase: break;
  }
  return VARNOLT_RUN_TABLE(RunsIsa::kBase, base);
}
#undef VARNOLT_RUN_TABLE

// Widest set first: a CPU with avx512f gets the avx512 table, one with only avx2 the avx2 table,
// any other the base one.
RunTable ChooseRuns() {
  for (RunsIsa isa : {RunsIsa::kAvx512, RunsIsa::kAvx2})
    if (CpuHas(isa)) return TableFor(isa);
  return TableFor(RunsIsa::kBase);
}

// Written once at load time (and by tests between blocks), read by the audio thread.
RunTable gRuns = ChooseRuns();

}  // namespace

// The check comes first, so an unsupported set leaves the table in use unchanged. The whole table
// is overwritten with no synchronisation, hence only between blocks.
bool UseChannelRuns(RunsIsa isa) {
  if (!CpuHas(isa)) return false;
  gRuns = TableFor(isa);
  return true;
}

RunsIsa ChannelRunsInUse() { return gRuns.isa; }

// Each public run is one indirect call through the table chosen above.
void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes) { gRuns.gather(b, first, count, lanes); }

void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum) { gRuns.sum(x, n, sum); }

void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count) {
  gRuns.input(b, muteSolo, in, lanes, count);
}

void RunSharedGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count) {
  gRuns.gains(b, gains, lanes, count);
}

void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count) {
  gRuns.output(b, out, preFilter, lanes, count);
}

}  // namespace varnolt
