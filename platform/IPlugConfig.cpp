/*
 * Turns the channel-I/O string into per-configuration bus lists and sums their channel counts;
 * entries that fail to parse are dropped, not reported.
 */
#include "platform/IPlugConfig.h"

#include <numeric>
#include <sstream>

namespace iplug {

int IOConfig::NIn() const { return std::accumulate(inBuses.begin(), inBuses.end(), 0); }
int IOConfig::NOut() const { return std::accumulate(outBuses.begin(), outBuses.end(), 0); }

static bool ParseBuses(const std::string& s, std::vector<int>& buses) {
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, '.')) {
    // Each bus must be one to three digits, so stoi never throws or overflows; "2..2" or a
    // trailing '.' fails the whole entry.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 3) return false;
    buses.push_back(std::stoi(item));
  }
  return !buses.empty();
}

std::vector<IOConfig> ParseChannelIOStr(const std::string& str) {
  std::vector<IOConfig> configs;
  std::stringstream ss(str);
  std::string token;
  while (ss >> token) {
    auto dash = token.find('-');
    if (dash == std::string::npos) continue;
    IOConfig cfg;
    // "2.2-2" gives inputs {2,2} (NIn 4) and outputs {2}; "2-2-2" fails because "2-2" holds a
    // non-digit.
    if (ParseBuses(token.substr(0, dash), cfg.inBuses) && ParseBuses(token.substr(dash + 1), cfg.outBuses))
      configs.push_back(std::move(cfg));
  }
  return configs;
}

}  // namespace iplug
