// The channel runs built for the baseline instruction set (CMakeLists.txt sets this file's flags).
#define VARNOLT_RUNS_ISA base
#define VARNOLT_RUNS_VECTOR LaneVector2
#include "engine/ChannelRunsBody.h"
