/*
 * Reads and writes the tool's two CSV formats: the gains table (a time column, then one dB column
 * per channel) and the speaker timeline. Both readers load the file under a size limit, drop a
 * byte order mark, trim each line and split it with SplitList. They stop at the first bad line
 * with an error that At prefixes with the path and line number. GainsCsvText writes a table in the
 * layout ReadGainsCsv reads.
 */
#include "tools/host/GainTable.h"

#include <cstdio>
#include <sstream>

#include "platform/os/ByteOrderMark.h"
#include "tools/host/InputFile.h"
#include "tools/host/Numbers.h"

namespace host {

namespace {

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  // Spaces, tabs and carriage returns go from both ends, so CRLF files read like LF ones; an
  // all-blank line becomes empty.
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::string At(const std::string& path, size_t line) { return path + " line " + std::to_string(line) + ": "; }

}  // namespace

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string cell;
  while (std::getline(ss, cell, ',')) out.push_back(cell);
  return out;
}

bool ReadGainsCsv(const std::string& path, GainTable& table, std::string& error) {
  std::string text;
  if (!ReadInputFile("the gains CSV", path, kMaxGainsCsvBytes, text, error)) return false;
  iplug::SkipByteOrderMark(text);
  std::istringstream f(text);
  std::string line;
  if (!std::getline(f, line)) {
    error = At(path, 1) + "a header \"time_s,CHANNEL,...\" with at least one channel (the file is empty)";
    return false;
  }
  // The table is reset only once a first line was read; an empty file leaves it as it was.
  table = GainTable{};
  const std::vector<std::string> header = SplitList(Trim(line));
  if (header.size() < 2) {
    error = At(path, 1) + "a header \"time_s,CHANNEL,...\" with at least one channel";
    return false;
  }
  table.columns.assign(header.begin() + 1, header.end());
  table.series.resize(table.columns.size());
  // Every line is counted, blank ones too, so errors name the line as a text editor numbers it.
  size_t number = 1;
  while (std::getline(f, line)) {
    ++number;
    line = Trim(line);
    if (line.empty()) continue;
    const auto cells = SplitList(line);
    if (cells.size() != header.size()) {
      error = At(path, number) + std::to_string(cells.size()) + " values where the header names " +
              std::to_string(header.size());
      return false;
    }
    std::vector<double> values(cells.size());
    for (size_t c = 0; c < cells.size(); ++c) {
      if (!ParseReal(Trim(cells[c]), values[c])) {
        error = At(path, number) + "\"" + cells[c] + "\" is not a finite number";
        return false;
      }
    }
    // Times may repeat but never go back; a row with the same time as the one before is kept.
    if (values[0] < 0 || (!table.times.empty() && values[0] < table.times.back())) {
      error = At(path, number) + "the time " + Trim(cells[0]) + " s is negative or earlier than the row before";
      return false;
    }
    table.times.push_back(values[0]);
    for (size_t s = 0; s < table.columns.size(); ++s) table.series[s].push_back(values[s + 1]);
  }
  return true;
}

std::string GainsCsvText(const GainTable& table) {
  std::string text = "time_s";
  for (const std::string& c : table.columns) text += "," + c;
  text += "\n";
  char buf[64];
  for (size_t i = 0; i < table.times.size(); ++i) {
    // Times get 6 decimals and gains 4, in series order; each series needs an entry for every
    // time.
    std::snprintf(buf, sizeof buf, "%.6f", table.times[i]);
    text += buf;
    for (const auto& s : table.series) {
      std::snprintf(buf, sizeof buf, ",%.4f", s[i]);
      text += buf;
    }
    text += "\n";
  }
  return text;
}

bool ReadTimeline(const std::string& path, const std::vector<std::string>& speakers, std::vector<Talk>& talks,
                  std::string& error) {
  std::string text;
  if (!ReadInputFile("--timeline", path, kMaxTimelineBytes, text, error)) return false;
  iplug::SkipByteOrderMark(text);
  std::istringstream f(text);
  std::string known;
  for (size_t k = 0; k < speakers.size(); ++k) known += (k ? ", " : "") + speakers[k];
  std::string line;
  bool first = true;
  for (size_t number = 1; std::getline(f, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto cells = SplitList(line);
    double start = 0, end = 0;
    const bool times = cells.size() == 3 && ParseReal(Trim(cells[1]), start) && ParseReal(Trim(cells[2]), end);
    // Only the first meaningful line may be a header; any later line that does not parse is an
    // error.
    if (!times && first) {  // a header
      first = false;
      continue;
    }
    first = false;
    if (!times) {
      error = At(path, number) + "\"" + line + "\" is not speaker,start_s,end_s (finite numbers of seconds)";
      return false;
    }
    const std::string who = Trim(cells[0]);
    int channel = -1;
    int64_t n = 0;
    // A number picks the speaker by position from 1, and one out of range is unknown rather than
    // looked up as a name. With duplicate names the last match wins.
    if (ParseInteger(who, n)) {
      if (n >= 1 && n <= static_cast<int64_t>(speakers.size())) channel = static_cast<int>(n - 1);
    } else {
      for (size_t k = 0; k < speakers.size(); ++k)
        if (speakers[k] == who) channel = static_cast<int>(k);
    }
    if (channel < 0) {
      error = At(path, number) + "unknown speaker \"" + who + "\"; the speakers are 1 to " +
              std::to_string(speakers.size()) + " or by name: " + known;
      return false;
    }
    if (start < 0 || end < start) {
      error = At(path, number) + "the talk must start at 0 s or later and end after it starts";
      return false;
    }
    // Talks are appended to what the vector already holds.
    talks.push_back({channel, start, end});
  }
  return true;
}

}  // namespace host
