// A VST3 host that saves the state on one thread while another loads one (a background autosave
// beside a project load). Built once more with ThreadSanitizer (tests/wrapperthreads) and run in
// the AddressSanitizer build: every saved state is one of the loaded ones, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/Varnolt.h"
#include "platform/vst3/IPlugVST3Component.h"
#include "pluginterfaces/base/ibstream.h"
#include "tests/support/Sanitizers.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;

constexpr int kRounds = varnolt::test::kSanitized ? 200 : 2000;

using Bytes = std::vector<uint8>;

// The bytes a host keeps for the plug-in, read from the start or written at the end.
class BytesStream : public IBStream {
 public:
  explicit BytesStream(Bytes bytes = {}) : mBytes(std::move(bytes)) {}
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    const int32 n = std::max<int32>(0, std::min<int32>(numBytes, static_cast<int32>(mBytes.size() - mPos)));
    if (n > 0) std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(n));
    mPos += static_cast<size_t>(n);
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
    const auto* b = static_cast<const uint8*>(buffer);
    mBytes.insert(mBytes.end(), b, b + numBytes);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
  tresult PLUGIN_API tell(int64* pos) override {
    if (pos) *pos = static_cast<int64>(mPos);
    return kResultOk;
  }
  const Bytes& Get() const { return mBytes; }

 private:
  Bytes mBytes;
  size_t mPos = 0;
};

Bytes Save(iplug::vst3::IPlugVST3Component& c) {
  BytesStream s;
  return c.getState(&s) == kResultOk ? s.Get() : Bytes{};
}

TEST(Vst3StateThreads, EveryStateSavedWhileAnotherLoadsIsOneOfThemWhole) {
  iplug::IPlugFormatBase* plug = varnolt::MakePlug(iplug::InstanceInfo{});
  auto* component = new iplug::vst3::IPlugVST3Component(std::unique_ptr<iplug::IPlugFormatBase>(plug));
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  // Two states that differ in their preset name and a parameter.
  const Bytes first = Save(*component);
  plug->GetPreset(0)->SetName("A name of another length");
  plug->GetParam(varnolt::kChannelCount)->Set(3);
  const Bytes second = Save(*component);
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);

  int wrong = 0;
  std::thread loader([&] {
    for (int i = 0; i < kRounds; ++i) {
      BytesStream s(i % 2 ? first : second);
      EXPECT_EQ(component->setState(&s), kResultOk);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    const Bytes saved = Save(*component);
    if (saved != first && saved != second) ++wrong;
  }
  loader.join();
  EXPECT_EQ(wrong, 0) << "of " << kRounds << " saved states";
  EXPECT_EQ(Save(*component), first);
  component->terminate();
  component->release();
}

}  // namespace
}  // namespace vst3test
