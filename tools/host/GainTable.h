#pragma once
// The gains a mixer wrote (time_s, then one dB column per channel; -144 is off) and who talks
// when, as the tool reads and writes them. Readers refuse what they cannot use, naming the line.
#include <string>
#include <vector>

namespace host {

struct GainTable {
  std::vector<std::string> columns;         // the channels' titles (after time_s)
  std::vector<double> times;                // seconds, one per row
  std::vector<std::vector<double>> series;  // series[column][row], dB
};

// False, with error naming the line, for a row that is not all finite numbers.
bool ReadGainsCsv(const std::string& path, GainTable& table, std::string& error);
// The table as CSV text.
std::string GainsCsvText(const GainTable& table);

struct Talk {
  int channel = 0;  // from 0
  double start = 0, end = 0;
};

// "speaker,start_s,end_s" lines: the speaker is a number from 1 to speakers.size() or one of their
// names; a first line that is not numbers is a header, '#' starts a comment. False, with the line
// number, for an unknown speaker or times that are not finite, negative or reversed.
bool ReadTimeline(const std::string& path, const std::vector<std::string>& speakers, std::vector<Talk>& talks,
                  std::string& error);

// "a,b,c" -> {"a", "b", "c"}
std::vector<std::string> SplitList(const std::string& text);

}  // namespace host
