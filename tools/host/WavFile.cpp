/*
 * Reads and writes multichannel WAV files, holding the samples as doubles, one vector per channel.
 * ReadWav loads the whole file, walks the RIFF chunks for the format and data, then converts the
 * interleaved samples to doubles scaled by their integer range. WriteWav builds a 44-byte header
 * for IEEE float samples plus the interleaved data in memory, then writes it out in one call.
 */
#include "tools/host/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace host {

namespace {

constexpr int kMaxChannels = 64;

// Reads little-endian values. The top byte is widened to uint32_t before the shift by 24, so the
// shift cannot overflow a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

}  // namespace

bool ReadWav(const std::string& path, Audio& audio, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
    error = path + ": not a RIFF WAVE file";
    return false;
  }
  int format = 0, channels = 0, bits = 0;
  double rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Each chunk is a 4-byte id, a 32-bit size and a body padded to an even length. A later fmt or
  // data chunk replaces an earlier one. Example: a chunk of size 25 advances pos by 8 + 25 + 1 =
  // 34.
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const uint8_t* chunk = bytes.data() + pos;
    size_t size = U32(chunk + 4);
    size_t avail = bytes.size() - pos - 8;
    if (size > avail) size = avail;  // a cut file keeps what it has
    // A fmt chunk shorter than 16 bytes is skipped. format and channels then stay 0, and the
    // checks below reject the file.
    if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 8 + 24);  // sub-format of an extensible header
    } else if (!std::memcmp(chunk, "data", 4)) {
      data = chunk + 8;
      dataSize = size;
    }
    pos += 8 + size + (size & 1);
  }
  if (!data || channels <= 0 || channels > kMaxChannels || rate <= 0) {
    error = path + ": missing format or data, or more than 64 channels";
    return false;
  }
  const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && (bits == 32 || bits == 64);
  if (!pcm && !flt) {
    error = path + ": sample format not handled (PCM 16/24/32, float 32/64)";
    return false;
  }
  const int bytesPer = bits / 8;
  // Integer division drops a partial last frame. Example: 2 channels at 24 bits with 15 data bytes
  // give 15 / 6 = 2 frames.
  const size_t frames = dataSize / (size_t(bytesPer) * channels);
  audio.sampleRate = rate;
  audio.channels.assign(channels, std::vector<double>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = data + (i * channels + c) * bytesPer;
      double v = 0;
      if (flt && bits == 32) {
        float x;
        std::memcpy(&x, p, 4);
        v = x;
      } else if (flt) {
        std::memcpy(&v, p, 8);
      } else if (bits == 16) {
        v = int16_t(U16(p)) / 32768.0;
      } else if (bits == 24) {
        // The three bytes go into the top of a 32-bit word, and the arithmetic shift right by 8
        // sign-extends them. Dividing by 2^23 maps the result into [-1, 1).
        int32_t x = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
        v = x / 8388608.0;
      } else {
        v = int32_t(U32(p)) / 2147483648.0;
      }
      audio.channels[c][i] = v;
    }
  return true;
}

bool WriteWav(const std::string& path, const Audio& audio, int bits, std::string& error) {
  // Any depth other than 32 or 64 is written as 32-bit float.
  if (bits != 32 && bits != 64) bits = 32;
  const int channels = static_cast<int>(audio.channels.size());
  const size_t frames = audio.Frames();
  // The frame count comes from channel 0. The size is cut to 32 bits because the RIFF size fields
  // hold 32 bits.
  const uint32_t dataSize = uint32_t(frames * channels * (bits / 8));
  std::vector<uint8_t> b;
  b.reserve(44 + dataSize);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own field: the 36 header bytes that follow, plus the
  // data.
  Put32(b, 36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 3);
  Put16(b, uint16_t(channels));
  Put32(b, uint32_t(audio.sampleRate));
  // Byte rate and block align. Example: 48000 Hz stereo at 32 bits gives 384000 bytes a second and
  // 8 bytes a frame.
  Put32(b, uint32_t(audio.sampleRate * channels * (bits / 8)));
  Put16(b, uint16_t(channels * (bits / 8)));
  Put16(b, uint16_t(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataSize);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      uint8_t tmp[8];
      if (bits == 32) {
        // Every channel is read at frame i, so each channel must hold at least Frames() samples.
        float x = static_cast<float>(audio.channels[c][i]);
        std::memcpy(tmp, &x, 4);
      } else {
        std::memcpy(tmp, &audio.channels[c][i], 8);
      }
      b.insert(b.end(), tmp, tmp + bits / 8);
    }
  // The whole image is built before the file is opened. A stream that failed to open also fails
  // the write, so both cases give the same error.
  std::ofstream f(path, std::ios::binary);
  if (!f.write(reinterpret_cast<const char*>(b.data()), b.size())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace host
