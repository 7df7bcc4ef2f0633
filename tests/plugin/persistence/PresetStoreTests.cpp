/*
 * Tests the preset store: the factory list and the init preset, recalling list presets, building
 * presets from named parameters or files, the default file loaded at construction, and the user
 * presets found in the data folder. The helpers move five set-up parameters off their defaults and
 * then check them, which separates what a recall resets from what it keeps. A user preset scan
 * lists files by file name and reads only their headers. Recalling a user preset reads its file
 * again at that moment, so later edits count and a file that fails the full read changes nothing.
 */
#include <filesystem>

#include "tests/plugin/persistence/PersistenceFixture.h"
#include "tests/support/RecordingHostLink.h"

namespace varnolt::test {
namespace {

using PresetStoreTest = PersistenceTest;

// Names in list order, so the tests can compare the order too.
std::vector<std::string> Names(const std::vector<std::unique_ptr<iplug::IPreset>>& list) {
  std::vector<std::string> names;
  for (const auto& p : list) names.push_back(p->mName);
  return names;
}

// Finds a factory preset by exact name; an unknown name throws, which fails the test.
const iplug::IPreset& Factory(Varnolt& plug, const char* name) {
  for (const auto& p : plug.mPresetStore.mFactoryPresets)
    if (p->mName == name) return *p;
  throw std::runtime_error(name);
}

// The set-up parameters a chosen preset leaves alone, moved away from their defaults.
void MoveSetUpParameters(Varnolt& plug) {
  HostSets(plug, kPluginMode, 3);
  HostSets(plug, kChannelCount, 12);
  // GUI Scale is set with the UI as its source.
  HostSets(plug, kGUIScale, 1.5, iplug::kUI);
  HostSets(plug, kReverseMixing, 1);
  HostSets(plug, kOutStrength_db0 + 2, -20.0);
}

// When moved is false, the defaults are expected: mode 0, 7 channels, scale 1.0, reverse mixing
// off, and -144 dB output strength.
void ExpectSetUpParametersMoved(const Varnolt& plug, bool moved) {
  EXPECT_EQ(plug.GetParam(kPluginMode)->Int(), moved ? 3 : 0);
  EXPECT_EQ(plug.GetParam(kChannelCount)->Int(), moved ? 12 : 7);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGUIScale)->Value(), moved ? 1.5 : 1.0);
  EXPECT_EQ(plug.GetParam(kReverseMixing)->Int(), moved ? 1 : 0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kOutStrength_db0 + 2)->Value(), moved ? -20.0 : -144.0);
}

TEST_F(PresetStoreTest, FactoryPresetsInMenuOrderAndTheCurrentPresetIsInit) {
  EXPECT_EQ(Names(plug->mPresetStore.mFactoryPresets),
            (std::vector<std::string>{"Init", "Normal Mixing", "Auto Mixing", "Auto Balanced Mixing", "Prio Mixing"}));
  EXPECT_EQ(plug->mPresetStore.mInitPreset.mName, "Init");
  // Both the store's init preset and slot 0 must be marked initialized at construction.
  EXPECT_TRUE(plug->mPresetStore.mInitPreset.mInitialized);
  EXPECT_EQ(plug->GetPresetName(0), "Init");
  EXPECT_TRUE(plug->GetPreset(0)->mInitialized);
}

struct MixingCase {
  const char* name;
  int mixMode;
  double balance;
};

// Each factory mixing preset with the mix mode and balance strength it must set.
const MixingCase kMixingCases[] = {
    {"Normal Mixing", kMixModeOff, 0.0},
    {"Auto Mixing", kMixModeAuto, 0.5},
    {"Auto Balanced Mixing", kMixModeAutoBal, 0.0},
    {"Prio Mixing", kMixModePrio, 0.0},
};

TEST_F(PresetStoreTest, MixingPresetsSetTheMixAndLeaveTheSetUpAlone) {
  for (const MixingCase& c : kMixingCases) {
    SCOPED_TRACE(c.name);
    RecordingHostLink link;
    auto target = MakeTestPlug(&link);
    MoveSetUpParameters(*target);
    HostSets(*target, ChannelParam(20, kChPan), 40.0);  // channels beyond 16 take their defaults
    HostSets(*target, ChannelParam(2, kChMute), 1);
    HostSets(*target, kPreFilterActive, 0);
    link.calls.clear();
    // Every mixing preset shares the gate, filter, moderator, attack and release values checked
    // below.
    target->RecallListPreset(Factory(*target, c.name));

    EXPECT_EQ(target->GetParam(kMixMode)->Int(), c.mixMode);
    EXPECT_EQ(target->mMixMode, c.mixMode);
    EXPECT_DOUBLE_EQ(target->GetParam(kBalanceStrength)->Value(), c.balance);
    EXPECT_DOUBLE_EQ(target->GetParam(kNoiseGate_db)->Value(), -48.0);
    EXPECT_DOUBLE_EQ(target->mNoiseGateDb, -48.0);
    EXPECT_EQ(target->GetParam(kPreFilterActive)->Int(), 1);
    EXPECT_DOUBLE_EQ(target->GetParam(kModeratorAtt_db)->Value(), -12.0);
    EXPECT_DOUBLE_EQ(target->GetParam(kAttack_pct)->Value(), 0.3);
    EXPECT_DOUBLE_EQ(target->GetParam(kRelease_pct)->Value(), 0.3);
    // A preset resets per-channel settings such as the mute on channel 2.
    EXPECT_EQ(target->GetParam(ChannelParam(2, kChMute))->Int(), 0);
    EXPECT_DOUBLE_EQ(target->GetParam(ChannelParam(20, kChPan))->Value(), 0.0);
    // The set-up parameters keep the values they were moved to.
    ExpectSetUpParametersMoved(*target, true);
    EXPECT_EQ(target->GetPresetName(0), c.name);
    // The restore filter flag is off again after the recall.
    EXPECT_FALSE(target->mPresetStore.mFilterStateRestore);
    EXPECT_GE(link.Of("param").size(), size_t(kNumParams));
  }
}

TEST_F(PresetStoreTest, FactoryInitKeepsTheSetUpResetToDefaultDoesNot) {
  for (bool resetToDefault : {false, true}) {
    auto target = MakeTestPlug();
    MoveSetUpParameters(*target);
    HostSets(*target, kMixMode, kMixModePrio);
    // The store's mInitPreset stands for a reset to defaults; the factory Init is the menu entry.
    target->RecallListPreset(resetToDefault ? target->mPresetStore.mInitPreset : Factory(*target, "Init"));
    EXPECT_EQ(target->GetParam(kMixMode)->Int(), kMixModeAutoBal);
    ExpectSetUpParametersMoved(*target, !resetToDefault);
    // The Plugin Mode mirror follows whichever value the recall left.
    EXPECT_EQ(target->mPluginMode, resetToDefault ? 0 : 3);
  }
}

TEST_F(PresetStoreTest, NamedAndFilePresetsCarryEveryParameter) {
  auto source = MakeTestPlug();
  SetAllOffDefault(*source);
  const std::vector<double> values = Values(*source);
  std::vector<NamedParam> named;
  for (int i = 0; i < kNumParams; ++i) named.push_back({i, values[i]});
  named.push_back({kNoiseGate_db, values[kNoiseGate_db]});  // a repeated index: the later pair counts

  const std::string path = DataFile("Every.kds");
  ASSERT_TRUE(source->SavePresetXML(*source, path, "Every", false, false, nullptr));
  iplug::IPreset fromFile;
  // The file is read into a free-standing preset rather than into the plug-in.
  plug->MakePresetFromFile(&fromFile, path, false);
  EXPECT_EQ(fromFile.mName, "Every");
  iplug::IPreset* fromNames = plug->MakePresetFromNamedParams("Named", named);
  ASSERT_NE(fromNames, nullptr);
  // A preset made from named parameters is appended to the factory list and returned.
  EXPECT_EQ(plug->mPresetStore.mFactoryPresets.back().get(), fromNames);
  // Compared with a fresh instance: building either preset changed none of plug's parameters.
  EXPECT_EQ(Values(*plug), Values(*MakeTestPlug()));  // making presets leaves the parameters alone

  // Both presets are restored into slot 0 of new instances and must reproduce every value.
  for (const iplug::IPreset* preset : {fromNames, &fromFile}) {
    auto target = MakeTestPlug();
    target->CopyPresetToSlot(*preset, 0);
    ASSERT_TRUE(target->RestorePreset(0));
    ExpectSameValues(Values(*target), values);
    EXPECT_EQ(target->GetPresetName(0), preset->mName);
  }
}

TEST_F(PresetStoreTest, DefaultFileAtConstructionReachesTheGuiScale) {
  {
    // Without a default file, a new instance has the defaults and a scale of 1.0.
    auto fresh = MakeTestPlug();
    EXPECT_DOUBLE_EQ(fresh->mGUIScale, 1.0);
    EXPECT_EQ(Values(*fresh), Values(*plug));
  }
  DocText doc;
  doc.params = Param("GUI Scale", "1.5") + Param("Channel Count", "3");
  // default.kds in the preset folder is loaded by each instance made after it is written.
  WriteFile(plug->PresetPath() + "/default.kds", doc.Build());
  auto fresh = MakeTestPlug();
  EXPECT_DOUBLE_EQ(fresh->GetParam(kGUIScale)->Value(), 1.5);
  EXPECT_DOUBLE_EQ(fresh->mGUIScale, 1.5);
  EXPECT_EQ(fresh->GetParam(kChannelCount)->Int(), 3);
  // "Doc" is the DocText default name, taken from the file.
  EXPECT_EQ(fresh->GetPresetName(0), "Doc");
}

TEST_F(PresetStoreTest, UserPresetsListedInByteOrderByTheFileNameRules) {
  auto write = [&](const std::string& file, const std::string& presetName, const std::string& vendor = "Keldrith") {
    DocText doc;
    doc.presetName = presetName;
    doc.vendor = vendor;
    doc.params = Param("NoiseGate", "-12");
    WriteFile(DataFile(file), doc.Build());
  };
  // Of the files written below, rejected are: an empty stem, a trailing .bak, an extension with
  // more letters, a bare "kds", a foreign vendor, and a folder named like a preset together with
  // the file inside it.
  write("b.kds", "b");
  write("A.kds", "A");
  write("a.kds", "a");
  write("Z.kds", "Z");
  write(".kds", "dot");
  write("x.KDS", "upper case extension");
  write("backup.kds.bak", "backup");
  write("name.kdsx", "more letters");
  write("kds", "too short");
  write("foreign.kds", "foreign", "Someone");
  write("caf\xE9 name.kds", "K\xF6ln");  // a Windows-1252 name inside
  write("bom.kds", "marked");
  WriteFile(DataFile("bom.kds"), "\xEF\xBB\xBF" + ReadFile(DataFile("bom.kds")));  // as other editors save it
  std::filesystem::create_directory(DataFile("folder.kds"));
  write("folder.kds/inner.kds", "in a subfolder");

  // A stale entry that the rescan must drop.
  plug->mPresetStore.mUserPresets.push_back(std::make_unique<iplug::IPreset>());  // from an earlier scan
  plug->RescanUserPresets();
  // Listed by file-name bytes, not by preset name: capitals before small letters, bom.kds before
  // the Windows-1252 name, and x.KDS last, since the extension is matched without regard to case.
  EXPECT_EQ(Names(plug->mPresetStore.mUserPresets),
            (std::vector<std::string>{"A", "Z", "a", "b", "marked", "K\xC3\xB6ln", "upper case extension"}));

  auto target = MakeTestPlug();
  HostSets(*target, kPluginMode, 2);
  HostSets(*target, kMixMode, kMixModePrio);
  target->RescanUserPresets();
  // Entry 0 is A.kds; Mix Mode, absent from the file, returns to its default, while Plugin Mode is
  // kept.
  target->RecallUserPreset(0);
  EXPECT_DOUBLE_EQ(target->GetParam(kNoiseGate_db)->Value(), -12.0);
  EXPECT_EQ(target->GetParam(kMixMode)->Int(), kMixModeAutoBal);  // not in the file: its default
  EXPECT_EQ(target->GetParam(kPluginMode)->Int(), 2);
  EXPECT_EQ(target->GetPresetName(0), "A");
}

// Bytes this process has taken in through read() and its kind so far.
long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TEST_F(PresetStoreTest, OpeningTheMenuReadsOnlyWhatItShows) {
  auto source = MakeTestPlug();
  uintmax_t folderBytes = 0;
  for (int i = 0; i < 100; ++i) {
    char file[32], name[32];
    // Numbering from 1000 gives names of equal length, so byte order matches number order and
    // p1000, "Preset 0", is listed first.
    std::snprintf(file, sizeof file, "p%d.kds", 1000 + i);
    std::snprintf(name, sizeof name, "Preset %d", i);
    const std::string path = DataFile(file);
    ASSERT_TRUE(source->SavePresetXML(*source, path, name, false, false, nullptr));
    folderBytes += std::filesystem::file_size(path);
  }
  // A preset grown to about 1 MB by blank space inside its parameter list.
  std::string large = ReadFile(DataFile("p1000.kds"));
  // The spaces go after the header, so the large file's name is still read from its beginning.
  large.insert(large.find("<Param "), std::string(1000000, ' '));
  // Its file name sorts after every p file.
  WriteFile(DataFile("z large.kds"), large);
  folderBytes += large.size();

  const long long before = BytesReadSoFar();
  plug->RescanUserPresets();
  // The bytes read during the scan alone.
  const long long read = BytesReadSoFar() - before;
  // All 100 small files plus the large one are listed.
  ASSERT_EQ(plug->mPresetStore.mUserPresets.size(), 101u);
  EXPECT_EQ(plug->mPresetStore.mUserPresets.front()->mName, "Preset 0");

  // The longest name, every character escaped, still lies in what is read of a file.
  const std::string longest(255, '"');
  ASSERT_TRUE(source->SavePresetXML(*source, DataFile("long.kds"), longest, false, false, nullptr));
  std::string listed;
  EXPECT_TRUE(plug->ReadPresetName(*plug, DataFile("long.kds"), listed));
  EXPECT_EQ(listed, longest);
  // The folder is mostly the large file, so staying under a quarter rules out reading any file
  // whole.
  EXPECT_LT(read, static_cast<long long>(folderBytes / 4)) << "of " << folderBytes << " bytes in the folder";
}

TEST_F(PresetStoreTest, AChosenUserPresetIsReadFromItsFileAsItIsThen) {
  DocText mine;
  mine.presetName = "Mine";
  mine.params = Param("NoiseGate", "-12");
  WriteFile(DataFile("mine.kds"), mine.Build());
  DocText broken;  // a sound header before a parameter list that is not one
  broken.presetName = "Broken";
  broken.params = "            <Other name=\"NoiseGate\" val=\"-3\" />\n";
  WriteFile(DataFile("broken.kds"), broken.Build());
  plug->RescanUserPresets();
  // The broken file is listed, because the scan checks only the header.
  ASSERT_EQ(Names(plug->mPresetStore.mUserPresets), (std::vector<std::string>{"Broken", "Mine"}));

  // Changed after the menu opened: the choice takes the file as it is now.
  mine.presetName = "Mine Again";
  mine.params = Param("NoiseGate", "-20");
  WriteFile(DataFile("mine.kds"), mine.Build());
  // Entry 1 is mine.kds, since broken.kds sorts first.
  plug->RecallUserPreset(1);
  EXPECT_DOUBLE_EQ(plug->GetParam(kNoiseGate_db)->Value(), -20.0);
  EXPECT_EQ(plug->GetPresetName(0), "Mine Again");

  // A file that fails the full read recalls nothing.
  HostSets(*plug, kNoiseGate_db, -5.0);
  const std::vector<double> before = Values(*plug);
  // Entry 0, the broken file, fails the full read.
  plug->RecallUserPreset(0);
  EXPECT_EQ(Values(*plug), before);
  EXPECT_EQ(plug->GetPresetName(0), "Mine Again");
  std::filesystem::remove(DataFile("mine.kds"));
  // The listed file is gone, so the recall fails and changes nothing.
  plug->RecallUserPreset(1);
  EXPECT_EQ(Values(*plug), before);
}

TEST_F(PresetStoreTest, EmptyOrMissingDataFolderGivesNoUserPresets) {
  plug->RescanUserPresets();
  EXPECT_TRUE(plug->mPresetStore.mUserPresets.empty());
  // With the data folder itself gone, the scan yields an empty list.
  std::filesystem::remove_all(plug->DataPath());
  plug->RescanUserPresets();
  EXPECT_TRUE(plug->mPresetStore.mUserPresets.empty());
  // Both folders are put back for the rest of the run.
  IMPlugPaths::CreateFolder(plug->DataPath());
  IMPlugPaths::CreateFolder(plug->PresetPath());
}

TEST_F(PresetStoreTest, PresetCommandsNeedTheEditor) {
  DocText doc;
  doc.params = Param("Hold", "1");
  WriteFile(DataFile("One.kds"), doc.Build());
  for (int cmd : {kCmdLoadPreset, kCmdSavePreset, kCmdSaveDefaultPreset, kCmdRescanUserPresets})
    plug->OnParamChange(cmd, iplug::kUI, -1);
  EXPECT_FALSE(std::filesystem::exists(plug->PresetPath() + "/default.kds"));
  EXPECT_TRUE(plug->mPresetStore.mUserPresets.empty());
}

}  // namespace
}  // namespace varnolt::test
