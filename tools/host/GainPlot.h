#pragma once
#include <string>
#include <vector>

namespace host {

struct PlotOptions {
  std::string title = "Channel gains";
  std::vector<std::string> names;  // legend per column; empty: the CSV's column titles
  std::string timelineCsv;         // "channel,start_s,end_s" lines (channel from 1); empty: no timeline
};

// Draws the columns of an automation CSV (time_s, then one dB column per channel; -144 or less is
// off) as gains in dB over time into a PNG, with who talks when beneath. False with error set.
bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const PlotOptions& options,
                  std::string& error);

// "a,b,c" -> {"a", "b", "c"}
std::vector<std::string> SplitList(const std::string& text);

}  // namespace host
