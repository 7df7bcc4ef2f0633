/*
 * Reads audio through libsndfile from a file descriptor and writes WAV or RF64 through
 * libsndfile's virtual I/O, with WavStream standing between libsndfile and the stdio file.
 * AudioReader::Open checks rate, channel count and length, then Read or ReadAll pull frames block
 * by block and split them into per-channel vectors. AudioWriter::Open picks WAV or RF64 from the
 * expected size, Write interleaves each block and counts out-of-range PCM samples, and Close must
 * come last so libsndfile finishes its header before the stream flushes, syncs and closes the
 * file. ReadAudioFile and WriteAudioFile wrap both for whole files.
 */
#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "tools/host/InputFile.h"

namespace host {

namespace {

// Past this many bytes of samples a RIFF size field overflows: such files are written as RF64.
constexpr int64_t kRiffLimit = 0xFFFFFFFFll - (1 << 20);

// The switch covers every enumerator; the fallback after it only keeps the compiler from reaching
// the end without a value.
int Subtype(SampleFormat f) {
  switch (f) {
    case SampleFormat::kPcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::kFloat32: return SF_FORMAT_FLOAT;
    case SampleFormat::kFloat64: return SF_FORMAT_DOUBLE;
  }
  return SF_FORMAT_FLOAT;
}

int BytesPerSample(SampleFormat f) { return f == SampleFormat::kPcm24 ? 3 : f == SampleFormat::kFloat32 ? 4 : 8; }

// Every written file goes through this stream, so each failed write and the close report the
// system's reason. libsndfile writes a float WAV's format chunk without its extension-size field
// (16 bytes where non-PCM formats carry 18), and sox warns about every such file: with growFormat
// the RIFF header and the format chunk (logical bytes 0..35) are kept here and written with the
// field added and the two sizes before it grown by 2; every later byte lands 2 bytes further on.
class WavStream {
 public:
  // With growFormat the first 36 logical bytes stay in mHeaderBytes and every later byte sits 2
  // bytes further into the file; without it both are 0 and bytes pass straight through.
  WavStream(FILE* f, bool growFormat) : mFile(f), mShift(growFormat ? 2 : 0), mHeader(growFormat ? 36 : 0) {}
  ~WavStream() {
    if (mFile) std::fclose(mFile);
  }
  // The first failure's errno, or 0.
  int Error() const { return mError; }
  // Flushes, syncs and closes, keeping only the first errno; EINVAL from fsync is ignored because
  // some files cannot be synced. After this the destructor has nothing to close.
  bool CloseFile() {
    if (!mFile) return false;
    if (!mError && std::fflush(mFile) != 0) mError = errno ? errno : EIO;
    if (!mError && ::fsync(fileno(mFile)) != 0 && errno != EINVAL) mError = errno;
    if (std::fclose(mFile) != 0 && !mError) mError = errno ? errno : EIO;
    mFile = nullptr;
    return mError == 0;
  }

  // libsndfile sees logical positions only: get_filelen, tell and seek use mPos and mLength, which
  // run 2 bytes behind the file on disk when the format chunk is grown.
  static SF_VIRTUAL_IO Io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return Self(u).mLength; };
    io.seek = [](sf_count_t offset, int whence, void* u) {
      WavStream& s = Self(u);
      // SEEK_END is taken from mLength, the furthest logical byte written or declared so far.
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
  static WavStream& Self(void* u) { return *static_cast<WavStream*>(u); }

  // Keeps the first failure only; EIO stands in when the failing call left errno at 0.
  void Failed() {
    if (!mError) mError = errno ? errno : EIO;
  }

  // Header bytes go into mHeaderBytes and the whole 38-byte header is rewritten at offset 0 each
  // time; the rest goes to logical position plus mShift. Example: 40 bytes at position 0 put 36 in
  // the header and 4 at file offset 38. A header write failure returns 0, a short tail write
  // returns what landed.
  sf_count_t Write(const uint8_t* p, sf_count_t count) {
    sf_count_t done = 0;
    if (mPos < mHeader) {
      const sf_count_t n = std::min(count, mHeader - mPos);
      std::memcpy(mHeaderBytes + mPos, p, static_cast<size_t>(n));
      done = n;
      if (!WriteHeader()) {
        Failed();
        return 0;
      }
    }
    if (done < count) {
      if (fseeko(mFile, static_cast<off_t>(mPos + done + mShift), SEEK_SET) != 0) {
        Failed();
        return done;
      }
      const size_t want = static_cast<size_t>(count - done);
      const size_t wrote = std::fwrite(p + done, 1, want, mFile);
      if (wrote != want) Failed();
      done += static_cast<sf_count_t>(wrote);
    }
    mPos += done;
    // mLength only grows, so a seek back to rewrite the header leaves the length libsndfile sees
    // untouched.
    mLength = std::max(mLength, mPos);
    return done;
  }

  // Serves header bytes from memory so libsndfile rereads the 16-byte body it wrote, not the grown
  // one; a failed seek returns only the header part.
  sf_count_t Read(uint8_t* p, sf_count_t count) {
    sf_count_t done = 0;
    if (mPos < mHeader) {
      done = std::min(count, mHeader - mPos);
      std::memcpy(p, mHeaderBytes + mPos, static_cast<size_t>(done));
    }
    if (done < count && fseeko(mFile, static_cast<off_t>(mPos + done + mShift), SEEK_SET) == 0)
      done += static_cast<sf_count_t>(std::fread(p + done, 1, static_cast<size_t>(count - done), mFile));
    mPos += done;
    return done;
  }

  // grow reads a little-endian 32-bit size, adds 2 and stores it back: a format chunk size of 16
  // becomes 18.
  bool WriteHeader() {
    uint8_t out[36 + 2];
    std::memcpy(out, mHeaderBytes, 36);
    auto grow = [&out](int at) {
      uint32_t v = out[at] | out[at + 1] << 8 | out[at + 2] << 16 | static_cast<uint32_t>(out[at + 3]) << 24;
      v += 2;
      for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    grow(4);   // RIFF size
    grow(16);  // format chunk size: 18
    out[36] = out[37] = 0;  // extension size: none
    return fseeko(mFile, 0, SEEK_SET) == 0 && std::fwrite(out, 1, sizeof out, mFile) == sizeof out;
  }

  FILE* mFile;
  const sf_count_t mShift;   // where logical bytes past the header land
  const sf_count_t mHeader;  // logical bytes kept here ("RIFF" size "WAVE" "fmt " 16 + the 16-byte body)
  uint8_t mHeaderBytes[36] = {};
  sf_count_t mPos = 0, mLength = 0;
  int mError = 0;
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
  std::unique_ptr<WavStream> stream;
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

// sf_open_fd gets SF_TRUE, so libsndfile closes the descriptor with the SNDFILE.
bool AudioReader::Open(const std::string& path, std::string& error) {
  SF_INFO info{};
  std::string reason;
  const int fd = OpenInputFile(path, reason);
  if (fd < 0) {
    error = path + ": cannot read audio (" + reason + ")";
    return false;
  }
  SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!sf) {
    error = path + ": cannot read audio (" + sf_strerror(nullptr) + ")";
    return false;
  }
  // The handle is stored before the checks below so a rejected file is still closed when the
  // reader goes.
  mFile = std::make_unique<File>();
  mFile->sf = sf;
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = path + ": no channels or no sample rate";
    return false;
  }
  if (info.samplerate > kMaxRate || info.channels > 1024 || info.frames < 0) {
    error = path + ": " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
            " Hz: not a recording this tool reads";
    return false;
  }
  mRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  mPath = path;
  mPos = 0;
  return true;
}

// The error gives mPos, where data stopped, and that point in seconds: frame 24000 at 48000 Hz
// reads 0.500 s.
bool AudioReader::ReadAll(std::vector<std::vector<double>>& channels, int64_t n, std::string& error) {
  const int64_t got = Read(channels, n);
  if (got == n) return true;
  const int64_t end = mPos;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f s", static_cast<double>(end) / mRate);
  error = mPath + ": the audio ends early, at frame " + std::to_string(end) + " (" + seconds + ") of the " +
          std::to_string(mFrames) + " its header declares; the file is cut short or damaged";
  return false;
}

// A negative libsndfile result counts as 0 frames. Example: n = 512 with 300 read leaves frames
// 300 to 511 of every channel at 0.0 and returns 300; mPos advances only by 300.
int64_t AudioReader::Read(std::vector<std::vector<double>>& channels, int64_t n) {
  mInterleaved.resize(static_cast<size_t>(n) * mChannels);
  // With no open file every channel comes back as n zeros.
  const int64_t got = mFile && mFile->sf ? std::max<sf_count_t>(0, sf_readf_double(mFile->sf, mInterleaved.data(), n)) : 0;
  mPos += got;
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

// A fractional rate is cut to an int (44100.5 becomes 44100); a rate below 1 or above kMaxRate
// becomes 0, which the check below rejects.
bool AudioWriter::Open(const std::string& path, double sampleRate, int channels, SampleFormat format,
                       int64_t expectedFrames, std::string& error, const std::string& shownAs) {
  mPath = shownAs.empty() ? path : shownAs;
  // Plain WAV (read by every tool, Python's wave module included) unless the data outgrows it.
  const bool big = expectedFrames > kRiffLimit / std::max(1, channels * BytesPerSample(format));
  SF_INFO info{};
  info.samplerate = sampleRate >= 1 && sampleRate <= kMaxRate ? static_cast<int>(sampleRate) : 0;
  info.channels = channels;
  info.format = (big ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | Subtype(format);
  if (channels <= 0 || info.samplerate <= 0 || !sf_format_check(&info)) {
    error = mPath + ": cannot write " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
            " Hz in this format";
    return false;
  }
  // Made before fopen so a failure leaves a File with no SNDFILE, which Write reports as not open.
  mFile = std::make_unique<File>();
  FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) {
    error = mPath + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  // Only plain WAV with a float subtype gets the grown format chunk; RF64 and 24-bit PCM are
  // written as libsndfile lays them out.
  mFile->stream = std::make_unique<WavStream>(f, !big && format != SampleFormat::kPcm24);
  mFile->io = WavStream::Io();
  mFile->sf = sf_open_virtual(&mFile->io, SFM_WRITE, &info, mFile->stream.get());
  SNDFILE* sf = mFile->sf;
  if (!sf) {
    // The stream's errno names a disk failure more precisely than libsndfile's generic message, so
    // it comes first.
    error = mPath + ": cannot write (" + (mFile->stream->Error() ? std::strerror(mFile->stream->Error()) : sf_strerror(nullptr)) + ")";
    return false;
  }
  // Samples beyond full scale clip in PCM instead of wrapping around.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  mChannels = channels;
  mPcm = format == SampleFormat::kPcm24;
  return true;
}

// Each channels[c] must hold n samples. Frame i of channel c lands at i * mChannels + c.
bool AudioWriter::Write(const std::vector<const double*>& channels, int64_t n, std::string& error) {
  if (!mFile || !mFile->sf) {
    error = mPath + ": not open";
    return false;
  }
  mInterleaved.resize(static_cast<size_t>(n) * mChannels);
  for (int c = 0; c < mChannels; ++c)
    for (int64_t i = 0; i < n; ++i) {
      const double v = channels[c][i];
      // Exactly 1.0 and -1.0 are not counted; float formats never count.
      if (mPcm && (v > 1.0 || v < -1.0)) ++mClipped;
      mInterleaved[i * mChannels + c] = v;
    }
  if (sf_writef_double(mFile->sf, mInterleaved.data(), n) != n) {
    error = mPath + ": write failed (" + (mFile->stream->Error() ? std::strerror(mFile->stream->Error()) : sf_strerror(mFile->sf)) + ")";
    return false;
  }
  return true;
}

// Returns true when nothing is open. sf_close comes first because libsndfile still writes its
// final sizes through the stream; only then does CloseFile flush, sync and close the stdio file.
bool AudioWriter::Close(std::string& error) {
  if (!mFile || !mFile->sf) return true;
  const int rc = sf_close(mFile->sf);
  mFile->sf = nullptr;
  const bool closed = mFile->stream->CloseFile();
  if (rc != 0 || !closed) {
    error = mPath + ": cannot finish the file (" +
            (mFile->stream->Error() ? std::strerror(mFile->stream->Error()) : sf_error_number(rc)) + ")";
    return false;
  }
  return true;
}

// A dot counts only after the last slash, so dir.v2/mix has no extension and passes. The extension
// is compared in lower case: out/Mix.MP3 is refused and the message suggests mix.mp3.
std::string WavNameProblem(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : {"mp3", "flac", "ogg", "oga", "opus", "m4a", "aac", "aif", "aiff", "wma", "mp4", "caf"})
    if (ext == other)
      return path + ": the tool writes WAV; name the file .wav (convert it afterwards, e.g. sox mix.wav mix." + ext +
             ")";
  return "";
}

bool ReadAudioFile(const std::string& path, Audio& audio, std::string& error) {
  AudioReader r;
  if (!r.Open(path, error)) return false;
  audio.sampleRate = r.SampleRate();
  // Read in blocks: a header may declare far more frames than the file holds.
  constexpr int64_t kBlock = 1 << 16;
  std::vector<std::vector<double>> block;
  audio.channels.assign(r.Channels(), {});
  for (int64_t pos = 0; pos < r.Frames(); pos += kBlock) {
    const int64_t n = std::min(kBlock, r.Frames() - pos);
    // A short file stops the loop with the frames read so far left in audio.
    if (!r.ReadAll(block, n, error)) return false;
    for (int c = 0; c < r.Channels(); ++c) audio.channels[c].insert(audio.channels[c].end(), block[c].begin(), block[c].begin() + n);
  }
  return true;
}

// The frame count is the first channel's length; every channel must hold at least that many
// samples.
bool WriteAudioFile(const std::string& path, const Audio& audio, SampleFormat format, std::string& error) {
  AudioWriter w;
  const int64_t frames = static_cast<int64_t>(audio.Frames());
  if (!w.Open(path, audio.sampleRate, static_cast<int>(audio.channels.size()), format, frames, error)) return false;
  std::vector<const double*> ptrs;
  for (const auto& c : audio.channels) ptrs.push_back(c.data());
  // Close runs only after a successful Write; otherwise the writer's destructor closes the file.
  return w.Write(ptrs, frames, error) && w.Close(error);
}

}  // namespace host
