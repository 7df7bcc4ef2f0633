// The factory as a host sees it through GetPluginFactory.
#include "tests/vst3/HostTool.h"

namespace vst3test {
namespace {

// The info command prints one "key: value" line per field of the factory and its class; each
// expected line must appear somewhere in the output, in any order, so extra lines do not fail the
// test.
TEST(Vst3Factory, ReportsMakerAndTheOneEffectClass) {
  const ToolResult r = RunTool({"info", Bundle()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> expected = {
      "format: VST3",
      "vendor: Keldrith",
      "url: https://keldrith.example",
      "email: support@keldrith.example",
      "flags: 16",  // unicode only
      "classes: 1",
      "class 0 cid: 0DE7AEF2DE004E4F4B4C44524B643534",
      "class 0 category: Audio Module Class",
      "class 0 name: Varnolt",
      "class 0 vendor: ",  // hosts fall back to the factory's vendor
      "class 0 version: 2.1.0",
      "class 0 sdk: VST 3.6.13",
      "class 0 subcategories: Fx|Tools",
      "class 0 cardinality: 2147483647",
      "class 0 flags: 2",
  };
  for (const auto& line : expected) EXPECT_TRUE(r.Has(line)) << "missing: " << line << "\n" << r.out;
}

// The tool calls GetPluginFactory twice; the second call must return the same object, with its
// reference count raised to two.
TEST(Vst3Factory, SecondCallSharesTheFactoryWithOneMoreReference) {
  const ToolResult r = RunTool({"info", Bundle()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.Has("factory_same_object: yes")) << r.out;
  EXPECT_TRUE(r.Has("factory_refcount_after_second_call: 2")) << r.out;
}

TEST(Vst3Factory, ExportsOnlyItsEntryPoints) {
  const std::string so = Bundle() + "/Contents/x86_64-linux/Varnolt.so";
  // Only defined dynamic symbols are listed; stderr is merged, so an nm error turns up as stray
  // names in the comparison.
  FILE* p = popen(("nm -D --defined-only " + Quote(so) + " 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::stringstream ss(line);
    std::string addr, type, name;
    // Lines with fewer than three fields (address, type, name) are skipped.
    if (ss >> addr >> type >> name) names.push_back(name);
  }
  pclose(p);
  // Sorting removes nm's output order, so the five names must match exactly as a set, with nothing
  // more exported.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ExitDll", "GetPluginFactory", "InitDll", "ModuleEntry", "ModuleExit"}));
}

}  // namespace
}  // namespace vst3test
