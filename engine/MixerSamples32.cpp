// The sample loops in 32 lanes (17 to 32 active channels).
#include "engine/MixerSamples.h"

namespace varnolt {

template void Engine::ProcessMixerSamples<32>(MixerBlockData&, int);
template void Engine::ProcessReverseSamples<32>(MixerBlockData&, int);

}  // namespace varnolt
