#pragma once
// Multichannel WAV files: 16/24/32-bit PCM and 32/64-bit float in, 32- or 64-bit float out.
#include <string>
#include <vector>

namespace host {

struct Audio {
  double sampleRate = 48000.0;
  std::vector<std::vector<double>> channels;  // channels[c][frame]
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// False with error set when the file cannot be read or is not a WAV the tool handles.
bool ReadWav(const std::string& path, Audio& audio, std::string& error);
bool WriteWav(const std::string& path, const Audio& audio, int bits, std::string& error);

}  // namespace host
