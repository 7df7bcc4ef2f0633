#pragma once
// Runs the host tool on the built bundle and reads what it prints and writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace vst3test {

struct ToolResult : varnolt::test::CommandResult {
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::stringstream ss(out);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    return lines;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// args are passed one by one, each quoted for the shell.
inline ToolResult RunTool(const std::vector<std::string>& args) {
  std::string cmd = Quote(VST3_HOST_TOOL);
  for (const auto& a : args) {
    cmd += ' ';
    cmd += Quote(a);
  }
  return ToolResult{varnolt::test::RunCommand(cmd)};
}

inline std::string Bundle() { return VST3_BUNDLE; }

// A fresh folder per test for the files the tool reads and writes.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mDir = std::filesystem::temp_directory_path() /
           (std::string("varnolt-vst3-") + info->test_suite_name() + "-" + info->name() + "-" +
            std::to_string(getpid()));
    std::filesystem::create_directories(mDir);
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  std::string Path(const std::string& name) const { return (mDir / name).string(); }

  std::filesystem::path mDir;
};

// The parameter table the tool prints: id -> tab-separated fields.
inline std::map<int, std::vector<std::string>> ParamTable(const ToolResult& r) {
  std::map<int, std::vector<std::string>> table;
  for (const auto& line : r.Lines()) {
    if (line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
    table[std::stoi(f[0])] = f;
  }
  return table;
}

// Field indices of a parameter line.
enum ParamField { kId, kTitle, kUnits, kSteps, kDefaultNorm, kDefaultText, kFlags, kTexts, kValueNorm, kValueText };

}  // namespace vst3test
