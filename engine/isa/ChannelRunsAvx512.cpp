// The channel runs built for AVX-512 (CMakeLists.txt sets this file's flags).
#define VARNOLT_RUNS_ISA avx512
#define VARNOLT_RUNS_VECTOR LaneVector8
#include "engine/ChannelRunsBody.h"
