#pragma once
// The engine on its own, driven block by block with owned host buffers. The settings are
// written directly, as the plug-in's snapshot hands them over; after a change of Attack,
// Hold, Release or PreDelay, UpdateTimes passes the new times on as the plug-in does.
#include <vector>

#include "engine/Engine.h"

namespace varnolt::test {

struct EngineRig {
  Engine engine;
  EngineSettings settings;
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtr, outPtr;

  explicit EngineRig(int nIn = 2, int nOut = 2, double rate = 48000.0, int block = 512) {
    engine.Prepare(rate, block);
    engine.ResetDsp(settings);
    Connect(nIn, nOut);
  }
  // The connected host channels.
  void Connect(int nIn, int nOut) {
    in.assign(nIn, {});
    out.assign(nOut, {});
  }
  void UpdateTimes() { engine.UpdateTimeConstants(settings); }

  // Processes one block; each input channel gets its samples from fill(channel, frame).
  template <typename Fill>
  void Run(int frames, Fill fill) {
    inPtr.clear();
    outPtr.clear();
    for (size_t c = 0; c < in.size(); ++c) {
      in[c].resize(frames);
      for (int j = 0; j < frames; ++j) in[c][j] = fill(static_cast<int>(c), j);
      inPtr.push_back(in[c].data());
    }
    for (auto& o : out) {
      o.assign(frames, -7.0);  // a marker: samples the block does not write keep it
      outPtr.push_back(o.data());
    }
    engine.ProcessBlock(settings, inPtr.data(), outPtr.data(), frames, static_cast<int>(in.size()),
                        static_cast<int>(out.size()));
  }
  // Constant (DC) input per channel.
  void RunConstant(int frames, const std::vector<double>& level) {
    Run(frames, [&](int c, int) { return c < static_cast<int>(level.size()) ? level[c] : 0.0; });
  }
};

}  // namespace varnolt::test
