/*
 * Tests reading and writing XML preset files: SavePresetXML writes one; _LoadPresetXML loads it in
 * full, scan-only, forced or filtered form; LoadPresetXML2ParamArray reads it into a value array;
 * and the plug-in name and parameter name lookups are checked. Each test works in the fixture's
 * data and preset folders, which PersistenceTest empties before and after. Test files are either
 * saved from one instance or written as DocText text. A rejected file must leave no trace: the
 * values, the slot name, the name out-parameter and the host link calls all stay as they were.
 * Key-table parameters that a file lacks load at their defaults.
 */
#include "persistence/XMLPreset.h"
#include "tests/plugin/persistence/PersistenceFixture.h"
#include "tests/support/RecordingHostLink.h"

namespace varnolt::test {
namespace {

using PresetFileTest = PersistenceTest;

// Round trip: every parameter is moved off its default in one instance and must come back to six
// decimals in a second instance that has a recording host link.
TEST_F(PresetFileTest, SavedFileLoadsEveryParameterBackThroughTheMenuLoad) {
  SetAllOffDefault(*plug);
  const std::vector<double> saved = Values(*plug);
  const std::string path = DataFile("All.kds");
  // With both flags false and no data text, the full parameter list is written.
  ASSERT_TRUE(plug->SavePresetXML(*plug, path, "All of them", false, false, nullptr));

  RecordingHostLink link;
  auto other = MakeTestPlug(&link);
  std::string name;
  // The flags that follow the name are force, scan-only, filtered and read-data, as the later
  // tests use them; all false gives a full load that dispatches each change.
  ASSERT_TRUE(other->_LoadPresetXML(*other, path, name, false, false, false, false, nullptr));
  EXPECT_EQ(name, "All of them");
  ExpectSameValues(Values(*other), saved);
  EXPECT_EQ(other->GetPresetName(0), "All of them");
  // The recall dispatch reached the mirrors, and the host heard of every parameter.
  EXPECT_EQ(other->mPluginMode, plug->GetParam(kPluginMode)->Int());
  EXPECT_DOUBLE_EQ(other->mGUIScale, plug->GetParam(kGUIScale)->Value());
  // At least one "param" call per parameter, not exactly one, since a dispatch may report more.
  EXPECT_GE(link.Of("param").size(), size_t(kNumParams));
}

TEST_F(PresetFileTest, FileBytesNoBomNewlinesAndAWindows1252Name) {
  const std::string path = DataFile("Bytes.kds");
  // The name is passed as UTF-8 bytes and must come out in Windows-1252 in the file.
  ASSERT_TRUE(plug->SavePresetXML(*plug, path, "K\xC3\xB6ln \xE2\x82\xAC \xE6\x97\xA5", false, false, nullptr));
  const std::string bytes = ReadFile(path);
  const std::string head =
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n    <PluginVendor>Keldrith</PluginVendor>\n    ";
  // The header must match byte for byte: no byte order mark, a space before "?>", and four-space
  // indentation.
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_NE(bytes.find("    <Preset name=\"K\xF6ln \x80 ?\">\n        <Parameter>\n"), std::string::npos);
  // Line ends are LF alone, on any platform.
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  // 17 is the length of "</PresetXMLTree>", 16 characters, plus the final newline.
  EXPECT_EQ(bytes.substr(bytes.size() - 17), "</PresetXMLTree>\n");

  std::string name;
  // A scan-only load (second flag true) reports the name, converted back to UTF-8, and leaves the
  // parameters alone.
  ASSERT_TRUE(plug->_LoadPresetXML(*plug, path, name, false, true, false, false, nullptr));
  EXPECT_EQ(name, "K\xC3\xB6ln \xE2\x82\xAC ?");  // the character Windows-1252 lacks comes back as '?'
}

// Each case edits a freshly saved good file by replacing text, then states whether the edited file
// must load.
struct FileCase {
  const char* what;
  // An empty string leaves the file as saved.
  const char* from;  // replaced in a good file
  const char* to;
  bool accepted;
};

// The value cases edit Hold, which the source sets to 1.5, so its saved text is "1.500000".
const FileCase kFileCases[] = {
    {"good file", "", "", true},
    {"former plug-in name", ">Varnolt<", ">Ostrel<", true},
    {"plug-in name with more letters", ">Varnolt<", ">VarnoltX<", false},
    {"another plug-in", ">Varnolt<", ">Other<", false},
    {"vendor in other case", ">Keldrith<", ">keldrith<", false},
    {"root element renamed", "<PresetXMLTree version=\"1\">", "<Tree>", false},
    {"Param list with a foreign element", "<Param name=\"Hold\"", "<Value name=\"Hold\"", false},
    {"comment before the first Param", "<Parameter>", "<Parameter><!-- x -->", false},
    {"not XML at all", "<?xml", "\x89PNG<", false},
    {"CR LF line ends", "\n", "\r\n", true},
    {"UTF-8 byte order mark", "<?xml", "\xEF\xBB\xBF<?xml", true},
    {"byte order mark, then not XML", "<?xml", "\xEF\xBB\xBF\x89PNG<", false},
    {"byte order mark twice", "<?xml", "\xEF\xBB\xBF\xEF\xBB\xBF<?xml", false},
    {"byte order mark cut short", "<?xml", "\xEF\xBB<?xml", false},
    {"UTF-16 byte order mark", "<?xml", "\xFF\xFE<?xml", false},
    {"empty value", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"\"", false},
    {"value not a number", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"abc\"", false},
    {"value cut inside its exponent", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"1e\"", false},
    {"value with a tail", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"1.5x\"", false},
    {"value NaN", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"nan\"", false},
    {"value infinite", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"inf\"", false},
    {"no value", "\"Hold\" val=\"1.500000\"", "\"Hold\"", false},
    {"value with spaces around", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\" 1.5 \"", true},
    {"value in exponent form", "\"Hold\" val=\"1.500000\"", "\"Hold\" val=\"15e-1\"", true},
};

TEST_F(PresetFileTest, AcceptanceOfFilesAndNoTraceOfARejectedOne) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    auto source = MakeTestPlug();
    // Known values away from the defaults, so an accepted load can be checked against them.
    HostSets(*source, kNoiseGate_db, -33.0);
    HostSets(*source, kHold_pct, 1.5);
    const std::string path = DataFile("case.kds");
    ASSERT_TRUE(source->SavePresetXML(*source, path, "Case", false, false, nullptr));
    std::string bytes = ReadFile(path);
    if (*c.from) {
      // Only the first match is replaced, except for "\n", where every newline becomes CR LF.
      // Skipping past the inserted text keeps the search off what was just written: a "\n" found
      // at 10 becomes "\r\n", and the next search starts at 12.
      for (size_t at = 0; (at = bytes.find(c.from, at)) != std::string::npos; at += std::strlen(c.to)) {
        bytes.replace(at, std::strlen(c.from), c.to);
        if (std::string(c.from) != "\n") break;
      }
    }
    WriteFile(path, bytes);

    RecordingHostLink link;
    auto target = MakeTestPlug(&link);
    // An accepted file holds the default mix mode, so an accepted load must visibly change Prio
    // back to AutoBal.
    HostSets(*target, kMixMode, kMixModePrio);  // a key-table parameter away from its default
    target->GetPreset(0)->SetName("Mine");
    // Only calls made by the load itself are to be counted.
    link.calls.clear();
    const std::vector<double> before = Values(*target);
    // A sentinel that shows whether a rejected load wrote the name out-parameter.
    std::string name = "untouched";
    const bool loaded = target->_LoadPresetXML(*target, path, name, false, false, false, false, nullptr);
    EXPECT_EQ(loaded, c.accepted);
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(target->GetParam(kNoiseGate_db)->Value(), -33.0);
      EXPECT_DOUBLE_EQ(target->GetParam(kHold_pct)->Value(), 1.5);
      EXPECT_EQ(target->GetParam(kMixMode)->Int(), kMixModeAutoBal);
      EXPECT_EQ(target->GetPresetName(0), "Case");
    } else {
      // Exact equality: a rejected file may not change any value, not even slightly.
      EXPECT_EQ(Values(*target), before);
      EXPECT_EQ(name, "untouched");
      EXPECT_EQ(target->GetPresetName(0), "Mine");
      // A rejected load may not notify the host of anything.
      EXPECT_TRUE(link.calls.empty());
    }
  }
}

TEST_F(PresetFileTest, MissingKeyParametersLoadAtTheirDefaultsAndFilteringKeepsTheRest) {
  DocText doc;
  // The file holds only two parameters, so every other parameter is decided by the
  // missing-parameter rule.
  doc.params = Param("Mix Mode", "1") + Param("Plugin Mode", "2");
  const std::string path = DataFile("Partial.kds");
  WriteFile(path, doc.Build());
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered);
    auto target = MakeTestPlug();
    HostSets(*target, kNoiseGate_db, -10.0);    // in the key table: back to its default
    HostSets(*target, kChannelCount, 3);        // outside it: kept
    // This channel weight returns to 0.0, so it behaves like a key-table parameter.
    HostSets(*target, ChannelParam(9, kChWeight), 6.0);
    std::string name;
    ASSERT_TRUE(target->_LoadPresetXML(*target, path, name, false, false, filtered, false, nullptr));
    EXPECT_DOUBLE_EQ(target->GetParam(kNoiseGate_db)->Value(), -90.0);
    EXPECT_DOUBLE_EQ(target->GetParam(ChannelParam(9, kChWeight))->Value(), 0.0);
    EXPECT_EQ(target->GetParam(kMixMode)->Int(), 1);
    EXPECT_EQ(target->GetParam(kChannelCount)->Int(), 3);
    // Filtering skips Plugin Mode even though the file has it, so both the parameter and its
    // mirror stay at 0.
    EXPECT_EQ(target->GetParam(kPluginMode)->Int(), filtered ? 0 : 2);
    EXPECT_EQ(target->mPluginMode, filtered ? 0 : 2);
  }
}

TEST_F(PresetFileTest, ScanOnlyAndForceModes) {
  DocText doc;
  doc.presetName = "Forced";
  doc.params = Param("Mix Mode", "1") + Param("Plugin Mode", "2");
  const std::string path = DataFile("Modes.kds");
  WriteFile(path, doc.Build());

  // DispatchRecordingPlug logs each OnParamChange, so it can show that a forced load dispatches
  // nothing.
  DispatchRecordingPlug target;
  const std::vector<double> before = Values(target);
  std::string name;
  // The scan-only load only reports the file's name.
  EXPECT_TRUE(target._LoadPresetXML(target, path, name, false, true, false, false, nullptr));
  EXPECT_EQ(name, "Forced");
  EXPECT_EQ(Values(target), before);

  // Force (which wins over scan-only) sets the parameters, re-captures the slot under the
  // file's name and dispatches nothing.
  EXPECT_TRUE(target._LoadPresetXML(target, path, name, true, true, true, false, nullptr));
  // The filter flag is set here too, yet Plugin Mode takes the file's 2.
  EXPECT_EQ(target.GetParam(kPluginMode)->Int(), 2);
  // The mirror stays at 0 because the forced load calls no OnParamChange to update it.
  EXPECT_EQ(target.mPluginMode, 0);
  EXPECT_TRUE(target.dispatched.empty());
  EXPECT_EQ(target.GetPresetName(0), "Forced");
  auto other = MakeTestPlug();
  // The re-captured slot carries the forced values into another instance through copy and restore.
  other->CopyPresetToSlot(*target.GetPreset(0), 0);
  EXPECT_TRUE(other->RestorePreset(0));
  EXPECT_EQ(other->GetParam(kPluginMode)->Int(), 2);
}

TEST_F(PresetFileTest, DefaultFileAndItsName) {
  HostSets(*plug, kMixMode, kMixModePrio);
  plug->GetPreset(0)->SetName("Something");
  // Whatever the current slot is called, the default file is saved under the name Init.
  ASSERT_TRUE(plug->SaveDefaultPresetXML(*plug, plug->PresetPath(), false, false, nullptr));
  const std::string bytes = ReadFile(plug->PresetPath() + "/default.kds");
  EXPECT_NE(bytes.find("<Preset name=\"Init\">"), std::string::npos);

  auto fresh = MakeTestPlug();  // loads the file at construction
  EXPECT_EQ(fresh->GetParam(kMixMode)->Int(), kMixModePrio);
  EXPECT_EQ(fresh->GetPresetName(0), "Init");
}

// Every failure here must return false without creating anything.
TEST_F(PresetFileTest, SavesThatCannotOpenAndLoadsOfMissingFilesFail) {
  std::string name;
  // The save does not create the missing folders.
  EXPECT_FALSE(plug->SavePresetXML(*plug, DataFile("no/such/folder.kds"), "x", false, false, nullptr));
  EXPECT_FALSE(plug->_LoadPresetXML(*plug, DataFile("missing.kds"), name, false, false, false, false, nullptr));
  // A folder in place of a file fails the load.
  EXPECT_FALSE(plug->_LoadPresetXML(*plug, plug->DataPath(), name, false, false, false, false, nullptr));
  std::vector<double> values(kNumParams, 7.0);
  EXPECT_FALSE(plug->LoadPresetXML2ParamArray(*plug, DataFile("missing.kds"), values, name, false));
  // A failed array load leaves the caller's array exactly as it was.
  EXPECT_EQ(values, std::vector<double>(kNumParams, 7.0));
}

TEST_F(PresetFileTest, FilteredSaveAndDataElement) {
  const std::string path = DataFile("Keys.kds");
  // Both flags true, plus a data text: a filtered save that also writes a Data element.
  ASSERT_TRUE(plug->SavePresetXML(*plug, path, "Keys", true, true, "free text"));
  const std::string bytes = ReadFile(path);
  // The filtered save leaves out Plugin Mode, which is not in the key table.
  EXPECT_EQ(bytes.find("Plugin Mode"), std::string::npos);
  EXPECT_NE(bytes.find("    <PluginVersion>v2.1.0</PluginVersion>\n    <Data>free text</Data>\n"), std::string::npos);
  size_t params = 0;
  // Counts each "<Param " opening; moving one past a match keeps it from being counted again.
  for (size_t at = 0; (at = bytes.find("<Param ", at)) != std::string::npos; ++at) ++params;
  // A filtered file holds exactly the key-table parameters.
  EXPECT_EQ(params, size_t(kNumXMLParamKeys));
  std::string name, data;
  // Scan-only together with read-data fills the data string without setting any parameter.
  EXPECT_TRUE(plug->_LoadPresetXML(*plug, path, name, false, true, false, true, &data));
  EXPECT_EQ(data, "free text");
}

TEST_F(PresetFileTest, ValueArrayTakesFileValuesUnclampedAndDefaultsForKeys) {
  DocText doc;
  // The preset name is written directly as a Windows-1252 byte.
  doc.presetName = "K\xF6ln";
  doc.params = Param("NoiseGate", "-500") + Param("Plugin Mode", "4") + Param("Hold", "1.5");
  const std::string path = DataFile("Array.kds");
  WriteFile(path, doc.Build());
  for (bool filter : {false, true}) {
    std::vector<double> values(kNumParams, 7.0);
    std::string name;
    ASSERT_TRUE(plug->LoadPresetXML2ParamArray(*plug, path, values, name, filter));
    EXPECT_EQ(name, "K\xF6ln");  // as stored: the caller converts it
    // -500 lies below the NoiseGate range, and the array takes it unclamped.
    EXPECT_DOUBLE_EQ(values[kNoiseGate_db], -500.0);
    EXPECT_DOUBLE_EQ(values[kHold_pct], 1.5);
    // Mix Mode is absent from the file but in the key table, so it is set to its default.
    EXPECT_DOUBLE_EQ(values[kMixMode], kMixModeAutoBal);  // key table: its default
    // With the filter on, Plugin Mode is skipped, and the sentinel 7.0 stays.
    EXPECT_DOUBLE_EQ(values[kPluginMode], filter ? 7.0 : 4.0);
    EXPECT_DOUBLE_EQ(values[kChannelCount], 7.0);         // outside the key table: untouched
  }
  // Loading into an array leaves the instance's own parameters at their defaults.
  EXPECT_DOUBLE_EQ(plug->GetParam(kNoiseGate_db)->Value(), -90.0);
}

TEST_F(PresetFileTest, PluginNameCheckAndParameterLookup) {
  EXPECT_TRUE(plug->CheckPluginName(*plug, "Varnolt"));
  // The former name is accepted, but both names must match exactly, with case and trailing space
  // counting.
  EXPECT_TRUE(plug->CheckPluginName(*plug, "Ostrel"));
  EXPECT_FALSE(plug->CheckPluginName(*plug, "ostrel"));
  EXPECT_FALSE(plug->CheckPluginName(*plug, "Varnolt "));
  EXPECT_FALSE(plug->CheckPluginName(*plug, nullptr));
  EXPECT_EQ(plug->GetParamIdxByName(*plug, "PreGain Ch1"), ChannelParam(0, kChPreGain));
  EXPECT_EQ(plug->GetParamIdxByName(*plug, "Reverse Mixing Off/On"), kReverseMixing);
  // Name lookup is case-sensitive, and an unknown name gives -1.
  EXPECT_EQ(plug->GetParamIdxByName(*plug, "pregain ch1"), -1);
  EXPECT_EQ(plug->GetParamIdxByName(*plug, "Fixed GUI Scale"), -1);
}

}  // namespace
}  // namespace varnolt::test
