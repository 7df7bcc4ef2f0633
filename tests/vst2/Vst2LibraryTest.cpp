// The built Varnolt-vst2 library through its real entry points, as a host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vst2/FakeVst2Host.h"

namespace varnolt::test {
namespace {

using Entry = AEffect* (*)(audioMasterCallback);

// Each test opens the built library anew through dlopen with RTLD_NOW, so an unresolved symbol
// fails here in SetUp rather than later, and with RTLD_LOCAL, so its symbols are not offered to
// libraries loaded after it.
class Vst2Library : public testing::Test {
 protected:
  void SetUp() override {
    mLib = dlopen(VST2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // An ASSERT in SetUp ends the test before its body runs, and the dlerror text says why the
    // load failed.
    ASSERT_NE(mLib, nullptr) << dlerror();
  }
  void TearDown() override {
    // The guard is needed because a failed dlopen leaves the handle null.
    if (mLib) dlclose(mLib);
  }
  // Yields null when the name is not exported, so callers check the result before calling through
  // it.
  Entry Find(const char* name) { return reinterpret_cast<Entry>(dlsym(mLib, name)); }

  void* mLib = nullptr;
};

// Sends one opcode through the record's own dispatcher with opt 0, the way a host does.
VstIntPtr Call(AEffect* e, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
  return e->dispatcher(e, opcode, index, value, ptr, 0.f);
}

TEST_F(Vst2Library, ExportsBothEntryPointsAndNothingOfItsOwnCode) {
  EXPECT_NE(Find("VSTPluginMain"), nullptr);
  EXPECT_NE(Find("main"), nullptr);
  // None of these three mangled names may resolve through the handle; a symbol of the plug-in's
  // code visible to the host could clash with another plug-in loaded in the same process.
  for (const char* internal : {"_ZN7varnolt8MakePlugERKN5iplug12InstanceInfoE", "_ZN5iplug9IPlugVST2D2Ev",
                               "_ZN7varnolt14HostIdFromNameEPKc"})
    EXPECT_EQ(dlsym(mLib, internal), nullptr) << internal;
}

TEST_F(Vst2Library, BothEntriesGiveEquivalentInstancesWithOneProgram) {
  // The callback lies above 4 GiB, so a callback cut to 32 bits on its way would crash here.
  ASSERT_GT(reinterpret_cast<uintptr_t>(&FakeVst2Host::Callback), uintptr_t{0xFFFFFFFF});
  FakeVst2Host host;
  host.productName = "REAPER";
  for (const char* name : {"VSTPluginMain", "main"}) {
    SCOPED_TRACE(name);
    // Each entry point gets the fake host's static callback, as a host hands over its
    // audioMasterCallback.
    AEffect* e = Find(name)(&FakeVst2Host::Callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_EQ(e->numParams, 309);
    EXPECT_EQ(e->numInputs, 64);
    EXPECT_EQ(e->uniqueID, static_cast<VstInt32>(iplug::FourCC("Kd54")));
    Call(e, effOpen);
    char name0[32] = {};
    // Index 0 is the single program; the answer 1 and a non-empty name show that it exists.
    EXPECT_EQ(Call(e, effGetProgramNameIndexed, 0, 0, name0), 1);
    EXPECT_STRNE(name0, "");
    // The host callback was kept as given: the open asked this host for its name.
    EXPECT_FALSE(host.Of(audioMasterGetProductString).empty());
    // Cleared so that the next entry point's check of the product-string request proves its own
    // open asked, not the previous instance's.
    host.requests.clear();
    Call(e, effClose);
  }
}

TEST_F(Vst2Library, TheProgramOfAFreshInstanceIsItsStateAfterConstruction) {
  FakeVst2Host host;
  AEffect* e = Find("VSTPluginMain")(&FakeVst2Host::Callback);
  ASSERT_NE(e, nullptr);
  Call(e, effOpen);
  auto programChunk = [&] {
    void* data = nullptr;
    // Index 1 asks for the program chunk rather than the bank; the return is its size and data is
    // set to point at it.
    const VstIntPtr size = Call(e, effGetChunk, 1, 0, &data);
    // Copied at once, so chunks from later calls can be compared with this one.
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  const std::vector<uint8_t> fresh = programChunk();
  e->setParameter(e, kChannelCount, 1.f);
  e->setParameter(e, kMixMode, 0.f);
  EXPECT_NE(programChunk(), fresh);
  // Selecting program 0 must restore the constructed state: the chunk equals the fresh one and the
  // channel count reads its default of 7 normalised as 7/31 again.
  Call(e, effSetProgram, 0, 0);
  EXPECT_EQ(programChunk(), fresh);
  EXPECT_FLOAT_EQ(e->getParameter(e, kChannelCount), 7.f / 31.f);
  Call(e, effClose);
}

TEST_F(Vst2Library, InstancesOfTheLibraryAreIndependent) {
  FakeVst2Host host;
  AEffect* a = Find("VSTPluginMain")(&FakeVst2Host::Callback);
  AEffect* b = Find("VSTPluginMain")(&FakeVst2Host::Callback);
  ASSERT_TRUE(a && b && a != b);
  Call(a, effOpen);
  Call(b, effOpen);
  a->setParameter(a, kChannelCount, 1.f);
  EXPECT_FLOAT_EQ(b->getParameter(b, kChannelCount), 7.f / 31.f);
  Call(a, effClose);
  // Closing a must leave b's value untouched, so the two instances share no parameter state.
  EXPECT_FLOAT_EQ(b->getParameter(b, kChannelCount), 7.f / 31.f);
  Call(b, effClose);
}

}  // namespace
}  // namespace varnolt::test
