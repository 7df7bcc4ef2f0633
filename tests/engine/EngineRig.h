#pragma once
// The engine on its own, driven block by block with owned host buffers. The settings are
// written directly, as the plug-in's snapshot hands them over; after a change of Attack,
// Hold, Release or PreDelay, UpdateTimes passes the new times on as the plug-in does.
#include <vector>

#include "engine/Engine.h"
#include "tests/support/HostBuffers.h"

namespace varnolt::test {

struct EngineRig : HostBuffers {
  Engine engine;
  EngineSettings settings;

  explicit EngineRig(int nIn = 2, int nOut = 2, double rate = 48000.0, int block = 512,
                     EngineListener* listener = nullptr)
      : engine(listener) {
    engine.Prepare(rate, block);
    engine.ResetDsp(settings);
    Connect(nIn, nOut);
  }
  void Connect(int nIn, int nOut) { ConnectBuffers(nIn, nOut); }
  void UpdateTimes() { engine.UpdateTimeConstants(settings); }

  // Processes one block; each input channel gets its samples from fill(channel, frame).
  template <typename Fill>
  void Run(int frames, Fill fill) {
    FillBlock(frames, fill);
    engine.ProcessBlock(settings, inPtr.data(), outPtr.data(), frames, static_cast<int>(in.size()),
                        static_cast<int>(out.size()));
  }
  // Constant (DC) input per channel.
  void RunConstant(int frames, const std::vector<double>& level) { Run(frames, Constant(level)); }
};

}  // namespace varnolt::test
