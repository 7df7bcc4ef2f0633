#pragma once
// Bandwidth correction of the Nyquist-gain designs (biquad types 9 to 11):
// a factor on Q that grows towards half the sample rate.
#include <array>

namespace varnolt {

inline constexpr int kBiquadBandwidthTableSize = 22041;

struct BandwidthTableEntry {
  double mFrequency;  // (i + 10) / 44100, six decimals; documents the row only
  double mFactor;     // three decimals, monotonically rising
};

extern const std::array<BandwidthTableEntry, kBiquadBandwidthTableSize> kBiquadBandwidthTable;

// Row for a frequency at a sample rate: int(freq / rate * 44100 - 10), clamped
// to the table (NaN reads as row 0).
int BiquadBandwidthIndex(double freqHz, double rate);

inline double BiquadBandwidthFactor(double freqHz, double rate) {
  return kBiquadBandwidthTable[BiquadBandwidthIndex(freqHz, rate)].mFactor;
}

}  // namespace varnolt
