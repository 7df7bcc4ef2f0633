// The channel runs built for AVX2 (CMakeLists.txt sets this file's flags).
#define VARNOLT_RUNS_ISA avx2
#define VARNOLT_RUNS_VECTOR LaneVector4
#include "engine/ChannelRunsBody.h"
