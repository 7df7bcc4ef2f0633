// Instances of the AAX build: creation through the registered procedures, release,
// initialisation and the state through the chunk calls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/AAXDescription.h"
#include "core/Varnolt.h"
#include "platform/aax/IPlugAAX.h"
#include "tests/aax/FakeAAXHost.h"
#include "tests/support/RefusedStates.h"

namespace varnolt::test {
namespace {

using RegisterFn = AAX_Result (*)(AAX_IHostServices*, AAX_ICollection**);

// The plug-in behind an effect-parameters object of this build's wrapper, or null.
Varnolt* PlugOf(AAX_IEffectParameters* p) {
  // The first cast fails for objects not made by this wrapper, the second for a wrapped plug-in of
  // another class; either failure yields null.
  auto* wrapper = dynamic_cast<iplug::IPlugAAX*>(p);
  return wrapper ? dynamic_cast<Varnolt*>(&wrapper->Plug()) : nullptr;
}
using CanUnloadFn = AAX_Result (*)();

// The built library, registered with a fake host; instances come from its procedures.
class AAXInstances : public testing::Test {
 protected:
  // Registers once per test with mHost and takes both factory procedures from the first
  // descriptor's table; procs.at throws if either is missing, which fails the test.
  void SetUp() override {
    mLib = dlopen(AAX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mLib, nullptr) << dlerror();
    auto reg = reinterpret_cast<RegisterFn>(dlsym(mLib, "ACFRegisterPlugin"));
    mCanUnload = reinterpret_cast<CanUnloadFn>(dlsym(mLib, "ACFCanUnloadNow"));
    ASSERT_TRUE(reg && mCanUnload);
    ASSERT_EQ(reg(&mHost, nullptr), AAX_SUCCESS);
    const auto& procs = mHost.collection.descriptors[0]->procs;
    mCreate = reinterpret_cast<AAX_CreateEffectParametersProc>(procs.at(AAX_eProcPtrID_Create_EffectParameters));
    mCreateGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(procs.at(AAX_eProcPtrID_Create_EffectGUI));
  }
  // Instances are not released here: each test releases what it creates before the library is
  // closed.
  void TearDown() override {
    if (mLib) dlclose(mLib);
  }

  // Creates an instance and initialises it against the given controller, which the instance
  // receives by pointer and posts to, so the controller must outlive the instance; a null result
  // has already recorded a failure.
  AAX_IEffectParameters* NewInstance(FakeController& controller) {
    AAX_IEffectParameters* p = mCreate();
    EXPECT_NE(p, nullptr);
    if (p) {
      EXPECT_EQ(p->Initialize(&controller), AAX_SUCCESS);
    }
    return p;
  }

  // Reads the state as a host does: ask the size, allocate exactly that, then fetch; the checks
  // confirm the chunk fills the room and carries the requested ID.
  std::vector<uint8_t> GetState(AAX_IEffectParameters* p) {
    const AAX_CTypeID id = iplug::FourCC("Kd54");
    uint32_t size = 0;
    EXPECT_EQ(p->GetChunkSize(id, &size), AAX_SUCCESS);
    std::vector<uint8_t> bytes(size);
    AAX_SPlugInChunk chunk;
    chunk.fSize = static_cast<int32_t>(size);
    chunk.fData = bytes.data();
    EXPECT_EQ(p->GetChunk(id, &chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk.fSize, static_cast<int32_t>(size));
    EXPECT_EQ(chunk.fChunkID, id);
    return bytes;
  }

  // bytes is taken by value so its buffer stays alive and writable for the whole call; id sets
  // both the call's ID and the chunk's own, so a wrong ID is wrong in both.
  AAX_Result SetState(AAX_IEffectParameters* p, std::vector<uint8_t> bytes, AAX_CTypeID id = iplug::FourCC("Kd54")) {
    AAX_SPlugInChunk chunk;
    chunk.fChunkID = id;
    chunk.fSize = static_cast<int32_t>(bytes.size());
    chunk.fData = bytes.data();
    return p->SetChunk(id, &chunk);
  }

  FakeHostServices mHost;
  void* mLib = nullptr;
  CanUnloadFn mCanUnload = nullptr;
  AAX_CreateEffectParametersProc mCreate = nullptr;
  AAX_CreateEffectGUIProc mCreateGUI = nullptr;
};

// ACFCanUnloadNow follows live objects: OK before any creation, false while any of the three
// lives, and OK again only after the GUI object, the last one, goes. Release returns the remaining
// count, so 0 means destroyed.
TEST_F(AAXInstances, TheProceduresCreateObjectsThatTheLastReleaseDestroys) {
  EXPECT_EQ(mCanUnload(), ACF_OK);
  AAX_IEffectParameters* a = mCreate();
  AAX_IEffectParameters* b = mCreate();
  AAX_IACFUnknown* gui = mCreateGUI();
  ASSERT_TRUE(a && b && gui && a != b);
  EXPECT_EQ(mCanUnload(), ACF_FALSE);
  EXPECT_EQ(a->AddRef(), 2u);
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(mCanUnload(), ACF_FALSE);
  EXPECT_EQ(gui->Release(), 0u);
  EXPECT_EQ(mCanUnload(), ACF_OK);
}

TEST_F(AAXInstances, StateRoundTripsThroughTheChunkCalls) {
  FakeController ca, cb;
  AAX_IEffectParameters* a = NewInstance(ca);
  AAX_IEffectParameters* b = NewInstance(cb);
  int32_t count = 0;
  ASSERT_EQ(a->GetNumberOfParameters(&count), AAX_SUCCESS);
  ASSERT_EQ(count, kNumParams);
  // Two changes on a and none on b, so their chunks must differ before the copy.
  ASSERT_EQ(a->SetParameterNormalizedValue(kPluginMode, 1.0 / 33.0), AAX_SUCCESS);
  ASSERT_EQ(a->SetParameterNormalizedValue(kChannelCount, 3.0 / 31.0), AAX_SUCCESS);
  const std::vector<uint8_t> fresh = GetState(b);
  const std::vector<uint8_t> state = GetState(a);
  EXPECT_NE(state, fresh);

  // Loading a's chunk into b gives b the same normalized value and makes b's chunk byte-identical
  // to a's.
  EXPECT_EQ(SetState(b, state), AAX_SUCCESS);
  double v = 0;
  ASSERT_EQ(b->GetParameterNormalizedValue(kPluginMode, &v), AAX_SUCCESS);
  EXPECT_DOUBLE_EQ(v, 1.0 / 33.0);
  EXPECT_EQ(GetState(b), state);
  // The host's view follows every parameter after a restore.
  ASSERT_EQ(cb.currentValues.size(), static_cast<size_t>(kNumParams));
  // Indexing by parameter ID also requires the restore to post one value per parameter in ID
  // order.
  EXPECT_EQ(cb.currentValues[kChannelCount], std::make_pair(int32_t(kChannelCount), 3.0 / 31.0));
  a->Release();
  b->Release();
}

// Refusals in turn: an unknown chunk ID, a null size pointer, a buffer one byte short, a null
// chunk, null data with a positive size, a negative size, and bytes that are not a valid state:
// filler, a short buffer starting with RIFF, and an empty one.
TEST_F(AAXInstances, ChunkCallsRefuseOtherIdsShortRoomAndUnreadableData) {
  FakeController c;
  AAX_IEffectParameters* p = NewInstance(c);
  const AAX_CTypeID id = iplug::FourCC("Kd54");
  uint32_t size = 0;
  EXPECT_EQ(p->GetChunkSize(iplug::FourCC("Kd55"), &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(p->GetChunkSize(id, nullptr), AAX_ERROR_NULL_OBJECT);
  ASSERT_EQ(p->GetChunkSize(id, &size), AAX_SUCCESS);
  ASSERT_GT(size, 0u);

  std::vector<uint8_t> room(size, 0xEE);
  AAX_SPlugInChunk shortChunk;
  shortChunk.fSize = static_cast<int32_t>(size) - 1;
  shortChunk.fData = room.data();
  EXPECT_EQ(p->GetChunk(id, &shortChunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
  // The short buffer must be left untouched, every byte still 0xEE, so nothing is partly written
  // before the size check.
  EXPECT_EQ(room, std::vector<uint8_t>(size, 0xEE));
  EXPECT_EQ(p->GetChunk(id, nullptr), AAX_ERROR_NULL_OBJECT);

  EXPECT_EQ(SetState(p, GetState(p), iplug::FourCC("Kd55")), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(p->SetChunk(id, nullptr), AAX_ERROR_NULL_OBJECT);
  AAX_SPlugInChunk noData;
  noData.fSize = 16;
  EXPECT_EQ(p->SetChunk(id, &noData), AAX_ERROR_NULL_OBJECT);
  noData.fSize = -1;
  EXPECT_EQ(p->SetChunk(id, &noData), AAX_ERROR_INCORRECT_CHUNK_SIZE);
  EXPECT_EQ(SetState(p, std::vector<uint8_t>(64, 0x11)), AAX_ERROR_INVALID_CHUNK_DATA);
  EXPECT_EQ(SetState(p, {'R', 'I', 'F', 'F', 1, 2, 3}), AAX_ERROR_INVALID_CHUNK_DATA);
  EXPECT_EQ(SetState(p, {}), AAX_ERROR_INVALID_CHUNK_DATA);

  // kNumParams is one past the last ID and -1 lies below the first; a NaN value is refused as an
  // argument rather than stored.
  double v = 0;
  EXPECT_EQ(p->GetParameterNormalizedValue(kNumParams, &v), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(p->SetParameterNormalizedValue(-1, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(p->SetParameterNormalizedValue(kMainVolume_db, std::nan("")), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(p->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
  p->Release();
}

// The refused chunks carry the defaults; the instance holds other values and keeps them.
TEST_F(AAXInstances, ARefusedChunkChangesNothing) {
  FakeController cf, c;
  AAX_IEffectParameters* fresh = NewInstance(cf);
  AAX_IEffectParameters* p = NewInstance(c);
  const std::vector<uint8_t> defaults = GetState(fresh);
  ASSERT_EQ(p->SetParameterNormalizedValue(kPluginMode, 1.0 / 33.0), AAX_SUCCESS);
  ASSERT_EQ(p->SetParameterNormalizedValue(kChannelCount, 3.0 / 31.0), AAX_SUCCESS);
  ASSERT_EQ(p->SetParameterNormalizedValue(kMainVolume_db, 0.2), AAX_SUCCESS);
  const std::vector<uint8_t> before = GetState(p);
  ASSERT_NE(before, defaults);
  // Each variant derived from the defaults must be refused and leave both the chunk and a
  // parameter value as they were, so a refused load leaves no partial change.
  for (const auto& bad : RefusedVariants(defaults, 0)) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(SetState(p, bad.bytes), AAX_ERROR_INVALID_CHUNK_DATA);
    EXPECT_EQ(GetState(p), before);
    double v = 0;
    ASSERT_EQ(p->GetParameterNormalizedValue(kChannelCount, &v), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(v, 3.0 / 31.0);
  }
  // The unaltered defaults still load, showing the refusals came from the alterations and not from
  // the content.
  EXPECT_EQ(SetState(p, defaults), AAX_SUCCESS);
  EXPECT_EQ(GetState(p), defaults);
  fresh->Release();
  p->Release();
}

// In-process: the wrapper's side the host cannot see directly.
TEST(AAXWrapper, InitialisationNamesTheHostProToolsTakesTheRateAndRunsNoResetPass) {
  // Before Initialize no host is set; Initialize names the host and takes the controller's 96000
  // rate.
  AAX_IEffectParameters* p = CreateEffectParameters();
  ASSERT_NE(p, nullptr);
  auto* plug = PlugOf(p);
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->GetHost(), kHostUninit);
  // Set on the parameter object directly, bypassing the host, so the mirror keeps 7 through
  // Initialize.
  plug->GetParam(kChannelCount)->Set(3);
  FakeController c;
  ASSERT_EQ(p->Initialize(&c), AAX_SUCCESS);
  EXPECT_EQ(plug->GetHost(), kHostProtools);
  EXPECT_EQ(plug->GetHostName(), "ProTools");
  EXPECT_EQ(plug->GetSampleRate(), 96000.0);
  EXPECT_EQ(plug->mChannelCount, 7);  // mirrors follow only changes the host makes
  p->Release();
}

// Turning on channel 5's moderator while channel 0's is on makes the plug-in switch channel 0 off
// and post that as one set request; setRequests is cleared first so only that post counts. Latency
// reaches the controller only while initialised: the 0 after Uninitialize is not posted.
TEST(AAXWrapper, ThePlugInsOwnChangesReachTheController) {
  AAX_IEffectParameters* p = CreateEffectParameters();
  auto* plug = PlugOf(p);
  FakeController c;
  ASSERT_EQ(p->Initialize(&c), AAX_SUCCESS);
  // No write gestures in this build.
  ASSERT_EQ(p->SetParameterNormalizedValue(kWriteAutomation, 1.0), AAX_SUCCESS);
  EXPECT_TRUE(c.touches.empty());
  // A second moderator switches the first off and posts it.
  p->SetParameterNormalizedValue(ChannelParam(0, kChModMode), 1.0);
  c.setRequests.clear();
  p->SetParameterNormalizedValue(ChannelParam(5, kChModMode), 1.0);
  ASSERT_EQ(c.setRequests.size(), 1u);
  EXPECT_EQ(c.setRequests[0], std::make_pair(int32_t(ChannelParam(0, kChModMode)), 0.0));
  plug->SetLatency(512);
  EXPECT_EQ(c.latencies, std::vector<int32_t>{512});
  p->Uninitialize();
  plug->SetLatency(0);
  EXPECT_EQ(c.latencies.size(), 1u);
  p->Release();
}

}  // namespace
}  // namespace varnolt::test
