#pragma once
// Multichannel double buffers: an array of channel pointers, each channel an
// array of samples.
#include <cstring>

namespace varnolt {

// New array of `channels` pointers, each to `frames` uninitialised doubles.
// Returns null when the sizes are negative or do not fit, or allocation fails.
// Free with FreeChannelBuffers. Never call on the audio thread.
double** AllocChannelBuffers(int frames, int channels);

// Frees every channel and then the pointer array; null is allowed.
void FreeChannelBuffers(double** buffers, int channels);

// Copies `frames` samples to destination + offset when both pointers are set.
inline void CopyChannelBuffer(const double* source, double* destination, int frames, int offset) {
  if (source == nullptr || destination == nullptr || frames <= 0) return;
  std::memmove(destination + offset, source, static_cast<size_t>(frames) * sizeof(double));
}

// CopyChannelBuffer channel by channel.
void CopyChannelBuffers(double** source, double** destination, int frames, int channels, int offset);

// Sets every sample to 0.
void ClearChannelBuffers(double** buffers, int frames, int channels);

}  // namespace varnolt
