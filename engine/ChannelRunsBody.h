// The bodies of the channel runs (engine/ChannelRuns.h), compiled once per instruction set
// by engine/isa/, each into its own namespace VARNOLT_RUNS_ISA with lane vectors as wide as
// its registers (VARNOLT_RUNS_VECTOR). The lane helpers are inlined into them whole, so
// every piece is built for the set its file targets. Only always-inline helpers may be
// called here: an out-of-line inline function built for one set could be the copy every
// other caller links against.
#include <algorithm>
#include <utility>

#include "engine/ChannelRuns.h"
#include "engine/EngineGuards.h"

namespace varnolt::VARNOLT_RUNS_ISA {

using V = VARNOLT_RUNS_VECTOR;

namespace {

constexpr int W = kLanesIn<V>;

// Lane j of one half of a transpose step that swaps blocks of h lanes between two rows.
constexpr int SwapIndex(int j, int h, bool high) {
  if (j & h) return high ? j + W : j - h + W;
  return high ? j + h : j;
}

template <int H, bool High, std::size_t... J>
[[gnu::always_inline]] inline V SwapBlocks(V a, V b, std::index_sequence<J...>) {
  return __builtin_shufflevector(a, b, SwapIndex(int(J), H, High)...);
}

// One transpose step: rows i and i + H (i without bit H) swap their blocks of H lanes.
template <int H, std::size_t... I>
[[gnu::always_inline]] inline void SwapStep(V (&r)[W], std::index_sequence<I...>) {
  constexpr auto seq = std::make_index_sequence<W>{};
  V lo[W / 2], hi[W / 2];
  ((lo[I] = SwapBlocks<H, false>(r[(I / H) * 2 * H + I % H], r[(I / H) * 2 * H + I % H + H], seq)), ...);
  ((hi[I] = SwapBlocks<H, true>(r[(I / H) * 2 * H + I % H], r[(I / H) * 2 * H + I % H + H], seq)), ...);
  ((r[(I / H) * 2 * H + I % H] = lo[I]), ...);
  ((r[(I / H) * 2 * H + I % H + H] = hi[I]), ...);
}

// Rows r[0..W) become their columns.
template <int H = 1>
[[gnu::always_inline]] inline void Transpose(V (&r)[W]) {
  if constexpr (H < W) {
    SwapStep<H>(r, std::make_index_sequence<W / 2>{});
    Transpose<H * 2>(r);
  }
}

// Frames [t0, t0 + W) of the rows src[0..W) into lanes [k0, k0 + W) of dst.
template <std::size_t... I>
[[gnu::always_inline]] inline void TransposeBlock(const double* const (&src)[W], double (*dst)[kExchangeSlotCount],
                                                  int t0, int k0, std::index_sequence<I...>) {
  V r[W] = {LoadLanes<V>(src[I] + t0)...};
  Transpose(r);
  (StoreLanes(dst[t0 + I] + k0, r[I]), ...);
}

// sum[t0 + i] += x[t0 + i][k] for k in [k0, k0 + W) below n, in that order, i in [0, W).
template <std::size_t... I>
[[gnu::always_inline]] inline void AddColumns(ConstLaneFrames x, int t0, int k0, int n, V& sum,
                                              std::index_sequence<I...>) {
  V r[W] = {LoadLanes<V>(x[t0 + I] + k0)...};
  Transpose(r);
  ((k0 + int(I) < n ? (sum += r[I], 0) : 0), ...);
}

}  // namespace

void SumLanesOfFrames(ConstLaneFrames x, int n, double* sum) {
  for (int t0 = 0; t0 < MixerBlockData::kGatherFrames; t0 += W) {
    V s = LoadLanes<V>(sum + t0);
    for (int k0 = 0; k0 < n; k0 += W) AddColumns(x, t0, k0, n, s, std::make_index_sequence<W>{});
    StoreLanes(sum + t0, s);
  }
}

void GatherInputRuns(MixerBlockData& b, int first, int count, int lanes) {
  for (int k0 = 0; k0 < lanes; k0 += W) {
    for (int side = 0; side < 2; ++side) {
      double(*dst)[kExchangeSlotCount] = side ? b.gatherR : b.gatherL;
      const double* src[W];
      bool whole = true;
      for (int i = 0; i < W; ++i) {
        const int ch = 2 * (k0 + i) + side;
        const int readable = b.in[ch] ? std::clamp(b.inFrames[ch] - first, 0, count) : 0;
        src[i] = readable > 0 ? b.in[ch] + first : nullptr;  // no offset on an absent input
        whole &= readable == count;
        if (readable == count)
          // The next frames of 64 buffers are more streams than the hardware prefetcher follows.
          for (int t = 0; t < count; t += 8) __builtin_prefetch(src[i] + count + t);
      }
      int t0 = 0;
      // W frames of W channels at a time: W row loads, a transpose in registers, W stores.
      if (whole) {
        for (; t0 + W <= count; t0 += W) TransposeBlock(src, dst, t0, k0, std::make_index_sequence<W>{});
      }
      for (int i = 0; i < W; ++i) {
        const int ch = 2 * (k0 + i) + side;
        const int readable = b.in[ch] ? std::clamp(b.inFrames[ch] - first, 0, count) : 0;
        for (int t = t0; t < readable; ++t) dst[t][k0 + i] = src[i][t];
        for (int t = std::max(t0, readable); t < count; ++t) dst[t][k0 + i] = 0.0;
      }
    }
  }
}

namespace {

// The mute and solo envelopes and the input conditioning of G groups of lanes from k0 on,
// the envelopes' recursions side by side.
template <int G>
[[gnu::always_inline]] inline void ConditionRun(MixerBlockData& b, EnvelopeLanes& muteSolo, int k0, int count) {
  MixerBlockData::Frames& c = b.frames;
  EnvelopeLanes::Group<V> ms[G];
  V target[G], preGain[G], weight[G];
  decltype(V{} != V{}) mono[G];
  for (int i = 0; i < G; ++i) {
    const int k = k0 + i * W;
    ms[i] = muteSolo.LoadGroup<V>(k);
    target[i] = LoadLanes<V>(b.muteSoloTarget + k);
    mono[i] = LoadLanes<V>(b.mono + k) != V{};
    preGain[i] = LoadLanes<V>(b.preGain + k);
    weight[i] = LoadLanes<V>(b.weight + k);
  }
  for (int t = 0; t < count; ++t) {
    for (int i = 0; i < G; ++i) {
      const int k = k0 + i * W;
      V xL = EngineInput(LoadLanes<V>(b.gatherL[t] + k));
      V xR = EngineInput(LoadLanes<V>(b.gatherR[t] + k));
      StoreLanes(c.f[t] + k, ms[i].Step(target[i]));
      const V mid = (xL + xR) * 0.5;
      xL = Pick(mono[i], mid, xL) * preGain[i];
      xR = Pick(mono[i], mid, xR) * preGain[i];
      StoreLanes(c.xL[t] + k, xL);
      StoreLanes(c.xR[t] + k, xR);
      // The weight acts on detection only.
      StoreLanes(c.tL[t] + k, xL * weight[i]);
      StoreLanes(c.tR[t] + k, xR * weight[i]);
    }
  }
  for (int i = 0; i < G; ++i) muteSolo.StoreGroup(k0 + i * W, ms[i]);
}

}  // namespace

void RunInputChains(MixerBlockData& b, EnvelopeLanes& muteSolo, DetectorLanes& in, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  int k0 = 0;
  for (; k0 + 4 * W <= lanes; k0 += 4 * W) ConditionRun<4>(b, muteSolo, k0, count);
  for (; k0 + 2 * W <= lanes; k0 += 2 * W) ConditionRun<2>(b, muteSolo, k0, count);
  for (; k0 < lanes; k0 += W) ConditionRun<1>(b, muteSolo, k0, count);
  const auto detectorInputs = [&c](int k0) {
    return [&c, k0](int t, V& l, V& r) {
      l = LoadLanes<V>(c.tL[t] + k0);
      r = LoadLanes<V>(c.tR[t] + k0);
    };
  };
  in.StepRuns<V>(b.preFilter, detectorInputs, c.a, c.b, c.level, lanes, count);
}

namespace {

// The gain envelopes of G groups of lanes from k0 on, their recursions side by side (one
// alone waits on its own latency every frame).
template <int G>
[[gnu::always_inline]] inline void GainEnvelopeRun(MixerBlockData& b, EnvelopeLanes& gains, int k0, int count) {
  MixerBlockData::Frames& c = b.frames;
  EnvelopeLanes::Group<V> e[G];
  decltype(V{} != V{}) active[G];
  for (int i = 0; i < G; ++i) {
    e[i] = gains.LoadGroup<V>(k0 + i * W);
    active[i] = LoadLanes<V>(b.active + k0 + i * W) != V{};
  }
  for (int t = 0; t < count; ++t) {
    for (int i = 0; i < G; ++i) {
      const int k = k0 + i * W;
      const V v = e[i].Step(Abs(LoadLanes<V>(c.target[t] + k)));
      StoreLanes(c.smoothed[t] + k, v);
      StoreLanes(c.g[t] + k, Pick(active[i], LoadLanes<V>(c.f[t] + k) * v, V{}));
    }
  }
  for (int i = 0; i < G; ++i) gains.StoreGroup(k0 + i * W, e[i]);
}

}  // namespace

void RunGainEnvelopes(MixerBlockData& b, EnvelopeLanes& gains, int lanes, int count) {
  int k0 = 0;
  for (; k0 + 4 * W <= lanes; k0 += 4 * W) GainEnvelopeRun<4>(b, gains, k0, count);
  for (; k0 + 2 * W <= lanes; k0 += 2 * W) GainEnvelopeRun<2>(b, gains, k0, count);
  for (; k0 < lanes; k0 += W) GainEnvelopeRun<1>(b, gains, k0, count);
}

void RunOutputChains(MixerBlockData& b, DetectorLanes& out, bool preFilter, int lanes, int count) {
  MixerBlockData::Frames& c = b.frames;
  // Per frame, the output level's inputs gain x sample (before the pan, which the meters do
  // not see), then the pan and, for the stereo sums, the products gain x panned sample.
  const auto gainedAndPanned = [&b, &c](int k0) {
    const V panL = LoadLanes<V>(b.panL + k0), panR = LoadLanes<V>(b.panR + k0);
    const bool products = !b.multiOutput;
    return [&b, &c, k0, panL, panR, products](int t, V& l, V& r) {
      const V g = LoadLanes<V>(c.g[t] + k0);
      const V xL = LoadLanes<V>(c.xL[t] + k0), xR = LoadLanes<V>(c.xR[t] + k0);
      l = g * xL;
      r = g * xR;
      const V pL = xL * panL, pR = xR * panR;
      StoreLanes(c.xL[t] + k0, pL);
      StoreLanes(c.xR[t] + k0, pR);
      if (products) {
        StoreLanes(b.productL[t] + k0, g * pL);
        StoreLanes(b.productR[t] + k0, g * pR);
      }
    };
  };
  out.StepRuns<V>(preFilter, gainedAndPanned, c.a, c.b, nullptr, lanes, count);
}

}  // namespace varnolt::VARNOLT_RUNS_ISA
