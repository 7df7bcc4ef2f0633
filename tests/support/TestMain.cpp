#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// Every test binary keeps its data folder in a fresh temporary place, never in the user's.
int main(int argc, char** argv) {
  char tmpl[] = "/tmp/varnolt-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) return 1;
  setenv("XDG_DATA_HOME", dir, 1);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(dir);
  return rc;
}
