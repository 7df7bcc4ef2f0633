// What the plug-in does with files in its folders that are not what they seem: FIFOs, links to
// devices, links that lead out of the folder, and writes that fail half-way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/plugin/persistence/PersistenceFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WithoutFileOverride.h"

namespace varnolt::test {
namespace {

namespace fs = std::filesystem;

using DataFileSafetyTest = PersistenceTest;

// Something in place of a file, made at a path.
struct Impostor {
  const char* what;
  const char* stem;  // a file name for it
  std::function<void(const std::string& path)> make;
};

// A FIFO can block an open for reading until a writer appears. Reads from /dev/zero and
// /dev/urandom never reach end of file. A folder cannot be read as a file at all. Any of these can
// hang or fail a naive read.
const Impostor kImpostors[] = {
    {"a FIFO", "fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"a link to /dev/zero", "zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"a link to /dev/urandom", "urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); }},
    {"a folder", "folder", [](const std::string& p) { fs::create_directory(p); }},
};

// Every file a new instance reads: the settings file and its format's default preset.
TEST_F(DataFileSafetyTest, InstanceCreationSkipsWhatIsNotARegularFile) {
  const std::string files[] = {plug->DataPath() + "/plugin.ini", plug->PresetPath() + "/default.kds"};
  for (const std::string& file : files) {
    for (const Impostor& impostor : kImpostors) {
      SCOPED_TRACE(file + " is " + impostor.what);
      impostor.make(file);
      // Creation runs in a child process, so a hang shows up as kTimedOut instead of stalling the
      // whole run.
      const int rc = RunInChild([] {
        auto fresh = MakeTestPlug();
        // The child exits with 0 only when the instance was built with its UI and its first preset
        // is the default "Init", meaning the impostor was passed over.
        return fresh->HasUI() && std::string(fresh->GetPresetName(0)) == "Init" ? 0 : 1;
      });
      EXPECT_EQ(rc, 0) << (rc == kTimedOut ? "instance creation hung" : "instance creation failed");
      // remove_all deletes a link itself, not the device it points to. Clearing the path here lets
      // the next impostor be made at the same place.
      fs::remove_all(file);
    }
  }
}

// The preset menu's load and scan, and the reads behind a user preset.
TEST_F(DataFileSafetyTest, PresetReadsSkipWhatIsNotARegularFile) {
  DocText good;
  good.presetName = "Good";
  good.params = Param("NoiseGate", "-12");
  // A real preset sits next to the impostors, so a correct rescan lists exactly one entry, "Good".
  WriteFile(DataFile("good.kds"), good.Build());
  std::vector<std::string> impostors;
  for (const Impostor& impostor : kImpostors) {
    // The impostors get the .kds extension so the scan treats them as preset candidates.
    impostors.push_back(DataFile(std::string(impostor.stem) + ".kds"));
    impostor.make(impostors.back());
  }
  for (const std::string& path : impostors) {
    SCOPED_TRACE(path);
    const int rc = RunInChild([&] {
      std::string name;
      std::vector<double> values(kNumParams, 7.0);
      const bool loaded = plug->_LoadPresetXML(*plug, path, name, false, false, false, false, nullptr);
      const bool read = plug->LoadPresetXML2ParamArray(*plug, path, values, name, false);
      plug->RescanUserPresets();
      const bool listed = plug->mPresetStore.mUserPresets.size() == 1 &&
                          plug->mPresetStore.mUserPresets[0]->mName == "Good";
      // This is a bit mask in which 0 means all three steps behaved. For example, an impostor that
      // was read into the array while the list stayed right gives 2.
      return (loaded ? 1 : 0) | (read ? 2 : 0) | (listed ? 0 : 4);
    });
    EXPECT_EQ(rc, 0) << (rc == kTimedOut ? "the read hung" : "1: loaded, 2: read, 4: list wrong");
  }
}

// The bytes of a file, or "(link)" for a link.
std::string Content(const std::string& path) {
  // is_symlink does not follow the link, so a link's target is never read here.
  return fs::is_symlink(path) ? "(link)" : ReadFile(path);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  // Sorting makes two listings comparable, because directory_iterator visits entries in no fixed
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

// A save replaces the file whole or not at all, and never writes through a link.
TEST_F(DataFileSafetyTest, SavesReplaceTheFileWholeOrNotAtAll) {
  // The file one level above the data folder, where the escaping links point.
  const std::string outside = plug->DataPath() + "/../outside.txt";
  auto source = MakeTestPlug();
  HostSets(*source, kNoiseGate_db, -30.0);
  struct Case {
    const char* what;
    std::string target;
    std::function<void()> prepare;
    std::function<bool(Varnolt&)> save;  // run in a child process
    bool saved;
  };
  auto saveAs = [](const std::string& path) {
    return [path](Varnolt& p) { return p.SavePresetXML(p, path, "Saved", false, false, nullptr); };
  };
  const std::string kept = DataFile("keep.kds");
  const Case cases[] = {
      {"a link to a file outside the folder", DataFile("victim.kds"),
       [&] { fs::create_symlink(outside, DataFile("victim.kds")); }, saveAs(DataFile("victim.kds")), true},
      {"the default preset as a link outside", plug->PresetPath() + "/default.kds",
       [&] { fs::create_symlink(outside, plug->PresetPath() + "/default.kds"); },
       [&](Varnolt& p) { return p.SaveDefaultPresetXML(p, p.PresetPath(), false, false, nullptr); }, true},
      {"a disk that fills after 4 kB", kept, [] {},
       [&](Varnolt& p) {
         // Past RLIMIT_FSIZE, a write raises SIGXFSZ, which by default kills the process. Ignoring
         // the signal makes the write fail with EFBIG instead, so the save itself must notice the
         // error.
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{4096, 4096};
         setrlimit(RLIMIT_FSIZE, &limit);
         return p.SavePresetXML(p, kept, "Saved", false, false, nullptr);
       },
       false},
      {"a read-only folder", DataFile("ro/keep.kds"),
       [&] {
         fs::create_directory(DataFile("ro"));
         // The old file is written before the folder loses write permission, so there is something
         // for the failed save to preserve.
         ASSERT_TRUE(source->SavePresetXML(*source, DataFile("ro/keep.kds"), "Keep", false, false, nullptr));
         chmod(DataFile("ro").c_str(), 0555);
       },
       [&](Varnolt& p) {
         WithoutFileOverride asUser;
         return p.SavePresetXML(p, DataFile("ro/keep.kds"), "Saved", false, false, nullptr);
       },
       false},
      {"a folder in the way", DataFile("folder.kds"), [&] { fs::create_directory(DataFile("folder.kds")); },
       saveAs(DataFile("folder.kds")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The outside file and keep.kds are rewritten on every pass, so no case sees what an earlier
    // one left behind.
    WriteFile(outside, "outside text");
    ASSERT_TRUE(source->SavePresetXML(*source, kept, "Keep", false, false, nullptr));
    c.prepare();
    const std::string before = Content(c.target);
    const std::string folder = fs::path(c.target).parent_path();
    // The listing taken before the save catches temporary files that a save might leave behind.
    const std::vector<std::string> entriesBefore = FolderEntries(folder);

    // The save runs in a child process, so the file-size limit and the ignored signal there never
    // reach the test process.
    const int rc = RunInChild([&] { return c.save(*plug) ? 1 : 0; });
    ASSERT_NE(rc, kTimedOut);
    EXPECT_EQ(rc, c.saved ? 1 : 0);
    EXPECT_TRUE(ReadFile(outside) == "outside text") << "the file outside the folder is untouched";
    EXPECT_EQ(FolderEntries(folder), entriesBefore) << "a save leaves no other file behind";
    if (c.saved) {
      // A successful save must put a regular file in place of the link instead of writing through
      // it to the target outside.
      EXPECT_FALSE(fs::is_symlink(c.target));
      std::string name;
      std::vector<double> values(kNumParams, 0.0);
      EXPECT_TRUE(plug->LoadPresetXML2ParamArray(*plug, c.target, values, name, false));
      // The save was made from plug, so the file must hold plug's own NoiseGate value, not the
      // source's -30.
      EXPECT_DOUBLE_EQ(values[kNoiseGate_db], plug->GetParam(kNoiseGate_db)->Value());
    } else {
      EXPECT_TRUE(Content(c.target) == before) << "the old file stays as it was";
    }
    // This runs on every pass. Write permission must come back before remove_all can delete
    // anything inside ro, and on passes without ro both calls simply fail.
    chmod(DataFile("ro").c_str(), 0755);
    fs::remove_all(DataFile("ro"));
    fs::remove_all(c.target);
  }
  fs::remove(outside);
}

}  // namespace
}  // namespace varnolt::test
