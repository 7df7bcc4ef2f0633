// The channel runs built for the baseline instruction set (CMakeLists.txt sets this file's flags).
#define VARNOLT_RUNS_ISA base
#include "engine/ChannelRunsBody.h"
