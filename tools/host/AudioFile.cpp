#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// libsndfile writes a float WAV's format chunk without its extension-size field (16 bytes where
// non-PCM formats carry 18), and sox warns about every such file. Its byte stream for such a file
// passes through this mapping: the RIFF header and the format chunk (logical bytes 0..35) are kept
// here and written with the field added and the two sizes before it grown by 2; every later byte
// lands 2 bytes further on.
class FloatWavStream {
 public:
  explicit FloatWavStream(FILE* f) : mFile(f) {}
  ~FloatWavStream() {
    if (mFile) std::fclose(mFile);
  }
  bool CloseFile() {
    const bool ok = mFile && std::fclose(mFile) == 0;
    mFile = nullptr;
    return ok;
  }

  static SF_VIRTUAL_IO Io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return Self(u).mLength; };
    io.seek = [](sf_count_t offset, int whence, void* u) {
      FloatWavStream& s = Self(u);
      s.mPos = whence == SEEK_SET ? offset : whence == SEEK_CUR ? s.mPos + offset : s.mLength + offset;
      return s.mPos;
    };
    io.read = [](void* ptr, sf_count_t count, void* u) { return Self(u).Read(static_cast<uint8_t*>(ptr), count); };
    io.write = [](const void* ptr, sf_count_t count, void* u) {
      return Self(u).Write(static_cast<const uint8_t*>(ptr), count);
    };
    io.tell = [](void* u) { return Self(u).mPos; };
    return io;
  }

 private:
  static constexpr sf_count_t kHeader = 36;  // "RIFF" size "WAVE" "fmt " 16 + the 16-byte body

  static FloatWavStream& Self(void* u) { return *static_cast<FloatWavStream*>(u); }

  sf_count_t Write(const uint8_t* p, sf_count_t count) {
    sf_count_t done = 0;
    if (mPos < kHeader) {
      const sf_count_t n = std::min(count, kHeader - mPos);
      std::memcpy(mHeader + mPos, p, static_cast<size_t>(n));
      done = n;
      if (!WriteHeader()) return 0;
    }
    if (done < count) {
      if (std::fseek(mFile, static_cast<long>(mPos + done + 2), SEEK_SET) != 0) return done;
      done += static_cast<sf_count_t>(std::fwrite(p + done, 1, static_cast<size_t>(count - done), mFile));
    }
    mPos += done;
    mLength = std::max(mLength, mPos);
    return done;
  }

  sf_count_t Read(uint8_t* p, sf_count_t count) {
    sf_count_t done = 0;
    if (mPos < kHeader) {
      done = std::min(count, kHeader - mPos);
      std::memcpy(p, mHeader + mPos, static_cast<size_t>(done));
    }
    if (done < count && std::fseek(mFile, static_cast<long>(mPos + done + 2), SEEK_SET) == 0)
      done += static_cast<sf_count_t>(std::fread(p + done, 1, static_cast<size_t>(count - done), mFile));
    mPos += done;
    return done;
  }

  bool WriteHeader() {
    uint8_t out[kHeader + 2];
    std::memcpy(out, mHeader, kHeader);
    auto grow = [&out](int at) {
      uint32_t v = out[at] | out[at + 1] << 8 | out[at + 2] << 16 | static_cast<uint32_t>(out[at + 3]) << 24;
      v += 2;
      for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    grow(4);   // RIFF size
    grow(16);  // format chunk size: 18
    out[kHeader] = out[kHeader + 1] = 0;  // extension size: none
    return std::fseek(mFile, 0, SEEK_SET) == 0 && std::fwrite(out, 1, sizeof out, mFile) == sizeof out;
  }

  FILE* mFile;
  uint8_t mHeader[kHeader] = {};
  sf_count_t mPos = 0, mLength = 0;
};

}  // namespace

struct AudioReader::File {
  SNDFILE* sf = nullptr;
  ~File() {
    if (sf) sf_close(sf);
  }
};

struct AudioWriter::File {
  SNDFILE* sf = nullptr;
  std::unique_ptr<FloatWavStream> stream;  // float WAV only
  SF_VIRTUAL_IO io{};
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
  mFile = std::make_unique<File>();
  if (!big && format != SampleFormat::kPcm24) {
    FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) {
      error = path + ": cannot write (" + std::strerror(errno) + ")";
      return false;
    }
    mFile->stream = std::make_unique<FloatWavStream>(f);
    mFile->io = FloatWavStream::Io();
    mFile->sf = sf_open_virtual(&mFile->io, SFM_WRITE, &info, mFile->stream.get());
  } else {
    mFile->sf = sf_open(path.c_str(), SFM_WRITE, &info);
  }
  SNDFILE* sf = mFile->sf;
  if (!sf) {
    error = path + ": cannot write (" + sf_strerror(nullptr) + ")";
    return false;
  }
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
  int rc = sf_close(mFile->sf);
  mFile->sf = nullptr;
  if (mFile->stream && !mFile->stream->CloseFile() && rc == 0) rc = SF_ERR_SYSTEM;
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
