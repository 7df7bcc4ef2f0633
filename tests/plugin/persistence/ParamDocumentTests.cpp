/*
 * Tests the reader that applies a preset XML document from a state chunk to the parameters. A
 * table of documents gives, for each, whether filtering is on, whether the reader must accept it,
 * and the values it must set. A rejected read returns 0 and leaves the values, the preset name and
 * the dispatch record untouched. An accepted read returns the position past the text. Further
 * tests cover length fields that do not fit the chunk, preset names with markup or multibyte text,
 * and number formatting under a German locale.
 */
#include <functional>

#include "persistence/XMLParameters.h"
#include "tests/plugin/persistence/PersistenceFixture.h"

namespace varnolt::test {
namespace {

struct DocCase {
  const char* what;
  std::function<std::string()> text;
  // Passed to the reader as its filter flag. The cases show that a filtered read leaves Plugin
  // Mode at 0.
  bool filter;
  bool accepted;
  // Each pair is a parameter index and the value it must hold after an accepted read.
  std::vector<std::pair<int, double>> expect;  // values after an accepted read
};

// The other fields keep their DocText defaults. The Replace cases rely on these defaults holding
// name="Doc", >Keldrith< and >Varnolt<.
std::string WithParams(const std::string& params) {
  DocText d;
  d.params = params;
  return d.Build();
}

// Only the first occurrence is replaced. That is why the root-element case calls this twice, once
// for the opening tag and once for the closing tag.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

// NoiseGate at -20 differs from its default of -90, so the value shows whether a document was
// applied.
const std::string kGate = Param("NoiseGate", "-20.000000");

// Stepping and clamping are shown with numbers: Mix Mode 2.6 becomes 3, and NoiseGate -500 is
// clamped to -90. The header may hold its elements in any order, among foreign ones. The Parameter
// list may hold only Param elements, and a comment is allowed only between them: "comment before
// the first Param" is rejected, while "comment between Params" is accepted.
const DocCase kDocCases[] = {
    {"plug-in mode applied unfiltered", [] { return WithParams(Param("Plugin Mode", "3") + kGate); }, false, true,
     {{kPluginMode, 3}, {kNoiseGate_db, -20}}},
    {"plug-in mode ignored filtered", [] { return WithParams(Param("Plugin Mode", "3") + kGate); }, true, true,
     {{kPluginMode, 0}, {kNoiseGate_db, -20}}},
    {"values are stepped and clamped", [] { return WithParams(Param("Mix Mode", "2.6") + Param("NoiseGate", "-500")); },
     false, true, {{kMixMode, 3}, {kNoiseGate_db, -90}}},
    {"missing val", [] { return WithParams("<Param name=\"GUI Scale\" /><Param name=\"PreGain Ch1\" />"); }, false,
     false, {}},
    {"val that is no number", [] { return WithParams(Param("Main Volume", "loud")); }, false, false, {}},
    {"empty val", [] { return WithParams(kGate + Param("Hold", "")); }, false, false, {}},
    {"val cut inside its exponent", [] { return WithParams(kGate + Param("Hold", "1e")); }, false, false, {}},
    {"val NaN", [] { return WithParams(kGate + Param("Hold", "nan")); }, false, false, {}},
    {"val infinite", [] { return WithParams(Param("Hold", "inf") + kGate); }, false, false, {}},
    {"unreadable val of a parameter filtered out", [] { return WithParams(Param("Plugin Mode", "x") + kGate); }, true,
     false, {}},
    {"val in exponent form with blanks around", [] { return WithParams(Param("NoiseGate", " -2e1 ")); }, false, true,
     {{kNoiseGate_db, -20}}},
    {"name differing in case is ignored", [] { return WithParams(Param("noisegate", "-20") + Param("Hold", "1")); }, false,
     true, {{kNoiseGate_db, -90}, {kHold_pct, 1}}},
    {"unknown and unnamed Params are skipped",
     [] { return WithParams(Param("Nope", "1") + "<Param val=\"4\" />" + Param("", "2") + kGate); }, false, true,
     {{kNoiseGate_db, -20}}},
    {"a parameter named twice: the later value stands",
     [] { return WithParams(Param("NoiseGate", "-10") + Param("NoiseGate", "-30")); }, false, true, {{kNoiseGate_db, -30}}},
    {"comment between Params is passed over", [] { return WithParams(kGate + "<!-- note -->" + Param("Hold", "1")); },
     false, true, {{kNoiseGate_db, -20}, {kHold_pct, 1}}},
    {"header in another order and foreign elements",
     [] {
       // The version comes before the name and the vendor, and Extra, Other and Data are
       // interleaved. The document is still accepted with NoiseGate at -20.
       return "<?xml version=\"1.0\" ?><PresetXMLTree><Extra a=\"1\"/><Preset name=\"x\"><Other/><Parameter>" + kGate +
              "</Parameter></Preset><PluginVersion>v9</PluginVersion><Data>t</Data>"
              "<PluginName>Varnolt</PluginName><PluginVendor>Keldrith</PluginVendor></PresetXMLTree>";
     },
     false, true, {{kNoiseGate_db, -20}}},
    {"comment before the first Param", [] { return WithParams("<!-- c -->" + kGate); }, false, false, {}},
    {"text before the first Param", [] { return WithParams("text" + kGate); }, false, false, {}},
    {"foreign element among the Params",
     [] { return WithParams(kGate + "<Value name=\"Hold\" val=\"1\" />" + Param("Hold", "2")); }, false, false, {}},
    {"empty Parameter list", [] { return WithParams(""); }, false, false, {}},
    {"no Parameter", [] { return Replace(WithParams(kGate), "Parameter>", "Parameters>"); }, false, false, {}},
    {"vendor in other case", [] { return Replace(WithParams(kGate), ">Keldrith<", ">KELDRITH<"); }, false, false, {}},
    {"vendor without text", [] { return Replace(WithParams(kGate), ">Keldrith<", "><"); }, false, false, {}},
    {"former plug-in name", [] { return Replace(WithParams(kGate), ">Varnolt<", ">Ostrel<"); }, false, false, {}},
    {"plug-in name with more letters", [] { return Replace(WithParams(kGate), ">Varnolt<", ">Varnolt2<"); }, false,
     false, {}},
    {"no version", [] { return Replace(WithParams(kGate), "PluginVersion>", "Version>"); }, false, false, {}},
    {"Preset without attributes", [] { return Replace(WithParams(kGate), "<Preset name=\"Doc\">", "<Preset>"); }, false,
     false, {}},
    {"Preset whose first attribute is not name",
     [] { return Replace(WithParams(kGate), "<Preset name=\"Doc\">", "<Preset id=\"1\" name=\"Doc\">"); }, false, false,
     {}},
    {"other root element", [] { return Replace(Replace(WithParams(kGate), "PresetXMLTree", "Tree"), "PresetXMLTree", "Tree"); },
     false, false, {}},
    {"malformed XML", [] { return WithParams(kGate).substr(0, 300); }, false, false, {}},
};

TEST(ParamDocumentTest, AcceptanceRulesAndApplication) {
  for (const DocCase& c : kDocCases) {
    SCOPED_TRACE(c.what);
    DispatchRecordingPlug plug;
    plug.GetPreset(0)->SetName("Before");
    const std::vector<double> before = Values(plug);
    iplug::IByteChunk chunk;
    const uint8_t lead[3] = {1, 2, 3};
    // Three leading bytes and a start position of 3 check that the reader honours its offset.
    chunk.PutBytes(lead, 3);
    const std::string text = c.text();
    // PutStr writes a 4-byte length before the text, which is why an accepted read returns 3 + 4 +
    // the text size.
    chunk.PutStr(text);
    const int result = IXMLParameters::UnSerializeXMLString2Params(plug, chunk, 3, c.filter, gXMLParamKeys);
    if (!c.accepted) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Values(plug), before);
      EXPECT_EQ(plug.GetPresetName(0), "Before");
      EXPECT_TRUE(plug.dispatched.empty());
      continue;
    }
    EXPECT_EQ(result, 3 + 4 + int(text.size()));
    for (const auto& [idx, value] : c.expect) EXPECT_DOUBLE_EQ(plug.GetParam(idx)->Value(), value) << idx;
    // An accepted read always renames preset 0 from the document, so "Before" must be gone.
    EXPECT_NE(plug.GetPresetName(0), "Before");
    // Every parameter passes the recall dispatch once, in index order, named or not.
    ASSERT_EQ(plug.dispatched.size(), size_t(kNumParams));
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(plug.dispatched[i], std::make_pair(i, iplug::kPresetRecall));
  }
}

TEST(ParamDocumentTest, LengthFieldsThatDoNotFitFail) {
  auto plug = MakeTestPlug();
  const std::string text = WithParams(kGate);
  // Each value overwrites the length field that PutStr wrote at offset 0: one byte more than is
  // present, negative, zero, and INT32_MAX.
  for (int32_t length : {int32_t(text.size()) + 1, -1, 0, INT32_MAX}) {
    iplug::IByteChunk chunk;
    chunk.PutStr(text);
    chunk.PutAt(0, &length);
    EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(*plug, chunk, 0, false, gXMLParamKeys), 0) << length;
  }
  iplug::IByteChunk shortChunk;
  // Three bytes cannot hold the 4-byte length field. The start position -4 lies before the chunk.
  shortChunk.PutBytes("abc", 3);
  EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(*plug, shortChunk, 0, false, gXMLParamKeys), 0);
  EXPECT_EQ(IXMLParameters::UnSerializeXMLString2Params(*plug, shortChunk, -4, false, gXMLParamKeys), 0);
  // None of the failing reads may apply the -20 from the text, so NoiseGate stays at its default
  // of -90.
  EXPECT_DOUBLE_EQ(plug->GetParam(kNoiseGate_db)->Value(), -90.0);
}

TEST(ParamDocumentTest, PresetNamesSurviveTheChunkWhateverTheyHold) {
  // The 254 x's fill bytes 0 to 253, so the two-byte character takes bytes 254 and 255.
  const std::string longName = std::string(254, 'x') + "\xC3\xA9" + "tail";  // é straddles byte 255
  // The names cover markup characters, a control byte, tab and newline, entity-like text that must
  // stay literal, and multibyte text.
  for (const std::string& name : {std::string("<&>\"' \x01\t\nname"), std::string("&#x41;&#65;&amp;"),
                                  std::string("K\xC3\xB6ln \xE2\x82\xAC"), longName}) {
    auto plug = MakeTestPlug();
    plug->GetPreset(0)->SetName(name);
    iplug::IByteChunk chunk;
    ASSERT_TRUE(plug->SerializeState(chunk));
    auto other = MakeTestPlug();
    // UnserializeState returns the number of bytes it consumed, so equality with Size means the
    // whole chunk was read.
    EXPECT_EQ(other->UnserializeState(chunk, 0), chunk.Size());
    // The name is compared with plug's stored name, which for longName is already cut short.
    EXPECT_EQ(std::string(other->GetPresetName(0)), plug->GetPresetName(0));
  }
  auto plug = MakeTestPlug();
  plug->GetPreset(0)->SetName(longName);
  // SetName drops the whole two-byte character instead of keeping half of it.
  EXPECT_EQ(std::string(plug->GetPresetName(0)), std::string(254, 'x'));  // cut before the character
}

TEST(ParamDocumentTest, NumbersUseADecimalPointWhateverTheLocale) {
  auto plug = MakeTestPlug();
  HostSets(*plug, kAttack_pct, 1.25);
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // setlocale returns null when the locale is not installed. Under a German numeric locale,
  // printf-style formatting would write a comma instead of a point.
  if (!previous) GTEST_SKIP() << "no German locale installed";
  iplug::IByteChunk chunk;
  plug->SerializeState(chunk);
  const std::string text(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size());
  // 1.25 must be written with six decimals and a decimal point, even under the German locale.
  EXPECT_NE(text.find("val=\"1.250000\""), std::string::npos);
  auto other = MakeTestPlug();
  EXPECT_EQ(other->UnserializeState(chunk, 0), chunk.Size());
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_DOUBLE_EQ(other->GetParam(kAttack_pct)->Value(), 1.25);
}

}  // namespace
}  // namespace varnolt::test
