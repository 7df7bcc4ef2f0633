/*
 * Allocates, frees, copies and clears channel buffers held as a malloc'd array of per-channel
 * malloc'd sample arrays. AllocChannelBuffers and FreeChannelBuffers form the owning pair; copy
 * and clear only touch samples.
 */
#include "engine/dsp/ChannelBuffers.h"

#include <cstdint>
#include <cstdlib>

namespace varnolt {

double** AllocChannelBuffers(int frames, int channels) {
  if (frames < 0 || channels <= 0) return nullptr;
  // Rejects counts whose byte size would overflow size_t before multiplying.
  if (static_cast<size_t>(frames) > SIZE_MAX / sizeof(double) ||
      static_cast<size_t>(channels) > SIZE_MAX / sizeof(double*))
    return nullptr;
  auto** buffers = static_cast<double**>(std::malloc(static_cast<size_t>(channels) * sizeof(double*)));
  if (buffers == nullptr) return nullptr;
  // At least one sample per channel, so every channel pointer is a real one.
  const size_t bytes = static_cast<size_t>(frames > 0 ? frames : 1) * sizeof(double);
  for (int c = 0; c < channels; ++c) {
    buffers[c] = static_cast<double*>(std::malloc(bytes));
    if (buffers[c] == nullptr) {
      // The c channels already allocated are freed along with the array, so a null return leaves
      // nothing allocated.
      FreeChannelBuffers(buffers, c);
      return nullptr;
    }
  }
  return buffers;
}

void FreeChannelBuffers(double** buffers, int channels) {
  if (buffers == nullptr) return;
  for (int c = 0; c < channels; ++c) std::free(buffers[c]);
  std::free(buffers);
}

void CopyChannelBuffers(double** source, double** destination, int frames, int channels, int offset) {
  if (source == nullptr || destination == nullptr) return;
  // Channel pointers are not checked here; CopyChannelBuffer skips any null one.
  for (int c = 0; c < channels; ++c) CopyChannelBuffer(source[c], destination[c], frames, offset);
}

void ClearChannelBuffers(double** buffers, int frames, int channels) {
  if (buffers == nullptr || frames <= 0) return;
  for (int c = 0; c < channels; ++c)
    if (buffers[c] != nullptr)
      for (int i = 0; i < frames; ++i) buffers[c][i] = 0.0;
}

}  // namespace varnolt
