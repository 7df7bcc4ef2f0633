/*
 * Checks a new plug-in instance: the identity, version, size limits and I/O layouts a host reads,
 * the parameter defaults, and the mirrors a reset pass sets. It also checks that instances built
 * on several threads at once come out whole, and covers the edge cases of the StartsWith helper.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/PluginFixture.h"

namespace varnolt::test {
namespace {

TEST(Instance, ConfigurationAsAHostSeesIt) {
  auto plug = MakeTestPlug();
  EXPECT_STREQ(plug->GetPluginName(), "Varnolt");
  EXPECT_STREQ(plug->GetMfrName(), "Keldrith");
  EXPECT_EQ(plug->GetPluginVersion(false), 0x20100);
  EXPECT_EQ(plug->GetPluginVersionStr(), "v2.1.0");
  EXPECT_EQ(plug->GetUniqueID(), iplug::FourCC("Kd54"));
  EXPECT_EQ(plug->GetMfrID(), iplug::FourCC("KLDR"));
  EXPECT_EQ(plug->GetAPI(), kFormat.api);
  EXPECT_EQ(plug->NPresets(), 1);
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_EQ(plug->GetHost(), kHostUninit);
  const auto& cfg = plug->GetConfig();
  EXPECT_EQ(cfg.plugWidth, 875);
  EXPECT_EQ(cfg.plugHeight, 580);
  // The limits run from half the default size, rounded down (875 gives 437), to twice the default
  // size.
  EXPECT_EQ(cfg.plugMinWidth, 437);
  EXPECT_EQ(cfg.plugMaxWidth, 1750);
  EXPECT_EQ(cfg.plugMinHeight, 290);
  EXPECT_EQ(cfg.plugMaxHeight, 1160);
  EXPECT_TRUE(plug->HasUI());

  const auto& io = plug->GetIOConfigs();
  // The list of I/O layouts depends on the plug-in format under test: 18 layouts for VST2, 2
  // otherwise.
  if (kFormat.api == iplug::kAPIVST2) {
    ASSERT_EQ(io.size(), 18u);
    EXPECT_EQ(io[16].NIn(), 32);
    EXPECT_EQ(io[17].NOut(), 64);
  } else {
    ASSERT_EQ(io.size(), 2u);
    EXPECT_EQ(io[0].NIn(), 1);
    EXPECT_EQ(io[1].NOut(), 2);
  }
}

TEST(Instance, DefaultsOfANewInstance) {
  auto plug = MakeTestPlug();
  EXPECT_EQ(plug->GetParam(kChannelCount)->Value(), 7);
  EXPECT_EQ(plug->GetParam(kMixMode)->Value(), 2);
  EXPECT_EQ(plug->GetParam(kNoiseGate_db)->Value(), -90);
  EXPECT_EQ(plug->GetParam(kModeratorAtt_db)->Value(), -12);
  EXPECT_EQ(plug->GetParam(kAttack_pct)->Value(), 0.3);
  EXPECT_EQ(plug->GetParam(kRelease_pct)->Value(), 0.3);
  EXPECT_EQ(plug->GetParam(kHold_pct)->Value(), 0.0);
  EXPECT_EQ(plug->GetParam(kPreFilterActive)->Value(), 1);
  EXPECT_EQ(plug->GetParam(kEnableDAWSync)->Value(), 1);
  // Every per-channel parameter, from the first Mod. switch to the last weight, starts at 0.
  for (int i = kModMode0; i <= kWeight31; ++i) EXPECT_EQ(plug->GetParam(i)->Value(), 0.0) << i;
  EXPECT_EQ(plug->mGUIScale, 1.0);
  EXPECT_EQ(plug->mModeratorChannel, 0);
  EXPECT_EQ(plug->ExtraParamBase(), 322);
  // A reset pass leaves every mirror equal to its parameter.
  plug->OnParamReset(iplug::kReset);
  EXPECT_EQ(plug->mMixMode, 2);
  EXPECT_EQ(plug->mChannelCount, 7);
}

TEST(Instance, ConcurrentMakePlugGivesCompleteInstances) {
  constexpr int kThreads = 8;
  std::vector<Varnolt*> made(kThreads, nullptr);
  std::vector<std::thread> threads;
  // Eight threads call MakePlug at the same time. Each result must have all 309 parameters and the
  // last channel's names in place, and is deleted here because MakePlug returns raw pointers.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { made[t] = MakePlug(iplug::InstanceInfo{}); });
  for (auto& th : threads) th.join();
  for (Varnolt* p : made) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->NParams(), 309);
    EXPECT_EQ(p->ExtraParamBase(), 322);
    EXPECT_EQ(p->GetParam(kOutStrength_db31)->GetName(), "OUT:Ch32 Strength");
    delete p;
  }
}

// The cases show that an empty prefix matches only non-empty text, and a null or empty text never
// matches. A prefix longer than the text fails, and case is ignored only when the flag is set.
TEST(Instance, StartsWith) {
  struct Case {
    const char* text;
    const char* prefix;
    bool ignoreCase;
    bool result;
  } cases[] = {
      {"Abc", "ab", true, true}, {"Abc", "ab", false, false}, {"ab", "abc", false, false},
      {"", "", false, false},    {nullptr, "", false, false}, {"x", "", false, true},
      {"abc", "abc", false, true}, {"ABC", "abc", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartsWith(c.text, c.prefix, c.ignoreCase), c.result)
        << (c.text ? c.text : "(null)") << " / " << c.prefix << " / " << c.ignoreCase;
}

}  // namespace
}  // namespace varnolt::test
