#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Varnolt.h"
#include "persistence/StateChunk.h"
#include "tests/support/PluginFixture.h"

namespace varnolt::test {

// An instance that records every change dispatch it receives.
class DispatchRecordingPlug : public Varnolt {
 public:
  DispatchRecordingPlug() : Varnolt(kFormat) {}
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override {
    dispatched.emplace_back(paramIdx, source);
    Varnolt::OnParamChange(paramIdx, source, sampleOffset);
  }
  std::vector<std::pair<int, EParamSource>> dispatched;
};

// Every parameter value, in index order.
inline std::vector<double> Values(const Varnolt& plug) {
  std::vector<double> v;
  for (int i = 0; i < plug.NParams(); ++i) v.push_back(plug.GetParam(i)->Value());
  return v;
}

// A value for parameter i away from its default and inside its range (stepped where needed).
inline double OffDefault(const iplug::IParam& p, int salt = 0) {
  const double span = p.GetMax() - p.GetMin();
  double v = p.GetMin() + span * (0.25 + 0.5 * ((salt * 7 + 3) % 10) / 10.0);
  v = p.Constrain(v);
  if (v == p.GetDefault()) v = p.Constrain(p.GetDefault() == p.GetMax() ? p.GetMin() : p.GetMax());
  return v;
}

// Sets every parameter to a value away from its default; of the moderator and solo
// switches, which exclude each other across channels, only channel 3's is on.
inline void SetAllOffDefault(Varnolt& plug) {
  for (int i = 0; i < plug.NParams(); ++i) {
    iplug::IParam& p = *plug.GetParam(i);
    const int channel = (i - kChannelParamBase) / kChannelParamStride;
    const int k = (i - kChannelParamBase) % kChannelParamStride;
    const bool exclusive = i >= kModMode0 && i <= kWeight31 && (k == kChModMode || k == kChSolo);
    p.Set(exclusive ? double(channel == 3) : OffDefault(p, i));
  }
}

// Every value equal to six decimals.
inline void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 5e-7) << "parameter " << i;
}

// The text of a parameter document with the given header and Parameter content.
struct DocText {
  std::string vendor = "Keldrith";
  std::string plugin = "Varnolt";
  std::string presetName = "Doc";
  std::string params;  // the content of <Parameter>
  std::string Build() const {
    return "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n    <PluginVendor>" + vendor +
           "</PluginVendor>\n    <PluginName>" + plugin +
           "</PluginName>\n    <PluginVersion>v2.1.0</PluginVersion>\n    <Preset name=\"" + presetName +
           "\">\n        <Parameter>\n" + params + "        </Parameter>\n    </Preset>\n</PresetXMLTree>\n";
  }
};

inline std::string Param(const std::string& name, const std::string& val) {
  return "            <Param name=\"" + name + "\" val=\"" + val + "\" />\n";
}

// A state block around any text.
inline iplug::IByteChunk BlockAround(const std::string& text) {
  iplug::IByteChunk chunk;
  const int start = BeginStateBlock(chunk);
  chunk.PutStr(text);
  EndStateBlock(chunk, start);
  return chunk;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new file each time: rewriting one in place makes ext4 flush it to disk on close.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::remove(path.c_str());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Removes the files a test leaves in the data and preset folders, so later instances start clean.
class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = MakeTestPlug();
    Clean();
  }
  void TearDown() override { Clean(); }
  void Clean() {
    namespace fs = std::filesystem;
    for (const std::string& dir : {plug->DataPath(), plug->PresetPath()}) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename() != fs::path(plug->PresetPath()).filename()) fs::remove_all(entry.path(), ec);
    }
  }
  std::string DataFile(const std::string& name) const { return plug->DataPath() + "/" + name; }

  std::unique_ptr<Varnolt> plug;
};

}  // namespace varnolt::test
