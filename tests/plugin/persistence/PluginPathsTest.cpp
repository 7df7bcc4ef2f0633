#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "persistence/PluginPaths.h"
#include "tests/support/PluginFixture.h"

namespace varnolt::test {
namespace {

namespace fs = std::filesystem;

// Points the data folder at a fresh place for one test and restores it afterwards.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const fs::path& dir) : mOld(getenv("XDG_DATA_HOME")) { setenv("XDG_DATA_HOME", dir.c_str(), 1); }
  ~ScopedDataHome() { setenv("XDG_DATA_HOME", mOld.c_str(), 1); }

 private:
  std::string mOld;
};

fs::path FreshDir(const char* name) {
  fs::path p = fs::path(getenv("XDG_DATA_HOME")) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(PluginPaths, CreatesTheDataAndFormatFolders) {
  fs::path home = FreshDir("paths-create");
  ScopedDataHome scope(home);
  IMPlugPaths paths;
  paths.InitPaths("VST3");
  EXPECT_EQ(paths.mDataPath, (home / "Varnolt").string());
  EXPECT_EQ(paths.mPresetPath, (home / "Varnolt" / "VST3").string());
  EXPECT_TRUE(fs::is_directory(paths.mPresetPath));

  // An existing data folder is kept as it is; the missing format folder is added inside it.
  std::ofstream(home / "Varnolt" / "keep.kds") << "x";
  IMPlugPaths other;
  other.InitPaths("VST2");
  EXPECT_TRUE(fs::exists(home / "Varnolt" / "keep.kds"));
  EXPECT_TRUE(fs::is_directory(home / "Varnolt" / "VST2"));
}

// A fresh account has no data folder at all: every missing level is made, for the user alone;
// levels that exist keep their mode.
TEST(PluginPaths, MakesEveryMissingLevelForTheUserAlone) {
  struct Case {
    const char* what;
    const char* existing;  // under the fresh folder, made with mode 0755 beforehand ("" none)
    const char* dataHome;  // under the fresh folder
  } cases[] = {
      {"nested, nothing there", "", "a/b/c"},
      {"nested, the top there", "a", "a/b/c"},
      {"one level missing", "a/b/c", "a/b/c"},
  };
  for (const Case& c : cases) {
    const fs::path root = FreshDir("paths-missing");
    if (*c.existing) {
      fs::create_directories(root / c.existing);
      for (fs::path p = root / c.existing; p != root; p = p.parent_path()) chmod(p.c_str(), 0755);
    }
    ScopedDataHome scope(root / c.dataHome);
    IMPlugPaths paths;
    paths.InitPaths("AAX");
    EXPECT_TRUE(fs::is_directory(root / c.dataHome / "Varnolt" / "AAX")) << c.what;
    for (fs::path p = root / c.dataHome / "Varnolt" / "AAX"; p != root; p = p.parent_path()) {
      const bool existed = *c.existing && fs::path(c.existing).string().rfind(fs::relative(p, root).string(), 0) == 0;
      struct stat st {};
      ASSERT_EQ(stat(p.c_str(), &st), 0) << c.what << ": " << p;
      EXPECT_EQ(st.st_mode & 0777, existed ? 0755u : 0700u) << c.what << ": " << p;
    }
    EXPECT_EQ(paths.ReadIniInt("GUI", "HasUI", 1), 1);
  }
}

// Without XDG_DATA_HOME (or with a relative one, which the convention says to ignore) the data
// lives under HOME/.local/share, made when the account has none.
TEST(PluginPaths, AFreshHomeGetsItsLocalShare) {
  const fs::path home = FreshDir("paths-home");
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const std::string oldData = getenv("XDG_DATA_HOME");
  setenv("HOME", home.c_str(), 1);
  for (const char* dataHome : {static_cast<const char*>(nullptr), "relative/data"}) {
    fs::remove_all(home / ".local");
    if (dataHome) setenv("XDG_DATA_HOME", dataHome, 1);
    else unsetenv("XDG_DATA_HOME");
    IMPlugPaths paths;
    paths.InitPaths("VST3");
    EXPECT_EQ(paths.mPresetPath, (home / ".local/share/Varnolt/VST3").string());
    EXPECT_TRUE(fs::is_directory(paths.mPresetPath)) << (dataHome ? dataHome : "unset");
  }
  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

TEST(PluginPaths, AFileInTheWayIsLeftAlone) {
  fs::path dir = FreshDir("paths-file");
  std::ofstream(dir / "blocker") << "data";
  IMPlugPaths::CreateFolder((dir / "blocker").string());
  EXPECT_TRUE(fs::is_regular_file(dir / "blocker"));
}

TEST(PluginPaths, ReadIniInt) {
  struct Case {
    const char* content;
    int result;
  } cases[] = {
      {"HasUI=0\n", 0},
      {"HasUI=0\nHasUI=1\n", 1},
      {"HasUI =0\n", 1},
      {" HasUI=0\n", 1},
      {"hasui=0\n", 1},
      {"HasUI=0 ; off for now\n", 0},
      {"HasUI=-2\n", -2},
      {"HasUI=  7\n", 7},
      {"HasUI=\n", 1},
      {"HasUI=   \n", 1},
      {"[GUI]\nHasUI=0\n", 0},
      {"[GUI]\n", 1},
      {"\xEF\xBB\xBFHasUI=0\n", 1},
      {"Other=0\nHasUI=0", 0},
      {"", 1},
  };
  fs::path home = FreshDir("paths-ini");
  ScopedDataHome scope(home);
  IMPlugPaths paths;
  paths.InitPaths("VST3");
  for (const auto& c : cases) {
    std::ofstream(fs::path(paths.mDataPath) / "plugin.ini", std::ios::binary) << c.content;
    EXPECT_EQ(paths.ReadIniInt("GUI", "HasUI", 1), c.result) << c.content;
  }
  // A line longer than the read buffer is read in pieces; a piece that starts with the key counts.
  std::ofstream(fs::path(paths.mDataPath) / "plugin.ini", std::ios::binary)
      << std::string(2047, 'x') << "HasUI=0\n";
  EXPECT_EQ(paths.ReadIniInt("GUI", "HasUI", 1), 0);
  // A file far larger than any settings file is not one: it is skipped as if absent.
  std::ofstream(fs::path(paths.mDataPath) / "plugin.ini", std::ios::binary)
      << "HasUI=0\n" << std::string(1 << 20, '\n');
  EXPECT_EQ(paths.ReadIniInt("GUI", "HasUI", 1), 1);
}

TEST(PluginPaths, HasUIZeroTurnsTheEditorOff) {
  fs::path home = FreshDir("paths-hasui");
  ScopedDataHome scope(home);
  fs::create_directories(home / "Varnolt");
  std::ofstream(home / "Varnolt" / "plugin.ini") << "HasUI=0\n";
  EXPECT_FALSE(MakeTestPlug()->HasUI());
  std::ofstream(home / "Varnolt" / "plugin.ini") << "HasUI=1\n";
  EXPECT_TRUE(MakeTestPlug()->HasUI());
}

}  // namespace
}  // namespace varnolt::test
