#pragma once
// Owned host buffers for one block: the inputs filled by the test, the outputs marked.
#include <vector>

namespace varnolt::test {

struct HostBuffers {
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtr, outPtr;

  // The connected host channels.
  void ConnectBuffers(int nIn, int nOut) {
    in.assign(nIn, {});
    out.assign(nOut, {});
  }
  // Sizes the buffers to frames; each input channel gets its samples from fill(channel, frame).
  template <typename Fill>
  void FillBlock(int frames, Fill fill) {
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
  }
  // Constant (DC) input per channel, 0 for channels past the end of level.
  static auto Constant(const std::vector<double>& level) {
    return [&level](int c, int) { return c < static_cast<int>(level.size()) ? level[c] : 0.0; };
  }
};

}  // namespace varnolt::test
