// The VST2 editor requests a host makes without a window: the size before the editor opens,
// the host's display scale, refused opens, the idle request's work, and "plugin.ini" HasUI=0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/vst2/FakeVst2Host.h"

namespace varnolt::test {
namespace {

constexpr VstIntPtr kPreS = 0x50726553, kAeCs = 0x41654373;

// The rectangle the host gets, as width x height; 0 x 0 when refused.
std::pair<int, int> Rect(Vst2Plug& p) {
  ERect* r = nullptr;
  if (!p.Dispatch(effEditGetRect, 0, 0, &r) || !r) return {0, 0};
  return {r->right - r->left, r->bottom - r->top};
}

TEST(Vst2Editor, TheSizeIsAnsweredBeforeTheEditorOpensAndFollowsTheHostScale) {
  FakeVst2Host host;
  Vst2Plug p;
  EXPECT_TRUE(p.effect->flags & effFlagsHasEditor);
  EXPECT_EQ(Rect(p), std::make_pair(875, 580));
  EXPECT_EQ(p.Dispatch(effEditGetRect, 0, 0, nullptr), 0);
  struct Case {
    VstIntPtr index, value;
    float factor;
    VstIntPtr answer;
    std::pair<int, int> size;
  };
  const Case cases[] = {
      {kPreS, kAeCs, 2.f, 1, {1750, 1160}},
      {kPreS, kAeCs, 0.f, 0, {1750, 1160}},   // nonsense factors change nothing
      {kPreS, kAeCs, 100.f, 0, {1750, 1160}},
      {kPreS, 0, 1.f, 0, {1750, 1160}},       // another vendor's request
      {kPreS, kAeCs, 1.f, 1, {875, 580}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(p.Dispatch(effVendorSpecific, static_cast<int>(c.index), c.value, nullptr, c.factor), c.answer);
    EXPECT_EQ(Rect(p), c.size);
  }
}

TEST(Vst2Editor, AnOpenWithoutAWindowIsRefusedAndCloseAndIdleNeedNone) {
  FakeVst2Host host;
  host.productName = "REAPER";
  Vst2Plug p;
  EXPECT_EQ(p.Dispatch(effEditOpen, 0, 0, nullptr), 0);
  EXPECT_EQ(p.Dispatch(effEditClose), 0);
  // The editor's idle request runs the instance's idle work: a pending latency reaches the host.
  p.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.f);
  p.Dispatch(effMainsChanged, 0, 1);
  p.effect->setParameter(p.effect, kPreDelay_mode, 1.f);
  host.requests.clear();
  EXPECT_EQ(p.Dispatch(effEditIdle), 0);
  EXPECT_EQ(host.Of(iplug::kAudioMasterIOChanged).size(), 1u);
  EXPECT_GT(p.effect->initialDelay, 0);
}

TEST(Vst2Editor, HasUIZeroInThePluginIniLeavesTheEditorFlagOff) {
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(data);
  const std::filesystem::path ini = std::filesystem::path(data) / "Varnolt" / "plugin.ini";
  std::filesystem::create_directories(ini.parent_path());
  std::ofstream(ini) << "HasUI=0\n";
  FakeVst2Host host;
  Vst2Plug off;
  std::filesystem::remove(ini);
  EXPECT_FALSE(off.effect->flags & effFlagsHasEditor);
  EXPECT_EQ(Rect(off), std::make_pair(0, 0));
  EXPECT_EQ(off.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 0);
  Vst2Plug on;
  EXPECT_TRUE(on.effect->flags & effFlagsHasEditor);
}

}  // namespace
}  // namespace varnolt::test
