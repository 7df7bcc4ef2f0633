#pragma once
// One block through a VST3 processor as a host hands it over: one input and one output bus of
// two channels (32- or 64-bit samples) and the block's parameter changes.
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace vst3test {

template <typename Sample>
Steinberg::tresult ProcessStereoBlock(Steinberg::Vst::IAudioProcessor& processor, Sample** in, Sample** out,
                                      int frames, Steinberg::Vst::IParameterChanges* changes = nullptr,
                                      Steinberg::Vst::IParameterChanges* written = nullptr) {
  static_assert(sizeof(Sample) == 4 || sizeof(Sample) == 8);
  namespace sv = Steinberg::Vst;
  sv::AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = 2;
  sv::ProcessData data{};
  if constexpr (sizeof(Sample) == 4) {
    inBus.channelBuffers32 = in;
    outBus.channelBuffers32 = out;
    data.symbolicSampleSize = sv::kSample32;
  } else {
    inBus.channelBuffers64 = in;
    outBus.channelBuffers64 = out;
    data.symbolicSampleSize = sv::kSample64;
  }
  data.numSamples = frames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = changes;
  data.outputParameterChanges = written;
  return processor.process(data);
}

}  // namespace vst3test
