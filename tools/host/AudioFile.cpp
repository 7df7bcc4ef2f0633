#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <algorithm>

namespace host {

namespace {

// Past this many bytes of samples a RIFF size field overflows: such files are written as RF64.
constexpr int64_t kRiffLimit = 0xFFFFFFFFll - (1 << 20);

int Subtype(SampleFormat f) {
  switch (f) {
    case SampleFormat::kPcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::kFloat32: return SF_FORMAT_FLOAT;
    case SampleFormat::kFloat64: return SF_FORMAT_DOUBLE;
  }
  return SF_FORMAT_FLOAT;
}

int BytesPerSample(SampleFormat f) { return f == SampleFormat::kPcm24 ? 3 : f == SampleFormat::kFloat32 ? 4 : 8; }

}  // namespace

struct AudioReader::File {
  SNDFILE* sf = nullptr;
  ~File() {
    if (sf) sf_close(sf);
  }
};

struct AudioWriter::File {
  SNDFILE* sf = nullptr;
  ~File() {
    if (sf) sf_close(sf);
  }
};

bool ParseSampleFormat(const std::string& bits, SampleFormat& format) {
  if (bits == "24") format = SampleFormat::kPcm24;
  else if (bits == "32") format = SampleFormat::kFloat32;
  else if (bits == "64") format = SampleFormat::kFloat64;
  else return false;
  return true;
}

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

bool AudioReader::Open(const std::string& path, std::string& error) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    error = path + ": cannot read audio (" + sf_strerror(nullptr) + ")";
    return false;
  }
  mFile = std::make_unique<File>();
  mFile->sf = sf;
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = path + ": no channels or no sample rate";
    return false;
  }
  mRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  return true;
}

int64_t AudioReader::Read(std::vector<std::vector<double>>& channels, int64_t n) {
  mInterleaved.resize(static_cast<size_t>(n) * mChannels);
  const int64_t got = mFile && mFile->sf ? std::max<sf_count_t>(0, sf_readf_double(mFile->sf, mInterleaved.data(), n)) : 0;
  std::fill(mInterleaved.begin() + got * mChannels, mInterleaved.end(), 0.0);
  channels.resize(mChannels);
  for (int c = 0; c < mChannels; ++c) {
    channels[c].resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) channels[c][i] = mInterleaved[i * mChannels + c];
  }
  return got;
}

AudioWriter::AudioWriter() = default;
AudioWriter::~AudioWriter() = default;

bool AudioWriter::Open(const std::string& path, double sampleRate, int channels, SampleFormat format,
                       int64_t expectedFrames, std::string& error) {
  // Plain WAV (read by every tool, Python's wave module included) unless the data outgrows it.
  const bool big = expectedFrames * channels * BytesPerSample(format) > kRiffLimit;
  SF_INFO info{};
  info.samplerate = static_cast<int>(sampleRate);
  info.channels = channels;
  info.format = (big ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | Subtype(format);
  if (channels <= 0 || !sf_format_check(&info)) {
    error = path + ": cannot write " + std::to_string(channels) + " channels at " + std::to_string(info.samplerate) +
            " Hz in this format";
    return false;
  }
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) {
    error = path + ": cannot write (" + sf_strerror(nullptr) + ")";
    return false;
  }
  mFile = std::make_unique<File>();
  mFile->sf = sf;
  // Samples beyond full scale clip in PCM instead of wrapping around.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  mPath = path;
  mChannels = channels;
  mPcm = format == SampleFormat::kPcm24;
  return true;
}

bool AudioWriter::Write(const std::vector<const double*>& channels, int64_t n, std::string& error) {
  if (!mFile || !mFile->sf) {
    error = mPath + ": not open";
    return false;
  }
  mInterleaved.resize(static_cast<size_t>(n) * mChannels);
  for (int c = 0; c < mChannels; ++c)
    for (int64_t i = 0; i < n; ++i) {
      const double v = channels[c][i];
      if (mPcm && (v > 1.0 || v < -1.0)) ++mClipped;
      mInterleaved[i * mChannels + c] = v;
    }
  if (sf_writef_double(mFile->sf, mInterleaved.data(), n) != n) {
    error = mPath + ": write failed (" + sf_strerror(mFile->sf) + ")";
    return false;
  }
  return true;
}

bool AudioWriter::Close(std::string& error) {
  if (!mFile || !mFile->sf) return true;
  const int rc = sf_close(mFile->sf);
  mFile->sf = nullptr;
  if (rc != 0) {
    error = mPath + ": cannot finish the file (" + sf_error_number(rc) + ")";
    return false;
  }
  return true;
}

bool ReadAudioFile(const std::string& path, Audio& audio, std::string& error) {
  AudioReader r;
  if (!r.Open(path, error)) return false;
  audio.sampleRate = r.SampleRate();
  r.Read(audio.channels, r.Frames());
  return true;
}

bool WriteAudioFile(const std::string& path, const Audio& audio, SampleFormat format, std::string& error) {
  AudioWriter w;
  const int64_t frames = static_cast<int64_t>(audio.Frames());
  if (!w.Open(path, audio.sampleRate, static_cast<int>(audio.channels.size()), format, frames, error)) return false;
  std::vector<const double*> ptrs;
  for (const auto& c : audio.channels) ptrs.push_back(c.data());
  return w.Write(ptrs, frames, error) && w.Close(error);
}

}  // namespace host
