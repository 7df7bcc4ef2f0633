#pragma once
#include <string>
#include <vector>

#include "tools/host/GainTable.h"

namespace host {

struct PlotOptions {
  std::string title = "Channel gains";
  std::vector<std::string> names;  // per column; empty: the CSV's column titles
  std::string timelineCsv;         // who talks when ("speaker,start_s,end_s"); empty: none
  double duration = 0;             // seconds the picture spans; 0: up to the last row
};

// The most channels one picture draws.
constexpr size_t kMaxPlotChannels = 64;

// Draws the gains in dB over time as a PNG, each channel in its own lane (so the one who talks
// stands out), with who talks when shaded in its lane. The work is bounded by the picture's size,
// whatever the times and values. False with error set.
bool PlotGains(const GainTable& table, const std::vector<Talk>& talks, const PlotOptions& options, std::string& png,
               std::string& error);

// The plot command: reads the CSV (and the timeline), then writes the PNG through a temporary file.
bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const PlotOptions& options,
                  std::string& error);

}  // namespace host
