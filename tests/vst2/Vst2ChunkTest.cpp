// Program and bank chunks: what a host saves with its project and gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/RefusedStates.h"
#include "tests/vst2/FakeVst2Host.h"

namespace varnolt::test {
namespace {

// Index 1 asks for the program chunk and 0 for the bank. The plug-in stores a pointer in data and
// returns the size. The bytes are copied at once, and a size of 0 or less, or a null pointer,
// gives an empty vector.
std::vector<uint8_t> GetChunk(Vst2Plug& p, bool program) {
  void* data = nullptr;
  const VstIntPtr size = p.Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  return {static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size};
}

// value carries the byte count. The tests read the answer as 1 when the chunk is accepted and 0
// when it is refused.
VstIntPtr SetChunk(Vst2Plug& p, bool program, std::vector<uint8_t> bytes) {
  return p.Dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
}

// A few parameters away from their defaults, as a user leaves them.
void Tweak(Vst2Plug& p) {
  // ExpectTweaked reads these normalised values back as kPluginModeExtMixer, 3 channels and a pan
  // of -50 % on channel 2.
  p.effect->setParameter(p.effect, kPluginMode, 1.f / 33.f);
  p.effect->setParameter(p.effect, kChannelCount, 3.f / 31.f);
  p.effect->setParameter(p.effect, ChannelParam(2, kChPan), 0.25f);
}

void ExpectTweaked(Vst2Plug& p) {
  EXPECT_EQ(p.plug->mPluginMode, kPluginModeExtMixer);
  EXPECT_EQ(p.plug->mChannelCount, 3);
  EXPECT_DOUBLE_EQ(p.plug->Channel(2).mPanPct, -50.0);
}

// The parameter picks the chunk kind: true for the program chunk, false for the bank.
class Vst2Chunks : public testing::TestWithParam<bool> {};

TEST_P(Vst2Chunks, RoundTripIntoAnotherInstance) {
  const bool program = GetParam();
  FakeVst2Host host;
  Vst2Plug a, b;
  Tweak(a);
  const std::vector<uint8_t> chunk = GetChunk(a, program);
  // Longer than the 8-byte version marker that begins both kinds, so some state follows it.
  ASSERT_GT(chunk.size(), 8u);
  EXPECT_EQ(SetChunk(b, program, chunk), 1);
  ExpectTweaked(b);
  // What the second instance gives back is what it was given.
  EXPECT_EQ(GetChunk(b, program), chunk);
}

TEST_P(Vst2Chunks, AChunkThatHoldsNoStateIsReportedAsFailureAndChangesNothing) {
  const bool program = GetParam();
  FakeVst2Host host;
  Vst2Plug a, b;
  Tweak(a);
  const std::vector<uint8_t> good = GetChunk(a, program);
  // Over 40 bytes, so the 8- and 22-byte cuts below are really shorter than the whole chunk.
  ASSERT_GT(good.size(), 40u);

  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({'R', 'I', 'F', 'F', 1, 2, 3});                              // header cut short
  bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 8));       // the marker alone
  bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 8 + 14));  // cut inside the state
  bad.push_back(std::vector<uint8_t>(200, 0xAB));                            // not a state at all
  for (size_t k = 0; k < bad.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(SetChunk(b, program, bad[k]), 0);
    // b was never tweaked, so it must keep the defaults: the internal mixer and 7 channels.
    EXPECT_EQ(b.plug->mPluginMode, kPluginModeIntMixer);
    EXPECT_EQ(b.plug->mChannelCount, 7);
  }
}

// The refused chunks carry the defaults; the instance holds other values and keeps them, its
// preset slot and name included.
TEST_P(Vst2Chunks, ARefusedChunkChangesNothing) {
  const bool program = GetParam();
  FakeVst2Host host;
  Vst2Plug fresh, p;
  const std::vector<uint8_t> defaults = GetChunk(fresh, program);
  Tweak(p);
  p.Dispatch(effSetProgramName, 0, 0, const_cast<char*>("Tweaked"));
  const std::vector<uint8_t> before = GetChunk(p, program), beforeBank = GetChunk(p, false);
  ASSERT_NE(before, defaults);

  // A bank's one slot: marker, name length and name, initialised flag, then the block.
  const std::string slotName = fresh.plug->GetPresetName(0);
  // A program chunk's state starts right after the 8-byte marker. In a bank it comes after the
  // 4-byte name length, the name and the 4-byte flag, so a 5-character name puts it at 8 + 4 + 5 +
  // 4 = 21.
  const size_t block = program ? 8 : 8 + 4 + slotName.size() + 4;
  ASSERT_EQ(std::string(defaults.begin() + block, defaults.begin() + block + 4), "RIFF");
  // Every variant built from the defaults around that offset must be refused.
  for (const auto& c : RefusedVariants(defaults, block)) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetChunk(p, program, c.bytes), 0);
    ExpectTweaked(p);
    EXPECT_EQ(GetChunk(p, program), before);
    // The bank is compared even in the program case, so a refusal must leave both kinds untouched.
    EXPECT_EQ(GetChunk(p, false), beforeBank);
    EXPECT_EQ(p.plug->GetPresetName(0), "Tweaked");
  }
  // The unchanged defaults are still accepted afterwards, so the refusals came from the variants
  // and not from an instance that rejects everything.
  EXPECT_EQ(SetChunk(p, program, defaults), 1);
  EXPECT_EQ(GetChunk(p, program), defaults);
}

INSTANTIATE_TEST_SUITE_P(ProgramAndBank, Vst2Chunks, testing::Bool(),
                         [](const auto& info) { return info.param ? "Program" : "Bank"; });

TEST(Vst2Chunks, BothKindsBeginWithTheVersionMarkerAndTheBankHoldsThePresetName) {
  FakeVst2Host host;
  Vst2Plug p;
  const std::vector<uint8_t> program = GetChunk(p, true), bank = GetChunk(p, false);
  ASSERT_GE(program.size(), 8u);
  ASSERT_GE(bank.size(), 8u);
  // The first 8 bytes, the version marker, are identical in both kinds.
  EXPECT_TRUE(std::equal(program.begin(), program.begin() + 8, bank.begin()));
  const std::string name = p.plug->GetPresetName(0);
  EXPECT_NE(std::search(bank.begin(), bank.end(), name.begin(), name.end()), bank.end());
}

TEST(Vst2Programs, TheOneProgramHoldsTheStateAfterConstruction) {
  FakeVst2Host host;
  Vst2Plug p;
  EXPECT_EQ(p.effect->numPrograms, 1);
  EXPECT_EQ(p.Dispatch(effGetProgram), 0);
  const std::vector<uint8_t> fresh = GetChunk(p, true);
  Tweak(p);
  // Selecting program 0 brings back the state captured at construction and drops the tweak, so the
  // chunk equals fresh again.
  p.Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(p.plug->mPluginMode, kPluginModeIntMixer);
  EXPECT_EQ(p.plug->mChannelCount, 7);
  EXPECT_EQ(GetChunk(p, true), fresh);
}

TEST(Vst2Programs, NamesByIndexAndRename) {
  FakeVst2Host host;
  Vst2Plug p;
  char name[32] = {};
  EXPECT_EQ(p.Dispatch(effGetProgramNameIndexed, 0, 0, name), 1);
  EXPECT_EQ(std::string(name), p.plug->GetPresetName(0));
  // Index 1 lies past the only program, so the request fails with 0.
  EXPECT_EQ(p.Dispatch(effGetProgramNameIndexed, 1, 0, name), 0);
  char renamed[] = "Panel";
  p.Dispatch(effSetProgramName, 0, 0, renamed);
  EXPECT_EQ(p.Text(effGetProgramName), "Panel");
}

}  // namespace
}  // namespace varnolt::test
