#pragma once
// Audio files through libsndfile: every format it reads (WAV, RF64, FLAC, AIFF, ...) in, standard
// WAV out (24-bit PCM, 32- or 64-bit float; RF64 once a file passes 4 GB). Readers and writers
// stream block by block, so hour-long multichannel recordings never sit in memory whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct Audio {
  double sampleRate = 48000.0;
  std::vector<std::vector<double>> channels;  // channels[c][frame]
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The highest sample rate the tool reads or writes.
constexpr double kMaxRate = 768000.0;

// What a written file holds per sample. 64-bit float keeps the tool's samples bit for bit.
enum class SampleFormat { kPcm24, kFloat32, kFloat64 };

// "24" -> 24-bit PCM, "32" -> 32-bit float, "64" -> 64-bit float; false for anything else.
bool ParseSampleFormat(const std::string& bits, SampleFormat& format);

class AudioReader {
 public:
  AudioReader();
  ~AudioReader();
  // False with error set (naming the file and libsndfile's reason) when it cannot be read.
  bool Open(const std::string& path, std::string& error);
  double SampleRate() const { return mRate; }
  int Channels() const { return mChannels; }
  int64_t Frames() const { return mFrames; }
  // Reads up to n frames into channels[c][0..n); past the end the rest is silence. Returns frames read.
  int64_t Read(std::vector<std::vector<double>>& channels, int64_t n);
  // Reads exactly n frames (the caller stays within Frames()); false, with error naming the file and
  // where its data ended, when the file holds fewer frames than its header declares.
  bool ReadAll(std::vector<std::vector<double>>& channels, int64_t n, std::string& error);

 private:
  struct File;
  std::unique_ptr<File> mFile;
  std::vector<double> mInterleaved;
  double mRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  int64_t mPos = 0;
  std::string mPath;
};

class AudioWriter {
 public:
  AudioWriter();
  ~AudioWriter();
  // expectedFrames decides between WAV and RF64 (past 4 GB of samples). shownAs: how messages name
  // the file (the target of a temporary path); empty: path.
  bool Open(const std::string& path, double sampleRate, int channels, SampleFormat format, int64_t expectedFrames,
            std::string& error, const std::string& shownAs = "");
  // channels[c][0 .. n): one block of every channel.
  bool Write(const std::vector<const double*>& channels, int64_t n, std::string& error);
  bool Close(std::string& error);
  // Samples beyond full scale so far (24-bit PCM clips them).
  int64_t Clipped() const { return mClipped; }

 private:
  struct File;
  std::unique_ptr<File> mFile;
  std::vector<double> mInterleaved;
  std::string mPath;
  int mChannels = 0;
  bool mPcm = false;
  int64_t mClipped = 0;
};

// What the tool writes is WAV (RF64 past 4 GB): "" for a name that fits, else why another
// format's name (mix.mp3, mix.flac) would mislead.
std::string WavNameProblem(const std::string& path);

// Whole files, for tests and small tools.
bool ReadAudioFile(const std::string& path, Audio& audio, std::string& error);
bool WriteAudioFile(const std::string& path, const Audio& audio, SampleFormat format, std::string& error);

}  // namespace host
