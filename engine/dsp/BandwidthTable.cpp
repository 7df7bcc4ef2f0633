#include "engine/dsp/BandwidthTable.h"

#include <cstdint>

namespace varnolt {
namespace {

// The factor curve is anchored at these rows (row, factor) and is smooth and
// monotone between them: a shape-preserving cubic (Fritsch-Carlson PCHIP) in
// the row index, so it never overshoots an anchor.
struct Anchor {
  int row;
  double factor;
};
constexpr Anchor kAnchors[] = {
    {0, 0.951},     {1000, 0.953},  {2105, 0.960},  {6249, 1.000},  {11025, 1.077},
    {15181, 1.200}, {19644, 1.500}, {21647, 1.800}, {22040, 1.886},
};
constexpr int kAnchorCount = sizeof(kAnchors) / sizeof(kAnchors[0]);

// Below this many thousandths the factor is stored to every 0.001; from it on
// the curve is stored on even thousandths (0.002 steps).
constexpr int64_t kCoarseFromMilli = 1324;

struct Slopes {
  double m[kAnchorCount];
};

constexpr Slopes MakeSlopes() {
  double h[kAnchorCount - 1] = {};
  double d[kAnchorCount - 1] = {};
  for (int k = 0; k + 1 < kAnchorCount; ++k) {
    h[k] = static_cast<double>(kAnchors[k + 1].row - kAnchors[k].row);
    d[k] = (kAnchors[k + 1].factor - kAnchors[k].factor) / h[k];
  }
  Slopes s{};
  s.m[0] = d[0];
  s.m[kAnchorCount - 1] = d[kAnchorCount - 2];
  for (int k = 1; k + 1 < kAnchorCount; ++k) {
    if (d[k - 1] * d[k] <= 0.0) {
      s.m[k] = 0.0;
    } else {
      const double w1 = 2.0 * h[k] + h[k - 1];
      const double w2 = h[k] + 2.0 * h[k - 1];
      s.m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    }
  }
  return s;
}

constexpr double CurveAt(const Slopes& s, int row) {
  int k = 0;
  while (k + 2 < kAnchorCount && row >= kAnchors[k + 1].row) ++k;
  if (row == kAnchors[k].row) return kAnchors[k].factor;
  if (row == kAnchors[k + 1].row) return kAnchors[k + 1].factor;
  const double h = static_cast<double>(kAnchors[k + 1].row - kAnchors[k].row);
  const double t = static_cast<double>(row - kAnchors[k].row) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * kAnchors[k].factor + (t3 - 2.0 * t2 + t) * h * s.m[k] +
         (-2.0 * t3 + 3.0 * t2) * kAnchors[k + 1].factor + (t3 - t2) * h * s.m[k + 1];
}

// Truncates to the storage grid. The small bias keeps an anchor value such as
// 0.96 (stored in binary just below) on its own step.
constexpr double QuantiseFactor(double f) {
  int64_t milli = static_cast<int64_t>(f * 1000.0 + 1e-7);
  if (milli >= kCoarseFromMilli) milli = kCoarseFromMilli + (milli - kCoarseFromMilli) / 2 * 2;
  return static_cast<double>(milli) / 1000.0;
}

constexpr double RoundToMicro(double v) {
  return static_cast<double>(static_cast<int64_t>(v * 1e6 + 0.5)) / 1e6;
}

constexpr std::array<BandwidthTableEntry, kBiquadBandwidthTableSize> MakeTable() {
  std::array<BandwidthTableEntry, kBiquadBandwidthTableSize> table{};
  const Slopes slopes = MakeSlopes();
  for (int i = 0; i < kBiquadBandwidthTableSize; ++i) {
    table[i].mFrequency = RoundToMicro(static_cast<double>(i + 10) / 44100.0);
    table[i].mFactor = QuantiseFactor(CurveAt(slopes, i));
  }
  return table;
}

}  // namespace

constexpr std::array<BandwidthTableEntry, kBiquadBandwidthTableSize> kBiquadBandwidthTable =
    MakeTable();

int BiquadBandwidthIndex(double freqHz, double rate) {
  const double row = freqHz / rate * 44100.0 - 10.0;
  if (!(row > 0.0)) return 0;
  if (row >= static_cast<double>(kBiquadBandwidthTableSize - 1)) return kBiquadBandwidthTableSize - 1;
  return static_cast<int>(row);
}

}  // namespace varnolt
