// The bundle loaded directly and handed what a careless or hostile host might hand it: every
// call must answer with an error or a sound result, never crash, overrun or leak (the sanitizer
// build runs this too).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/ParamIds.h"
#include "platform/vst3/Utf16.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "tests/support/RefusedStates.h"
#include "tests/vst3/PluginClassId.h"
#include "tests/vst3/StereoBlock.h"
#include "tools/host/Vst3HostObjects.h"

namespace vst3test {
namespace {

using namespace Steinberg;
namespace sv = Steinberg::Vst;

class BadHostInput : public ::testing::Test {
 protected:
  void SetUp() override {
    mLib = dlopen(VST3_BUNDLE "/Contents/x86_64-linux/Varnolt.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mLib, nullptr) << dlerror();
    auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mLib, "GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    mFactory = get();
    ASSERT_NE(mFactory, nullptr);
    ASSERT_EQ(mFactory->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&mComponent)),
              kResultOk);
    ASSERT_EQ(mComponent->initialize(static_cast<sv::IHostApplication*>(&mApp)), kResultOk);
    ASSERT_EQ(mComponent->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor)), kResultOk);
    ASSERT_EQ(mComponent->queryInterface(sv::IEditController::iid, reinterpret_cast<void**>(&mController)),
              kResultOk);
  }
  void TearDown() override {
    if (mController) mController->release();
    if (mProcessor) mProcessor->release();
    if (mComponent) {
      mComponent->terminate();
      mComponent->release();
    }
    if (mFactory) mFactory->release();
    // The library stays loaded, as in hosts: its process-wide tables live until the process ends.
  }

  // 32-bit processing of one stereo bus, block size 64, active.
  void Prepare32() {
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, 64, 48000.0};
    ASSERT_EQ(mProcessor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(mComponent->setActive(true), kResultOk);
    ASSERT_EQ(mProcessor->setProcessing(true), kResultOk);
  }

  void* mLib = nullptr;
  IPluginFactory* mFactory = nullptr;
  sv::IComponent* mComponent = nullptr;
  sv::IAudioProcessor* mProcessor = nullptr;
  sv::IEditController* mController = nullptr;
  host::vst3::HostApplication mApp{"Bad Host"};
};

TEST_F(BadHostInput, FactoryRefusesUnknownClassesAndMissingPointers) {
  char otherCid[16] = {};
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_NE(mFactory->createInstance(otherCid, sv::IComponent::iid, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  EXPECT_NE(mFactory->createInstance(kClassId, sv::IComponent::iid, nullptr), kResultOk);
  obj = reinterpret_cast<void*>(1);
  EXPECT_NE(mFactory->createInstance(kClassId, "no such interface", &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  PClassInfo info;
  PClassInfo2 info2;
  PClassInfoW infoW;
  IPluginFactory3* f3 = nullptr;
  ASSERT_EQ(mFactory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3)), kResultOk);
  for (int32 index : {-1, 1, 1000}) {
    EXPECT_NE(mFactory->getClassInfo(index, &info), kResultOk);
    EXPECT_NE(f3->getClassInfo2(index, &info2), kResultOk);
    EXPECT_NE(f3->getClassInfoUnicode(index, &infoW), kResultOk);
  }
  EXPECT_NE(mFactory->getClassInfo(0, nullptr), kResultOk);
  ASSERT_EQ(f3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(iplug::vst3::Narrow(infoW.name, 64), "Varnolt");
  f3->release();
}

TEST_F(BadHostInput, SecondInitializeIsRefused) {
  EXPECT_EQ(mComponent->initialize(static_cast<sv::IHostApplication*>(&mApp)), kResultFalse);
}

TEST_F(BadHostInput, OutOfRangeIndicesAndDirectionsAreErrors) {
  sv::BusInfo bus;
  struct Case {
    int32 type, dir, index;
  };
  for (auto [type, dir, index] : {Case{sv::kAudio, sv::kInput, 1}, Case{sv::kAudio, sv::kOutput, -1},
                                  Case{sv::kEvent, sv::kInput, 0}, Case{sv::kAudio, 7, 0}, Case{9, sv::kInput, 0}}) {
    EXPECT_NE(mComponent->getBusInfo(type, dir, index, bus), kResultOk);
    EXPECT_NE(mComponent->activateBus(type, dir, index, true), kResultOk);
  }
  sv::SpeakerArrangement arr = 0;
  EXPECT_NE(mProcessor->getBusArrangement(sv::kInput, 3, arr), kResultOk);
  EXPECT_NE(mProcessor->getBusArrangement(5, 0, arr), kResultOk);
  EXPECT_EQ(mProcessor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
  EXPECT_EQ(mProcessor->setBusArrangements(nullptr, -3, nullptr, -1), kResultFalse);

  sv::ParameterInfo pi;
  EXPECT_NE(mController->getParameterInfo(-1, pi), kResultOk);
  EXPECT_NE(mController->getParameterInfo(309, pi), kResultOk);
  sv::String128 text{};
  EXPECT_NE(mController->getParamStringByValue(309, 0.5, text), kResultOk);
  EXPECT_NE(mController->setParamNormalized(4000000000u, 0.5), kResultOk);
  sv::ParamValue v = -1;
  iplug::vst3::WidenInto(text, 128, "no such mode");
  EXPECT_NE(mController->getParamValueByString(2, text, v), kResultOk);
  EXPECT_NE(mController->getParamValueByString(2, nullptr, v), kResultOk);
  EXPECT_EQ(mController->getParamNormalized(777), 0.0);
}

TEST_F(BadHostInput, NonFiniteAndOutOfRangeValuesAreClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double value : {nan, -3.0, 7.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(mController->setParamNormalized(8, value), kResultOk);
    const double now = mController->getParamNormalized(8);
    EXPECT_TRUE(now >= 0.0 && now <= 1.0) << value;
  }
  sv::String128 text{};
  EXPECT_EQ(mController->getParamStringByValue(7, nan, text), kResultOk);
}

TEST_F(BadHostInput, ProcessingSetupRejectsNonsense) {
  for (sv::ProcessSetup setup : {sv::ProcessSetup{sv::kRealtime, sv::kSample32, 0, 48000.0},
                                 sv::ProcessSetup{sv::kRealtime, sv::kSample32, 64, 0.0},
                                 sv::ProcessSetup{sv::kRealtime, 7, 64, 48000.0},
                                 sv::ProcessSetup{sv::kRealtime, sv::kSample32, -5, 48000.0}})
    EXPECT_EQ(mProcessor->setupProcessing(setup), kResultFalse);
  EXPECT_EQ(mProcessor->canProcessSampleSize(7), kResultFalse);
}

TEST_F(BadHostInput, BlocksLongerThanAnnouncedMissingBuffersAndSurplusChannels) {
  Prepare32();
  constexpr int kFrames = 1000;  // announced: 64
  std::vector<std::vector<float>> in(5, std::vector<float>(kFrames, 0.25f));
  std::vector<std::vector<float>> out(5, std::vector<float>(kFrames, std::numeric_limits<float>::quiet_NaN()));
  float* inPtrs[5] = {in[0].data(), nullptr, in[2].data(), in[3].data(), in[4].data()};  // one missing
  float* outPtrs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
  sv::AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = 5;  // the bus has two
  inBus.channelBuffers32 = inPtrs;
  outBus.numChannels = 5;
  outBus.channelBuffers32 = outPtrs;

  host::vst3::ParameterChanges changes;
  int32 qi = 0, pi = 0;
  changes.addParameterData(99999, qi)->addPoint(0, 0.5, pi);
  changes.addParameterData(8, qi)->addPoint(kFrames + 50, std::numeric_limits<double>::quiet_NaN(), pi);

  sv::ProcessData data{};
  data.symbolicSampleSize = sv::kSample32;
  data.numSamples = kFrames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = &changes;
  ASSERT_EQ(mProcessor->process(data), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(std::isfinite(out[c][i])) << "channel " << c << " frame " << i;
  const double mixMode = mController->getParamNormalized(8);
  EXPECT_TRUE(mixMode >= 0.0 && mixMode <= 1.0);

  // A buffer of the other precision than set up is not touched.
  data.symbolicSampleSize = sv::kSample64;
  out[0][0] = 123.f;
  data.numSamples = 16;
  EXPECT_EQ(mProcessor->process(data), kResultOk);
  EXPECT_EQ(out[0][0], 123.f);

  // No buses at all, and a parameter flush without audio.
  data.symbolicSampleSize = sv::kSample32;
  data.numInputs = data.numOutputs = 0;
  data.inputs = data.outputs = nullptr;
  EXPECT_EQ(mProcessor->process(data), kResultOk);
  data.numSamples = 0;
  EXPECT_EQ(mProcessor->process(data), kResultOk);
}

// Whatever the host connects on the input side, every output sample of the block is written:
// a buffer the plug-in leaves alone keeps what the host had in it.
TEST_F(BadHostInput, OutputsAreWrittenWhenNoInputChannelArrives) {
  struct Case {
    int32 sampleSize;
    int32 numInputs;  // 0: no input bus at all; 1: a bus of 0 channels
  };
  for (auto [sampleSize, numInputs] : {Case{sv::kSample32, 0}, Case{sv::kSample32, 1}, Case{sv::kSample64, 0},
                                       Case{sv::kSample64, 1}}) {
    SCOPED_TRACE(testing::Message() << "sample size " << sampleSize << ", input buses " << numInputs);
    mComponent->setActive(false);
    sv::ProcessSetup setup{sv::kRealtime, sampleSize, 64, 48000.0};
    ASSERT_EQ(mProcessor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(mComponent->setActive(true), kResultOk);
    constexpr int kFrames = 64;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<float>> out32(2, std::vector<float>(kFrames, static_cast<float>(nan)));
    std::vector<std::vector<double>> out64(2, std::vector<double>(kFrames, nan));
    float* outPtrs32[2] = {out32[0].data(), out32[1].data()};
    double* outPtrs64[2] = {out64[0].data(), out64[1].data()};
    sv::AudioBusBuffers inBus{}, outBus{};
    outBus.numChannels = 2;
    if (sampleSize == sv::kSample32)
      outBus.channelBuffers32 = outPtrs32;
    else
      outBus.channelBuffers64 = outPtrs64;
    sv::ProcessData data{};
    data.symbolicSampleSize = sampleSize;
    data.numSamples = kFrames;
    data.numInputs = numInputs;
    data.inputs = numInputs > 0 ? &inBus : nullptr;
    data.numOutputs = 1;
    data.outputs = &outBus;
    ASSERT_EQ(mProcessor->process(data), kResultOk);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kFrames; ++i) {
        const double v = sampleSize == sv::kSample32 ? out32[c][i] : out64[c][i];
        ASSERT_EQ(v, 0.0) << "channel " << c << " frame " << i;
      }
  }
}

// Resident memory of this process, in bytes.
size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

struct Change {
  sv::ParamID id;
  int offset;  // from the start of the input
  double value;
};

struct Processed {
  std::vector<std::vector<float>> out;
  std::vector<int> writes;  // where the plug-in's writes of one parameter fall, from the start
};

// Processes `in` (stereo) through an active processor in host blocks of `block` frames; each
// change comes with the block it falls in. Records where the plug-in writes parameter `watch`.
Processed ProcessInBlocks(sv::IAudioProcessor* proc, const std::vector<std::vector<float>>& in, int block,
                          const std::vector<Change>& changes, sv::ParamID watch) {
  const int frames = static_cast<int>(in[0].size());
  Processed r;
  r.out.assign(2, std::vector<float>(frames, 0.f));
  host::vst3::ParameterChanges queue, written;
  for (int pos = 0; pos < frames; pos += block) {
    const int n = std::min(block, frames - pos);
    queue.Clear();
    written.Clear();
    int32 qi = 0, pi = 0;
    for (const Change& c : changes)
      if (c.offset >= pos && c.offset < pos + n) queue.addParameterData(c.id, qi)->addPoint(c.offset - pos, c.value, pi);
    float* inPtrs[2] = {const_cast<float*>(in[0].data()) + pos, const_cast<float*>(in[1].data()) + pos};
    float* outPtrs[2] = {r.out[0].data() + pos, r.out[1].data() + pos};
    EXPECT_EQ(ProcessStereoBlock(*proc, inPtrs, outPtrs, n, &queue, &written), kResultOk);
    for (int32 q = 0; q < written.getParameterCount(); ++q) {
      sv::IParamValueQueue* wq = written.getParameterData(q);
      if (wq->getParameterId() != watch) continue;
      for (int32 p = 0; p < wq->getPointCount(); ++p) {
        int32 offset = 0;
        sv::ParamValue v = 0;
        wq->getPoint(p, offset, v);
        r.writes.push_back(pos + offset);
      }
    }
  }
  return r;
}

// A host may announce any block size. The working buffers keep their size, larger blocks
// are processed in pieces, and the audio (pre-delay included) is what small blocks give; a
// change inside the block takes effect with the piece it falls in, and the plug-in's own
// writes carry the offset of the piece they come from.
TEST_F(BadHostInput, AbsurdAnnouncedBlockSizesCostNoMemoryAndChangeNoAudio) {
  constexpr int kFrames = 30000;
  std::vector<std::vector<float>> in(2, std::vector<float>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const bool talking = (i / 6000) % 2 == 0;
    in[0][i] = talking ? 0.5f * std::sin(0.031f * i) : 0.f;
    in[1][i] = 0.2f * std::sin(0.047f * i);
  }
  // Auto mix of two channels with the short pre-delay (512 samples) and gain automation
  // written; the main volume drops at frame 16384, a piece boundary and a small block's.
  const std::vector<Change> changes = {{varnolt::kMixMode, 0, 1.0 / 3.0},
                                       {varnolt::kPreDelay_mode, 0, 0.5},
                                       {varnolt::kChannelCount, 0, 1.0 / 31.0},
                                       {varnolt::kWriteAutomation, 0, 1.0},
                                       {varnolt::kMainVolume_db, 16384, 0.3}};
  const sv::ParamID watch = varnolt::kOutStrength_db0;

  // A fresh instance (a reset keeps some running values: instances are compared from new).
  struct Instance {
    sv::IComponent* component = nullptr;
    sv::IAudioProcessor* processor = nullptr;
    ~Instance() {
      if (processor) processor->release();
      if (component) {
        component->setActive(false);
        component->terminate();
        component->release();
      }
    }
  };
  auto make = [&](Instance& inst) {
    ASSERT_EQ(mFactory->createInstance(kClassId, sv::IComponent::iid, reinterpret_cast<void**>(&inst.component)),
              kResultOk);
    ASSERT_EQ(inst.component->initialize(static_cast<sv::IHostApplication*>(&mApp)), kResultOk);
    ASSERT_EQ(inst.component->queryInterface(sv::IAudioProcessor::iid, reinterpret_cast<void**>(&inst.processor)),
              kResultOk);
  };

  // The reference: blocks of 512 frames, announced as such.
  Processed expected;
  {
    Instance small;
    make(small);
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, 512, 48000.0};
    ASSERT_EQ(small.processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(small.component->setActive(true), kResultOk);
    expected = ProcessInBlocks(small.processor, in, 512, changes, watch);
  }
  // The pre-delay holds the audio back by 512 frames.
  for (int i = 0; i < 512; ++i) ASSERT_EQ(expected.out[0][i], 0.f) << "frame " << i;
  EXPECT_NE(expected.out[0][600], 0.f);

  for (int32 announced : {4194304, 0x7fffffff}) {
    SCOPED_TRACE(testing::Message() << "announced " << announced);
    Instance large;
    make(large);
    const size_t before = ResidentBytes();
    sv::ProcessSetup setup{sv::kRealtime, sv::kSample32, announced, 48000.0};
    ASSERT_EQ(large.processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(large.component->setActive(true), kResultOk);
    const Processed got = ProcessInBlocks(large.processor, in, kFrames, changes, watch);
    // Two stereo buses of a few thousand frames are well under a megabyte; 32 MB is room
    // for the sanitizer's own bookkeeping.
    EXPECT_LT(ResidentBytes(), before + (32u << 20));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(got.out[c][i], expected.out[c][i]) << "channel " << c << " frame " << i;
    // A write every 50 ms (2400 frames), each at the start of its piece of 8192 frames.
    ASSERT_FALSE(got.writes.empty());
    for (size_t k = 0; k < got.writes.size(); ++k) {
      EXPECT_EQ(got.writes[k] % 8192, 0) << "write " << k;
      if (k > 0) {
        EXPECT_GE(got.writes[k], got.writes[k - 1]);
      }
    }
    EXPECT_EQ(got.writes.back(), 24576);
  }
}

TEST_F(BadHostInput, GarbledStatesNeverCrash) {
  EXPECT_NE(mComponent->setState(nullptr), kResultOk);
  EXPECT_NE(mComponent->getState(nullptr), kResultOk);
  std::mt19937 rng(7);
  std::vector<std::vector<uint8>> states;
  for (size_t n : {0, 3, 4, 40, 4096}) {
    std::vector<uint8> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8>(rng());
    states.push_back(bytes);
  }
  // A block header claiming more than there is, and a text length past the end.
  std::vector<uint8> riff = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 'K', 'D', 'C', 'M',
                             'K', 'D', 'C', 'S', 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  states.push_back(riff);
  for (const auto& bytes : states) {
    host::vst3::MemoryStream s(bytes);
    mComponent->setState(&s);  // success or failure, as long as it answers
  }
  host::vst3::MemoryStream out;
  EXPECT_EQ(mComponent->getState(&out), kResultOk);
  EXPECT_GE(out.Bytes().size(), 4u);
}

// A stream that says it read more than it was asked for: the bytes past what was asked are not
// the stream's, and the state is refused rather than read on into them.
TEST_F(BadHostInput, AStreamThatOverstatesWhatItReadIsRefused) {
  struct OverstatingStream : host::vst3::MemoryStream {
    using MemoryStream::MemoryStream;
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
      const tresult r = MemoryStream::read(buffer, numBytes, numBytesRead);
      // The last, short read claims more than the whole buffer.
      if (numBytesRead && *numBytesRead > 0 && *numBytesRead < numBytes) *numBytesRead = numBytes + 16;
      return r;
    }
  };
  host::vst3::MemoryStream saved;
  ASSERT_EQ(mComponent->getState(&saved), kResultOk);
  OverstatingStream stream(saved.Bytes());
  EXPECT_NE(mComponent->setState(&stream), kResultOk);
}

// A refused state leaves every value and the bypass switch where they were. The refused states
// carry the defaults, the instance holds other values and is bypassed.
TEST_F(BadHostInput, ARefusedStateChangesNothing) {
  host::vst3::MemoryStream fresh;
  ASSERT_EQ(mComponent->getState(&fresh), kResultOk);
  const std::vector<uint8> defaults = fresh.Bytes();
  ASSERT_GT(defaults.size(), 36u);

  for (auto [id, value] : {std::pair{varnolt::kChannelCount, 3.0 / 31.0}, {varnolt::kMainVolume_db, 0.2},
                           {varnolt::kPluginMode, 1.0 / 33.0}, {varnolt::kMixMode, 1.0}})
    ASSERT_EQ(mController->setParamNormalized(id, value), kResultOk);
  host::vst3::MemoryStream tweaked;
  ASSERT_EQ(mComponent->getState(&tweaked), kResultOk);
  std::vector<uint8> bypassed = tweaked.Bytes();
  bypassed[bypassed.size() - 4] = 1;
  host::vst3::MemoryStream in(bypassed);
  ASSERT_EQ(mComponent->setState(&in), kResultOk);
  host::vst3::MemoryStream before;
  ASSERT_EQ(mComponent->getState(&before), kResultOk);
  ASSERT_EQ(before.Bytes(), bypassed);
  ASSERT_NE(std::vector<uint8>(bypassed.begin(), bypassed.end() - 4),
            std::vector<uint8>(defaults.begin(), defaults.end() - 4));

  auto cases = varnolt::test::RefusedVariants(defaults, 0);
  const std::vector<uint8> blockOnly(defaults.begin(), defaults.end() - 4);
  cases.push_back({"no room for the bypass word", blockOnly});
  std::vector<uint8> halfWord = blockOnly;
  halfWord.insert(halfWord.end(), {0, 0});
  cases.push_back({"half a bypass word", halfWord});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::vst3::MemoryStream s(c.bytes);
    EXPECT_EQ(mComponent->setState(&s), kResultFalse);
    host::vst3::MemoryStream after;
    ASSERT_EQ(mComponent->getState(&after), kResultOk);
    EXPECT_EQ(after.Bytes(), bypassed);
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(varnolt::kChannelCount), 3.0 / 31.0);
  }
  // The same block with its bypass word is taken whole.
  host::vst3::MemoryStream good(defaults);
  EXPECT_EQ(mComponent->setState(&good), kResultOk);
  host::vst3::MemoryStream after;
  ASSERT_EQ(mComponent->getState(&after), kResultOk);
  EXPECT_EQ(after.Bytes(), defaults);
}

}  // namespace
}  // namespace vst3test
