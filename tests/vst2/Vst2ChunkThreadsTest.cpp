// Program and bank chunks asked for and given back by two host threads at once (autosave
// beside the project's own save), and the program renamed while the editor shows its name.
// Built once more with ThreadSanitizer (tests/wrapperthreads) and run in the AddressSanitizer
// build.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/Varnolt.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/vst2/Vst2Api.h"
#include "tests/support/Xvfb.h"
// Last: Xlib's macros would rename names of the headers above.
#include "tests/support/MappedWindow.h"
#include "tests/support/Sanitizers.h"

namespace varnolt::test {
namespace {

// Rounds per thread. Without the chunks kept apart about one chunk in six went wrong; a
// sanitizer sees the race in far fewer rounds.
constexpr int kRounds = kSanitized ? 300 : 1000;

VstIntPtr QuietHost(AEffect*, int opcode, int, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

using Bytes = std::vector<uint8_t>;

// One opened instance, driven through its effect record only.
struct ChunkVst2 {
  ChunkVst2() {
    iplug::InstanceInfo info;
    info.hostCallback = reinterpret_cast<void*>(&QuietHost);
    auto* wrapper = new iplug::IPlugVST2(std::unique_ptr<iplug::IPlugFormatBase>(MakePlug(info)), info);
    effect = wrapper->GetAEffect();
    Dispatch(effOpen);
  }
  ~ChunkVst2() { Dispatch(effClose); }
  ChunkVst2(const ChunkVst2&) = delete;
  ChunkVst2& operator=(const ChunkVst2&) = delete;

  VstIntPtr Dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // The chunk's bytes as the pointer shows them now.
  Bytes Get(bool program, const uint8_t** data = nullptr) {
    void* p = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, program ? 1 : 0, 0, &p);
    if (data) *data = static_cast<const uint8_t*>(p);
    if (size <= 0 || !p) return {};
    return {static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + size};
  }
  VstIntPtr Set(bool program, Bytes bytes) {
    return Dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
  }
  void Rename(const char* name) { Dispatch(effSetProgramName, 0, 0, const_cast<char*>(name)); }

  AEffect* effect = nullptr;
};

// A user's state: a few parameters away from their defaults and a program name of their own.
void Tweak(ChunkVst2& p) {
  p.effect->setParameter(p.effect, kPluginMode, 1.f / 33.f);
  p.effect->setParameter(p.effect, kChannelCount, 3.f / 31.f);
  p.effect->setParameter(p.effect, ChannelParam(2, kChPan), 0.25f);
  p.Rename("Panel");
}

struct ThreadsCase {
  const char* name;
  bool firstProgram, secondProgram;  // what each thread asks for and gives back
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class Vst2ChunkThreads : public testing::TestWithParam<ThreadsCase> {};

// Both threads ask for the state and give it back unchanged, round after round: every chunk
// either is handed out must be the state, and a fresh instance must take it.
TEST_P(Vst2ChunkThreads, EveryChunkHandedOutIsTheWholeState) {
  const ThreadsCase c = GetParam();
  ChunkVst2 p;
  Tweak(p);
  const Bytes program = p.Get(true), bank = p.Get(false);
  ASSERT_GT(program.size(), 8u);
  ASSERT_GT(bank.size(), program.size());

  std::vector<Bytes> wrong[2];
  auto host = [&](int t, bool isProgram) {
    const Bytes& expected = isProgram ? program : bank;
    for (int i = 0; i < kRounds; ++i) {
      Bytes got = p.Get(isProgram);
      if (got != expected) wrong[t].push_back(std::move(got));
      p.Set(isProgram, expected);
    }
  };
  std::thread second(host, 1, c.secondProgram);
  host(0, c.firstProgram);
  second.join();

  int refused = 0;
  for (int t = 0; t < 2; ++t)
    for (const Bytes& b : wrong[t]) {
      ChunkVst2 fresh;
      refused += fresh.Set(t == 0 ? c.firstProgram : c.secondProgram, b) == 1 ? 0 : 1;
    }
  EXPECT_EQ(wrong[0].size() + wrong[1].size(), 0u)
      << "of " << 2 * kRounds << " chunks, " << refused << " of the wrong ones refused by a fresh instance";
  // After the storm the instance still holds the state, and another takes it whole.
  EXPECT_EQ(p.Get(true), program);
  EXPECT_EQ(p.Get(false), bank);
  ChunkVst2 fresh;
  EXPECT_EQ(fresh.Set(false, bank), 1);
  EXPECT_EQ(fresh.Get(false), bank);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Vst2ChunkThreads,
                         testing::Values(ThreadsCase{"Programs", true, true}, ThreadsCase{"Banks", false, false},
                                         ThreadsCase{"ProgramsAndBanks", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host keeps the pointer it got until it asks again on that thread; what another thread asks
// for meanwhile must not move or overwrite it.
TEST(Vst2ChunkThreadsPointer, AChunkStaysUntilItsThreadAsksAgain) {
  ChunkVst2 p;
  Tweak(p);
  const Bytes program = p.Get(true), bank = p.Get(false);
  ASSERT_NE(program, bank);

  const uint8_t* held = nullptr;
  ASSERT_EQ(p.Get(true, &held), program);
  std::thread other([&] {
    EXPECT_EQ(p.Get(false), bank);
    EXPECT_EQ(p.Set(false, bank), 1);
    EXPECT_EQ(p.Get(false), bank);
  });
  other.join();
  EXPECT_EQ(Bytes(held, held + program.size()), program);
  // The same thread asking again gets a chunk of its own once more.
  EXPECT_EQ(p.Get(false, &held), bank);
  EXPECT_EQ(Bytes(held, held + bank.size()), bank);
}

// A host thread renames the program and saves banks while the editor, on its own thread, draws
// the name: every bank holds one of the two names whole.
TEST(Vst2ProgramNameThreads, TheProgramIsRenamedWhileTheEditorShowsItsName) {
  XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window parent = MappedWindow(display, 875, 580);

  ChunkVst2 p;
  Tweak(p);
  p.Rename("Alpha");
  const Bytes alpha = p.Get(false);
  p.Rename("A much longer name for the same program");
  const Bytes longer = p.Get(false);

  int wrong = 0;
  std::thread host([&] {
    for (int i = 0; i < kRounds / 10; ++i) {
      p.Rename(i % 2 ? "Alpha" : "A much longer name for the same program");
      const Bytes b = p.Get(false);
      if (b != alpha && b != longer) ++wrong;
      char name[iplug::kVst2ProgNameLen + 1] = {};
      p.Dispatch(effGetProgramName, 0, 0, name);
    }
  });
  // The GUI thread: every opening draws the name.
  int opened = 0;
  for (int i = 0; i < kRounds / 30; ++i) {
    opened += p.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1 ? 1 : 0;
    p.Dispatch(effEditIdle);
    p.Dispatch(effEditClose);
  }
  host.join();
  EXPECT_EQ(opened, kRounds / 30);
  EXPECT_EQ(wrong, 0);
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace varnolt::test
