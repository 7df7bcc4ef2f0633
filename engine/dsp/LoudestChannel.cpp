/*
 * Fixed-size loudest-channel picks: eight levels by the shared tournament, four by a strict
 * pairwise check.
 */
#include "engine/dsp/LoudestChannel.h"

namespace varnolt {

int FindLoudestOf8(const double levelsDb[8], double thresholdDb) {
  const int winner = detail::TournamentWinner<8>(levelsDb);
  return thresholdDb > levelsDb[winner] ? -1 : winner;
}

int FindLoudestOf4(const double levelsDb[4], double thresholdDb) {
  bool allBelow = true;
  for (int i = 0; i < 4; ++i) allBelow = allBelow && thresholdDb > levelsDb[i];
  if (allBelow) return -1;
  // Unlike the tournament, a shared maximum gives -1; e.g. -10, -3, -3, -20 gives -1, where the
  // tournament would give 2.
  for (int i = 0; i < 4; ++i) {
    bool aboveOthers = true;
    for (int j = 0; j < 4; ++j)
      if (j != i && !(levelsDb[i] > levelsDb[j])) aboveOthers = false;
    if (aboveOthers) return i;
  }
  return -1;
}

}  // namespace varnolt
