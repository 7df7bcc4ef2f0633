// The sample loops in 16 lanes (9 to 16 active channels).
#include "engine/MixerSamples.h"

namespace varnolt {

template void Engine::ProcessMixerSamples<16>(MixerBlockData&, int);
template void Engine::ProcessReverseSamples<16>(MixerBlockData&, int);

}  // namespace varnolt
