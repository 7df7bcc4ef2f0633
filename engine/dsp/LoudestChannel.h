#pragma once
// Selection of the loudest channel for the Prio mix mode: a fixed knock-out
// tournament, in which a lower-index entry wins a match only when it is
// strictly louder. Equal levels therefore go to the higher index.

namespace varnolt {

namespace detail {

// Winner of a tournament over N levels (N a power of two, at most 32).
template <int N>
inline int TournamentWinner(const double* levels) {
  static_assert(N >= 2 && N <= 32 && (N & (N - 1)) == 0);
  double level[N / 2];
  int index[N / 2];
  for (int k = 0; k < N / 2; ++k) {
    const bool first = levels[2 * k] > levels[2 * k + 1];
    level[k] = first ? levels[2 * k] : levels[2 * k + 1];
    index[k] = first ? 2 * k : 2 * k + 1;
  }
  for (int n = N / 2; n > 1; n /= 2) {
    for (int k = 0; k < n / 2; ++k) {
      const bool first = level[2 * k] > level[2 * k + 1];
      const int w = first ? 2 * k : 2 * k + 1;
      level[k] = level[w];
      index[k] = index[w];
    }
  }
  return index[0];
}

}  // namespace detail

inline constexpr int kLoudestChannelCount = 32;

// Index 0-31 of the loudest of 32 levels (dB), or -1 when the threshold is
// above it; a level equal to the threshold wins. `count` is not used.
inline int FindLoudestChannel(const double levelsDb[kLoudestChannelCount], int count,
                              double thresholdDb) {
  (void)count;
  const int winner = detail::TournamentWinner<kLoudestChannelCount>(levelsDb);
  return thresholdDb > levelsDb[winner] ? -1 : winner;
}

// The same tournament over eight levels.
int FindLoudestOf8(const double levelsDb[8], double thresholdDb);

// Index of the one level strictly above the other three; -1 when all four are
// below the threshold or when the largest level is shared.
int FindLoudestOf4(const double levelsDb[4], double thresholdDb);

}  // namespace varnolt
