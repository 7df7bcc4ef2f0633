// Two copies of the plug-in in one process, the bundle and one linked in, as when a host loads
// two deliverables: each keeps its own exchange table, so a sender of one is never heard by a
// mixer of the other, while senders and mixers of the same copy do meet.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Varnolt.h"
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

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// One instance of the bundle, driven in 64 bits with one stereo bus each way.
class BundleInstance {
 public:
  explicit BundleInstance(IPluginFactory* factory) {
    factory->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&mComponent));
    mComponent->initialize(static_cast<sv::IHostApplication*>(&mApp));
    mComponent->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
    mComponent->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&mController));
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample64, kBlock, kRate};
    mProcessor->setupProcessing(setup);
    mComponent->setActive(true);
    mProcessor->setProcessing(true);
  }
  ~BundleInstance() {
    mProcessor->setProcessing(false);
    mComponent->setActive(false);
    mController->release();
    mProcessor->release();
    mComponent->terminate();
    mComponent->release();
  }
  void Set(int id, const char* text) {
    sv::String128 s{};
    for (int i = 0; text[i] && i < 127; ++i) s[i] = static_cast<char16>(text[i]);
    sv::ParamValue v = 0;
    ASSERT_EQ(mController->getParamValueByString(id, s, v), kResultOk) << text;
    int32 qi = 0, pi = 0;
    mChanges.addParameterData(id, qi)->addPoint(0, v, pi);
  }
  void Process(double* left, double* right, double* outL, double* outR) {
    double* in[2] = {left, right};
    double* out[2] = {outL, outR};
    ProcessStereoBlock(*mProcessor, in, out, kBlock, &mChanges);
    mChanges.Clear();
  }

 private:
  host::vst3::HostApplication mApp{"Varnolt Host"};
  host::vst3::ParameterChanges mChanges;
  sv::IComponent* mComponent = nullptr;
  sv::IAudioProcessor* mProcessor = nullptr;
  sv::IEditController* mController = nullptr;
};

TEST(Vst3Isolation, ExchangeTableBelongsToEachCopyOfThePlugIn) {
  void* lib = dlopen(VST3_BUNDLE "/Contents/x86_64-linux/Varnolt.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(lib, "GetPluginFactory"));
  ASSERT_NE(get, nullptr);
  IPluginFactory* factory = get();

  // A sender linked into this test, a sender and a mixer from the bundle.
  std::unique_ptr<varnolt::Varnolt> linkedSender(varnolt::MakePlug(iplug::InstanceInfo{}));
  linkedSender->SetHost("Varnolt Host", 0);
  linkedSender->OnParamReset(iplug::kReset);
  linkedSender->SetSampleRate(kRate);
  linkedSender->SetBlockSize(kBlock);
  linkedSender->OnReset();
  linkedSender->GetParam(varnolt::kPluginMode)->Set(varnolt::kPluginModeSendCh1);
  linkedSender->OnParamChange(varnolt::kPluginMode, iplug::kHost, 0);
  {
    BundleInstance bundleSender(factory), mixer(factory);
    bundleSender.Set(varnolt::kPluginMode, "Send CH 2");
    mixer.Set(varnolt::kPluginMode, "Ext. Mixer");
    mixer.Set(varnolt::kChannelCount, "2");
    mixer.Set(varnolt::kMixMode, "Off");

    std::vector<double> tone1(kBlock), tone2(kBlock), silence(kBlock, 0.0), l(kBlock), r(kBlock);
    std::vector<double> o1(kBlock), o2(kBlock), mixL(kBlock), mixR(kBlock);
    double heard1 = 0, heard2 = 0;
    for (int b = 0; b < 200; ++b) {
      for (int i = 0; i < kBlock; ++i) {
        const double t = (b * kBlock + i) / kRate;
        tone1[i] = 0.5 * std::sin(2 * 3.141592653589793 * 440 * t);
        tone2[i] = 0.5 * std::sin(2 * 3.141592653589793 * 1320 * t);
      }
      linkedSender->SetChannelConnections(2, 2);
      double* in1[2] = {tone1.data(), tone1.data()};
      double* out1[2] = {o1.data(), o2.data()};
      linkedSender->ProcessBlock(in1, out1, kBlock);
      bundleSender.Process(tone2.data(), tone2.data(), l.data(), r.data());
      std::copy(silence.begin(), silence.end(), l.begin());
      std::copy(silence.begin(), silence.end(), r.begin());
      mixer.Process(l.data(), r.data(), mixL.data(), mixR.data());
      if (b < 100) continue;  // gains settled
      // Projections of the mix on each sender's tone tell who is heard.
      for (int i = 0; i < kBlock; ++i) {
        heard1 += mixL[i] * tone1[i];
        heard2 += mixL[i] * tone2[i];
      }
    }
    EXPECT_GT(heard2, 100.0 * std::abs(heard1)) << "heard1 " << heard1 << " heard2 " << heard2;
    EXPECT_GT(heard2, 1.0);
  }
  factory->release();
}

}  // namespace
}  // namespace vst3test
