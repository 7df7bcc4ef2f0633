// The sample loops in 8 lanes (up to 8 active channels).
#include "engine/MixerSamples.h"

namespace varnolt {

template void Engine::ProcessMixerSamples<8>(MixerBlockData&, int);
template void Engine::ProcessReverseSamples<8>(MixerBlockData&, int);

}  // namespace varnolt
