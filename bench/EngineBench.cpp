// Speed of the mixing engine through a real instance: blocks of 512 samples at
// 48 kHz, 32 speech-like channels, or a conversation (4 of the 32 speak, the others
// carry room noise under the gate). Each case reports x_realtime, seconds of audio
// processed per second of CPU; a pair measured in one run reports both and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "core/Varnolt.h"
#include "engine/ChannelRuns.h"
#include "ResidentMemory.h"

namespace {

using varnolt::Varnolt;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChannels = 32;
constexpr int kSignalBlocks = 8;  // 85 ms of distinct input, then it repeats (host buffers are warm in cache)

// A voiced, syllable-paced signal: harmonics of a per-channel pitch under a 3-6 Hz
// envelope, plus a little noise; well above the default gate.
std::vector<double> SpeechLike(int channel, int side, int frames) {
  std::vector<double> s(frames);
  const double f0 = 95.0 + 7.0 * channel + 2.0 * side;
  const double syllable = 3.0 + 0.1 * channel;
  uint32_t seed = 12345u + 977u * channel + 31u * side;
  for (int i = 0; i < frames; ++i) {
    const double t = i / kRate;
    double v = 0.0;
    for (int h = 1; h <= 8; ++h) v += std::sin(2.0 * M_PI * f0 * h * t + 0.3 * h * channel) / h;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
    const double env = 0.55 + 0.45 * std::sin(2.0 * M_PI * syllable * t + channel);
    s[i] = 0.1 * env * v + noise;
  }
  return s;
}

// Room noise about 60 dB under full scale: below a gate at -48 dBFS.
std::vector<double> RoomNoise(int channel, int side, int frames) {
  std::vector<double> s(frames);
  uint32_t seed = 777u + 131u * channel + 7u * side;
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.002;
  }
  return s;
}

constexpr int kSpeakers = 4;     // speaking in the conversation
constexpr double kGateDb = -48.0;  // the conversation's noise gate

// 64 host inputs of kSignalBlocks blocks each, built once for every case: every channel
// speaking, or a conversation.
const std::vector<std::vector<double>>& Signals(bool conversation = false) {
  static const auto make = [](bool talk) {
    std::vector<std::vector<double>> s;
    for (int c = 0; c < 2 * kChannels; ++c)
      s.push_back(!talk || c / 2 < kSpeakers ? SpeechLike(c / 2, c % 2, kBlock * kSignalBlocks)
                                             : RoomNoise(c / 2, c % 2, kBlock * kSignalBlocks));
    return s;
  };
  static const std::vector<std::vector<double>> all = make(false), talk = make(true);
  return conversation ? talk : all;
}

struct Rig {
  std::unique_ptr<Varnolt> plug;
  const std::vector<std::vector<double>>& in;
  std::vector<std::vector<double>> out;
  std::vector<double*> inPtr, outPtr;
  int block = 0;

  explicit Rig(int pluginMode, bool conversation = false) : in(Signals(conversation)) {
    plug.reset(varnolt::MakePlug(iplug::InstanceInfo{}));
    plug->SetSampleRate(kRate);
    plug->SetBlockSize(kBlock);
    plug->SetChannelConnections(2 * kChannels, 2 * kChannels);
    Set(varnolt::kPluginMode, pluginMode);
    Set(varnolt::kChannelCount, kChannels - 1);
    Set(varnolt::kPreFilterActive, 1);
    plug->OnReset();
    out.assign(2 * kChannels, std::vector<double>(kBlock));
    inPtr.resize(2 * kChannels);
    outPtr.resize(2 * kChannels);
    for (int c = 0; c < 2 * kChannels; ++c) outPtr[c] = out[c].data();
  }
  void Set(int idx, double v) {
    plug->GetParam(idx)->Set(v);
    plug->OnParamChange(idx, iplug::kHost, 0);
  }
  void Process() {
    for (int c = 0; c < 2 * kChannels; ++c) inPtr[c] = const_cast<double*>(in[c].data()) + block * kBlock;
    plug->ProcessBlock(inPtr.data(), outPtr.data(), kBlock);
    block = (block + 1) % kSignalBlocks;
  }
};

void Run(benchmark::State& state, Rig& rig) {
  for (int i = 0; i < kSignalBlocks; ++i) rig.Process();  // settle the envelopes
  for (auto _ : state) {
    rig.Process();
    benchmark::DoNotOptimize(rig.out[0][kBlock - 1]);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void IntMixer(benchmark::State& state, int mixMode, double strength) {
  Rig rig(varnolt::kPluginModeIntMixer);
  rig.Set(varnolt::kMixMode, mixMode);
  rig.Set(varnolt::kBalanceStrength, strength);
  Run(state, rig);
}

// A realistic session: 4 of 32 channels speak, the gate holds the others' room noise out.
void Conversation(benchmark::State& state, int mixMode, double strength) {
  Rig rig(varnolt::kPluginModeIntMixer, true);
  rig.Set(varnolt::kNoiseGate_db, kGateDb);
  rig.Set(varnolt::kMixMode, mixMode);
  rig.Set(varnolt::kBalanceStrength, strength);
  Run(state, rig);
}

void PreDelayShort(benchmark::State& state) {
  Rig rig(varnolt::kPluginModeIntMixer);
  rig.Set(varnolt::kMixMode, varnolt::kMixModeAutoBal);
  rig.Set(varnolt::kPreDelay_mode, varnolt::kPreDelayShort);
  Run(state, rig);
}

void SendMode(benchmark::State& state) {
  Rig rig(varnolt::kPluginModeSendCh1);
  rig.plug->SetChannelConnections(2, 2);
  Run(state, rig);
}

// A session through the exchange table: 32 senders hand their blocks to an "Ext. Mixer"
// of 32 channels; one cycle is every sender's block, then the mixer's. The senders play at
// unity unless the mixer hands its gains back to them.
struct SenderSession {
  std::vector<std::unique_ptr<Rig>> senders;
  Rig mixer{varnolt::kPluginModeExtMixer};

  explicit SenderSession(bool handBackGains = false) {
    for (int k = 0; k < kChannels; ++k) {
      senders.push_back(std::make_unique<Rig>(varnolt::kPluginModeSendCh1 + k));
      senders.back()->plug->SetChannelConnections(2, 2);
    }
    mixer.Set(varnolt::kMixMode, varnolt::kMixModeAutoBal);
    mixer.Set(varnolt::kPropagateSenderGain, handBackGains ? 1 : 0);
    for (int i = 0; i < kSignalBlocks; ++i) Cycle();  // settle the envelopes
  }
  void Cycle() {
    for (int k = 0; k < kChannels; ++k) {
      Rig& s = *senders[k];
      for (int side = 0; side < 2; ++side)
        s.inPtr[side] = const_cast<double*>(s.in[2 * k + side].data()) + s.block * kBlock;
      s.plug->ProcessBlock(s.inPtr.data(), s.outPtr.data(), kBlock);
      s.block = (s.block + 1) % kSignalBlocks;
    }
    mixer.Process();
  }
};

void ExtMixerAndSenders(benchmark::State& state) {
  SenderSession session;
  for (auto _ : state) {
    session.Cycle();
    benchmark::DoNotOptimize(session.mixer.out[0][kBlock - 1]);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The sender session against one Int. Mixer doing the same 32 channels, their blocks taking
// turns in one run so both meet the same machine: speed_ratio is the session's speed over
// the mixer's (the CPU time of the mixer's blocks over the session's).
void SendersAgainstIntMixer(benchmark::State& state, bool handBackGains) {
  SenderSession session(handBackGains);
  Rig mixer(varnolt::kPluginModeIntMixer);
  mixer.Set(varnolt::kMixMode, varnolt::kMixModeAutoBal);
  for (int i = 0; i < kSignalBlocks; ++i) mixer.Process();
  double sessionSeconds = 0.0, mixerSeconds = 0.0;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    session.Cycle();
    const double t1 = ThreadCpuSeconds();
    mixer.Process();
    mixerSeconds += ThreadCpuSeconds() - t1;
    sessionSeconds += t1 - t0;
    benchmark::DoNotOptimize(session.mixer.out[0][kBlock - 1]);
    benchmark::DoNotOptimize(mixer.out[0][kBlock - 1]);
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["session_x_realtime"] = audioSeconds / sessionSeconds;
  state.counters["int_mixer_x_realtime"] = audioSeconds / mixerSeconds;
  state.counters["speed_ratio"] = mixerSeconds / sessionSeconds;
}

using varnolt::bench::ResidentKb;

// Resident memory one instance adds at 48 kHz, after a second of 32 channels with
// the longest pre-delay (its 64 delay lines of 3 s are 74 MB of address space).
void InstanceMemory(benchmark::State& state) {
  for (auto _ : state) {
    Signals();
    const long before = ResidentKb();
    Rig rig(varnolt::kPluginModeIntMixer);
    rig.Set(varnolt::kPreDelay_mode, varnolt::kPreDelayLong);
    for (int i = 0; i < 94; ++i) rig.Process();
    state.counters["instance_rss_mb"] = (ResidentKb() - before) / 1024.0;
    state.counters["process_rss_mb"] = ResidentKb() / 1024.0;
  }
}

}  // namespace

BENCHMARK(InstanceMemory)->Iterations(1);  // first, before other cases recycle heap memory
BENCHMARK_CAPTURE(IntMixer, Off, varnolt::kMixModeOff, 0.0);
BENCHMARK_CAPTURE(IntMixer, Auto, varnolt::kMixModeAuto, 0.0);
BENCHMARK_CAPTURE(IntMixer, AutoBal, varnolt::kMixModeAutoBal, 0.0);
BENCHMARK_CAPTURE(IntMixer, AutoBal_Strength05, varnolt::kMixModeAutoBal, 0.5);
BENCHMARK_CAPTURE(IntMixer, Prio, varnolt::kMixModePrio, 0.0);
BENCHMARK(PreDelayShort);
BENCHMARK_CAPTURE(Conversation, AutoBal, varnolt::kMixModeAutoBal, 0.0);
BENCHMARK_CAPTURE(Conversation, AutoBal_Strength05, varnolt::kMixModeAutoBal, 0.5);
BENCHMARK_CAPTURE(Conversation, Prio, varnolt::kMixModePrio, 0.0);
BENCHMARK(SendMode);
BENCHMARK(ExtMixerAndSenders);
BENCHMARK_CAPTURE(SendersAgainstIntMixer, UnityGain, false);
BENCHMARK_CAPTURE(SendersAgainstIntMixer, GainsHandedBack, true);

// ENGINE_BENCH_ISA=base|avx2|avx512 runs the channel runs built for that instruction set
// instead of the one the library picks (to compare them on one machine).
int main(int argc, char** argv) {
  if (const char* isa = std::getenv("ENGINE_BENCH_ISA")) {
    const varnolt::RunsIsa want = std::strcmp(isa, "base") == 0   ? varnolt::RunsIsa::kBase
                                  : std::strcmp(isa, "avx2") == 0 ? varnolt::RunsIsa::kAvx2
                                                                  : varnolt::RunsIsa::kAvx512;
    if (!varnolt::UseChannelRuns(want)) {
      std::fprintf(stderr, "this CPU lacks %s\n", isa);
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
