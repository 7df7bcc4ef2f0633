#pragma once
#include <string>

namespace host {

// Draws the columns of an automation CSV (time_s, then one dB column per parameter) as
// linear gains over time into a PNG. False with error set on failure.
bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const std::string& title,
                  std::string& error);

}  // namespace host
