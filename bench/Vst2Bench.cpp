// What a VST2 host pays for big blocks: an "Int. Mixer" with 64 inputs through the VST2
// wrapper (32- and 64-bit host buffers), the same audio in host blocks of 512 frames and of
// 8192 or 16384 frames, measured
// in turns in one run. `big_over_512` is the CPU time per frame of the big blocks over that
// of 512-frame blocks.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/ParamIds.h"
#include "core/Varnolt.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"

namespace {

using namespace varnolt;

constexpr int kChannels = 64;
constexpr double kRate = 48000.0;
constexpr int kFrames = 1 << 16;  // per measured turn: 4 blocks of 16384, 128 of 512

VstIntPtr QuietHost(AEffect*, int opcode, int, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <typename Sample>
struct Vst2Mixer {
  explicit Vst2Mixer(int blockSize) {
    iplug::InstanceInfo info;
    info.hostCallback = reinterpret_cast<void*>(&QuietHost);
    auto* wrapper = new iplug::IPlugVST2(std::unique_ptr<iplug::IPlugFormatBase>(MakePlug(info)), info);
    effect = wrapper->GetAEffect();
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, kRate);
    Dispatch(effSetBlockSize, 0, blockSize);
    Dispatch(effMainsChanged, 0, 1);
    auto* plug = static_cast<Varnolt*>(&wrapper->Plug());
    for (auto [param, value] : {std::pair{kChannelCount, 31.0}, {kMixMode, 2.0}}) {
      plug->GetParam(param)->Set(value);
      plug->OnParamChange(param, iplug::kHost, 0);
    }
    in.assign(kChannels, std::vector<Sample>(kFrames));
    out.assign(kChannels, std::vector<Sample>(kFrames));
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < kFrames; ++i)
        in[c][i] = Sample(0.2 * std::sin(2.0 * M_PI * (120.0 + 13.0 * c) * i / kRate) * (((i >> 12) + c) % 3 ? 1.0 : 0.1));
  }
  ~Vst2Mixer() { Dispatch(effClose); }
  void Dispatch(int opcode, int index = 0, VstIntPtr value = 0, float opt = 0.f) {
    effect->dispatcher(effect, opcode, index, value, nullptr, opt);
  }
  // The whole input in host blocks of blockSize frames; CPU seconds of this thread.
  double Run(int blockSize) {
    std::vector<Sample*> ins(kChannels), outs(kChannels);
    const double start = ThreadSeconds();
    for (int pos = 0; pos < kFrames; pos += blockSize) {
      for (int c = 0; c < kChannels; ++c) {
        ins[c] = in[c].data() + pos;
        outs[c] = out[c].data() + pos;
      }
      if constexpr (sizeof(Sample) == 8)
        effect->processDoubleReplacing(effect, ins.data(), outs.data(), blockSize);
      else
        effect->processReplacing(effect, ins.data(), outs.data(), blockSize);
    }
    return ThreadSeconds() - start;
  }
  AEffect* effect = nullptr;
  std::vector<std::vector<Sample>> in, out;
};

template <typename Sample>
void BM_Vst2BigBlocksAgainst512(benchmark::State& state) {
  const int big = int(state.range(0));
  Vst2Mixer<Sample> small(512), large(big);
  small.Run(512);
  large.Run(big);
  double smallSeconds = 0, bigSeconds = 0;
  for (auto _ : state) {
    smallSeconds += small.Run(512);
    bigSeconds += large.Run(big);
  }
  state.counters["big_over_512"] = bigSeconds / smallSeconds;
  state.counters["x_realtime_512"] = double(kFrames) * double(state.iterations()) / kRate / smallSeconds;
}
BENCHMARK_TEMPLATE(BM_Vst2BigBlocksAgainst512, float)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(BM_Vst2BigBlocksAgainst512, double)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
