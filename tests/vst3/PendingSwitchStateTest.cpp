// A host sets a Mod. or Solo switch on the controller side (setParamNormalized) and saves
// (getState) before the change reaches the processor with the next block. The saved state holds
// what the host shows, which is what that block makes of the change, and it round-trips byte for
// byte through a fresh instance.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ParamIds.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "tests/vst3/PluginClassId.h"
#include "tests/vst3/StereoBlock.h"
#include "tools/host/Vst3HostObjects.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;

constexpr int32 kBlock = 64;

IPluginFactory* Factory() {
  static IPluginFactory* factory = [] () -> IPluginFactory* {
    void* lib = dlopen(VST3_BUNDLE "/Contents/x86_64-linux/Varnolt.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(lib, "GetPluginFactory"));
    return get ? get() : nullptr;  // the library stays loaded, as in hosts
  }();
  return factory;
}

// One instance, driven as a host drives it: the controller's values set at once, the same
// changes queued for the next block.
class Instance {
 public:
  Instance() {
    IPluginFactory* f = Factory();
    if (!f || f->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&mComponent)) != kResultOk)
      return;
    mComponent->initialize(static_cast<sv::IHostApplication*>(&mApp));
    mComponent->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
    mComponent->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&mController));
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, kBlock, 48000.0};
    mProcessor->setupProcessing(setup);
    mComponent->setActive(true);
    mProcessor->setProcessing(true);
  }
  ~Instance() {
    if (mController) mController->release();
    if (mProcessor) {
      mProcessor->setProcessing(false);
      mProcessor->release();
    }
    if (mComponent) {
      mComponent->setActive(false);
      mComponent->terminate();
      mComponent->release();
    }
  }
  bool Ready() const { return mComponent && mProcessor && mController; }

  // The host's edit: its controller takes the value now, the processor with the next block.
  void HostSets(int id, double normalized) {
    mController->setParamNormalized(static_cast<sv::ParamID>(id), normalized);
    int32 qi = 0, pi = 0;
    mChanges.addParameterData(static_cast<sv::ParamID>(id), qi)->addPoint(0, normalized, pi);
  }
  void Block() {
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) in[c].assign(kBlock, 0.f), out[c].assign(kBlock, 0.f);
    float* inPtrs[2] = {in[0].data(), in[1].data()};
    float* outPtrs[2] = {out[0].data(), out[1].data()};
    ProcessStereoBlock(*mProcessor, inPtrs, outPtrs, kBlock, &mChanges, &mWritten);
    mChanges.Clear();
    mWritten.Clear();
  }
  std::vector<uint8> Save() {
    host::vst3::MemoryStream s;
    EXPECT_EQ(mComponent->getState(&s), kResultOk);
    return s.Bytes();
  }
  bool Load(const std::vector<uint8>& bytes) {
    host::vst3::MemoryStream s(bytes);
    return mComponent->setState(&s) == kResultOk;
  }
  // The channels (1-based) whose switch the host reads as on.
  std::vector<int> On(varnolt::EChannelParam which) {
    std::vector<int> on;
    for (int c = 0; c < varnolt::kNumChannels; ++c)
      if (mController->getParamNormalized(static_cast<sv::ParamID>(varnolt::ChannelParam(c, which))) > 0.5)
        on.push_back(c + 1);
    return on;
  }

 private:
  host::vst3::HostApplication mApp{"Varnolt Host"};
  host::vst3::ParameterChanges mChanges, mWritten;
  sv::IComponent* mComponent = nullptr;
  sv::IAudioProcessor* mProcessor = nullptr;
  sv::IEditController* mController = nullptr;
};

TEST(Vst3PendingSwitchState, StateSavedBeforeTheBlockHoldsWhatTheHostShows) {
  using varnolt::kChModMode;
  using varnolt::kChSolo;
  struct Case {
    const char* name;
    varnolt::EChannelParam which;
    std::vector<int> before;                     // channels (1-based) switched on and processed
    std::vector<std::pair<int, double>> pending;  // (channel, value) set, not yet processed
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"Mod. Ch1 on, then Ch3 on", kChModMode, {1}, {{3, 1.0}}, {3}},
      {"Solo Ch1 on, then Ch3 on", kChSolo, {1}, {{3, 1.0}}, {3}},
      {"Mod. Ch3 on, then Ch1 on", kChModMode, {3}, {{1, 1.0}}, {1}},
      {"Mod. Ch1 on, then Ch1 off", kChModMode, {1}, {{1, 0.0}}, {}},
      {"Solo Ch2 on, then Ch2 off", kChSolo, {2}, {{2, 0.0}}, {}},
      {"nothing on, then Mod. Ch32 on", kChModMode, {}, {{32, 1.0}}, {32}},
      {"Mod. Ch1 on, then Ch1 off and Ch3 on", kChModMode, {1}, {{1, 0.0}, {3, 1.0}}, {3}},
      {"Solo Ch1 on, then Ch3 and Ch5 on in one block", kChSolo, {1}, {{3, 1.0}, {5, 1.0}}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance plug;
    ASSERT_TRUE(plug.Ready());
    const varnolt::EChannelParam other = c.which == kChSolo ? kChModMode : kChSolo;
    plug.HostSets(varnolt::ChannelParam(3, other), 1.0);  // the other switch on Ch4 stays as it is
    plug.Block();
    for (int ch : c.before) {
      plug.HostSets(varnolt::ChannelParam(ch - 1, c.which), 1.0);
      plug.Block();
    }
    for (auto [ch, v] : c.pending) plug.HostSets(varnolt::ChannelParam(ch - 1, c.which), v);
    const std::vector<uint8> saved = plug.Save();

    Instance reloaded;
    ASSERT_TRUE(reloaded.Ready());
    ASSERT_TRUE(reloaded.Load(saved));
    EXPECT_EQ(reloaded.On(c.which), c.expected) << "the saved state, loaded";
    EXPECT_EQ(reloaded.On(other), std::vector<int>{4});
    EXPECT_TRUE(reloaded.Save() == saved) << "save, load and save again differ";

    plug.Block();  // the pending changes reach the processor
    EXPECT_EQ(plug.On(c.which), c.expected) << "the instance after the block";
    EXPECT_TRUE(plug.Save() == saved) << "the state saved after the block differs";
  }
}

}  // namespace
}  // namespace vst3test
