// Audio through the VST2 wrapper: the same samples as the plug-in called directly, in both
// precisions and for host blocks of any length, plus the transport the host reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/vst2/FakeVst2Host.h"

namespace varnolt::test {
namespace {

// Every buffer array below has this many entries, one per channel of the instance.
constexpr int kChannels = 64;
constexpr double kRate = 48000.0;

// Speech-like bursts on the first few channels, silence elsewhere; values exact in float.
std::vector<std::vector<double>> TestInput(int frames) {
  // Channels 6 to 63 stay zero throughout.
  std::vector<std::vector<double>> in(kChannels, std::vector<double>(frames, 0.0));
  for (int c = 0; c < 6; ++c)
    for (int i = 0; i < frames; ++i) {
      // A square gate at 0.7 + c Hz: 1.0 while its sine is positive, 0.05 otherwise, so channel 0
      // gates at 0.7 Hz and channel 5 at 5.7 Hz.
      const double gate = std::sin(2.0 * M_PI * (0.7 + c) * i / kRate) > 0.0 ? 1.0 : 0.05;
      // A tone of 150 + 37c Hz, from 150 Hz on channel 0 to 335 Hz on channel 5, peaking at 0.3;
      // the float cast makes each double equal its float copy, so both precisions are fed
      // identical values.
      in[c][i] = static_cast<float>(0.3 * gate * std::sin(2.0 * M_PI * (150.0 + 37.0 * c) * i / kRate));
    }
  return in;
}

// The rate travels in opt and the block size in value; effMainsChanged with 1 comes last so the
// resume sees both.
void Prepare(Vst2Plug& p, int blockSize) {
  p.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  p.Dispatch(effSetBlockSize, 0, blockSize);
  p.Dispatch(effMainsChanged, 0, 1);
}

// The plug-in's own ProcessBlock, called as the wrapper would for blocks of blockSize.
std::vector<std::vector<double>> Direct(const std::vector<std::vector<double>>& in, int blockSize) {
  // A fresh wrapper instance whose plug-in is driven directly, bypassing the dispatcher and the
  // process callbacks.
  Vst2Plug p;
  p.plug->SetSampleRate(kRate);
  p.plug->SetBlockSize(blockSize);
  // Rate and block size are set before the reset so the reset sees both.
  p.plug->OnReset();
  const int frames = static_cast<int>(in[0].size());
  std::vector<std::vector<double>> out(kChannels, std::vector<double>(frames, 0.0));
  // Inputs are copied into a scratch block of blockSize, so the plug-in reads at most n fresh
  // frames and never the caller's vectors; outputs are written in place at their position.
  std::vector<std::vector<double>> inBlock(kChannels, std::vector<double>(blockSize));
  std::vector<double*> ins(kChannels), outs(kChannels);
  for (int pos = 0; pos < frames; pos += blockSize) {
    // The last block may be short: 1000 frames in blocks of 512 give 512 then 488.
    const int n = std::min(blockSize, frames - pos);
    for (int c = 0; c < kChannels; ++c) {
      std::copy_n(in[c].data() + pos, n, inBlock[c].data());
      ins[c] = inBlock[c].data();
      outs[c] = out[c].data() + pos;
    }
    p.plug->ProcessBlock(ins.data(), outs.data(), n);
  }
  return out;
}

TEST(Vst2Process, DoubleAndFloatEqualThePlugInCalledDirectly) {
  FakeVst2Host host;
  // 188 blocks of 256 are 48128 frames, just over one second at 48 kHz, long enough for channel
  // 0's 0.7 Hz gate to close after about 0.71 s.
  const int blockSize = 256, frames = 256 * 188;
  const auto in = TestInput(frames);
  // The reference is computed in double; the float path must equal it rounded to float, so both
  // comparisons demand exact samples, not a tolerance.
  const auto expected = Direct(in, blockSize);

  for (bool doublePrecision : {true, false}) {
    SCOPED_TRACE(doublePrecision ? "64-bit" : "32-bit");
    Vst2Plug p;
    Prepare(p, blockSize);
    std::vector<std::vector<double>> outD(kChannels, std::vector<double>(frames));
    std::vector<std::vector<float>> inF(kChannels, std::vector<float>(frames)), outF(kChannels, std::vector<float>(frames));
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < frames; ++i) inF[c][i] = static_cast<float>(in[c][i]);
    for (int pos = 0; pos < frames; pos += blockSize) {
      std::vector<double*> insD(kChannels), outsD(kChannels);
      std::vector<float*> insF(kChannels), outsF(kChannels);
      for (int c = 0; c < kChannels; ++c) {
        insD[c] = const_cast<double*>(in[c].data()) + pos;
        outsD[c] = outD[c].data() + pos;
        insF[c] = inF[c].data() + pos;
        outsF[c] = outF[c].data() + pos;
      }
      // Each call hands over exactly one block of the announced size.
      if (doublePrecision)
        p.effect->processDoubleReplacing(p.effect, insD.data(), outsD.data(), blockSize);
      else
        p.effect->processReplacing(p.effect, insF.data(), outsF.data(), blockSize);
    }
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < frames; ++i) {
        // ASSERT_EQ stops at the first differing sample and names its channel and frame.
        if (doublePrecision)
          ASSERT_EQ(outD[c][i], expected[c][i]) << "channel " << c << " frame " << i;
        else
          ASSERT_EQ(outF[c][i], static_cast<float>(expected[c][i])) << "channel " << c << " frame " << i;
      }
  }
}

// A host block longer than announced, or longer than the wrapper's pieces, gives the audio of
// small blocks.
TEST(Vst2Process, AHostBlockLongerThanTheAnnouncedSizeIsProcessedInPieces) {
  FakeVst2Host host;
  struct Case {
    int announced, frames;
  };
  // 3 * 1024 + 77 is 3149 frames, six full pieces of 512 and one of 77; the 64 and 512 cases send
  // one call far longer than announced.
  for (const Case c : {Case{64, 1000}, Case{512, 16384}, Case{16384, 16384}, Case{512, 3 * 1024 + 77}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.announced) + " announced");
    const auto in = TestInput(c.frames);
    // The reference is always processed in blocks of 512 whatever was announced, so the wrapper's
    // output must equal processing in pieces of that size.
    const auto expected = Direct(in, 512);
    Vst2Plug p;
    Prepare(p, c.announced);
    // Filled with 9.0 so any frame the wrapper never writes shows up in the comparison.
    std::vector<std::vector<double>> out(kChannels, std::vector<double>(c.frames, 9.0));
    std::vector<double*> ins(kChannels), outs(kChannels);
    for (int ch = 0; ch < kChannels; ++ch) {
      ins[ch] = const_cast<double*>(in[ch].data());
      outs[ch] = out[ch].data();
    }
    p.effect->processDoubleReplacing(p.effect, ins.data(), outs.data(), c.frames);
    EXPECT_EQ(out, expected);
  }
}

TEST(Vst2Process, MissingBuffersReadAsSilenceAndAreSkipped) {
  FakeVst2Host host;
  Vst2Plug p;
  Prepare(p, 128);
  // Outputs start at 5, so only a write by the wrapper turns them to zero.
  std::vector<std::vector<float>> out(kChannels, std::vector<float>(128, 5.f));
  std::vector<float*> outs(kChannels);
  // Channel 3 gets no buffer and is left out of the check below, as there is nothing to read.
  for (int c = 0; c < kChannels; ++c) outs[c] = c == 3 ? nullptr : out[c].data();
  p.effect->processReplacing(p.effect, nullptr, outs.data(), 128);  // no inputs at all
  // With no inputs at all the plug-in processes silence, and every output that exists must come
  // back as zeros.
  for (int c = 0; c < kChannels; ++c)
    if (c != 3) {
      EXPECT_EQ(out[c], std::vector<float>(128, 0.f)) << c;
    }
  // A null output array and a negative frame count must return without crashing; nothing else is
  // asserted.
  p.effect->processReplacing(p.effect, nullptr, nullptr, 128);
  p.effect->processDoubleReplacing(p.effect, nullptr, nullptr, -4);
}

// A stereo instance: every output the host hands over beyond the two it uses carries silence,
// whether the host gives each its own buffer or one buffer for all of them, block after block.
TEST(Vst2Process, UnusedOutputsAreSilentInOneSharedBufferOrInTheirOwn) {
  FakeVst2Host host;
  const int frames = 512;
  const auto in = TestInput(frames);
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "one shared buffer" : "a buffer each");
    Vst2Plug p;
    Prepare(p, frames);
    VstSpeakerArrangement stereoIn{}, stereoOut{};
    stereoIn.numChannels = stereoOut.numChannels = 2;
    // value carries the input arrangement and ptr the output one; 1 means the 2-in, 2-out layout
    // was accepted.
    ASSERT_EQ(p.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereoIn), &stereoOut), 1);
    std::vector<std::vector<float>> inF(kChannels, std::vector<float>(frames)), out(kChannels);
    std::vector<float> unused(frames);
    std::vector<float*> ins(kChannels), outs(kChannels);
    for (int c = 0; c < kChannels; ++c) {
      for (int i = 0; i < frames; ++i) inF[c][i] = static_cast<float>(in[c][i]);
      ins[c] = inF[c].data();
      out[c].assign(frames, 0.f);
      // In the shared case outputs 2 to 63 all point at one buffer, so the wrapper must clear it
      // however many outputs alias it.
      outs[c] = c >= 2 && shared ? unused.data() : out[c].data();
    }
    // Each block refills the unused outputs with a different value, so a clear done once cannot
    // hide one missed in a later block.
    for (int block = 0; block < 3; ++block) {
      // Whatever the host left there: another plug-in's audio, the inputs themselves.
      for (int c = 2; c < kChannels; ++c) std::fill(outs[c], outs[c] + frames, 0.25f * (c + block));
      p.effect->processReplacing(p.effect, ins.data(), outs.data(), frames);
      for (int c = 2; c < kChannels; ++c)
        ASSERT_EQ(std::vector<float>(outs[c], outs[c] + frames), std::vector<float>(frames, 0.f))
            << "output " << c << ", block " << block;
    }
  }
}

TEST(Vst2Process, TheAccumulatingCallAddsToWhatTheOutputsHold) {
  FakeVst2Host host;
  const int frames = 512;
  const auto in = TestInput(frames);
  // The reference runs one block of all 512 frames, matching the single call below.
  const auto expected = Direct(in, frames);
  Vst2Plug p;
  Prepare(p, frames);
  // Outputs start at 1, so the accumulating call must give 1 plus the plug-in's own sample.
  std::vector<std::vector<float>> inF(kChannels, std::vector<float>(frames)), out(kChannels, std::vector<float>(frames, 1.f));
  std::vector<float*> ins(kChannels), outs(kChannels);
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < frames; ++i) inF[c][i] = static_cast<float>(in[c][i]);
    ins[c] = inF[c].data();
    outs[c] = out[c].data();
  }
  // process is the accumulating call, unlike processReplacing, which overwrites the outputs.
  p.effect->process(p.effect, ins.data(), outs.data(), frames);
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < frames; ++i) ASSERT_EQ(out[c][i], 1.f + static_cast<float>(expected[c][i]));
}

TEST(Vst2Process, TheHostsTransportReachesThePlugInEachBlock) {
  FakeVst2Host host;
  Vst2Plug p;
  Prepare(p, 64);
  std::vector<double> buf(64, 0.0);
  std::vector<double*> ptrs(kChannels, buf.data());

  // With provideTime set the fake host answers audioMasterGetTime with the record filled in below.
  host.provideTime = true;
  host.time.samplePos = 96000.0;
  host.time.tempo = 93.0;
  host.time.ppqPos = 12.5;
  host.time.barStartPos = 12.0;
  host.time.cycleStartPos = 8.0;
  host.time.cycleEndPos = 16.0;
  host.time.timeSigNumerator = 3;
  host.time.timeSigDenominator = 4;
  // Each field counts only with its flag; playing and cycle-active become the running and loop
  // states.
  host.time.flags = kVstTransportPlaying | kVstTransportCycleActive | kVstTempoValid | kVstPpqPosValid |
                    kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
  p.effect->processDoubleReplacing(p.effect, ptrs.data(), ptrs.data(), 64);
  // Read after the block, since the time is fetched from the host while the block is processed.
  const iplug::ITimeInfo& t = p.plug->GetTimeInfo();
  EXPECT_EQ(t.mSamplePos, 96000.0);
  EXPECT_EQ(t.mTempo, 93.0);
  EXPECT_EQ(t.mPPQPos, 12.5);
  // The host's barStartPos arrives as mLastBar.
  EXPECT_EQ(t.mLastBar, 12.0);
  EXPECT_EQ(t.mCycleStart, 8.0);
  EXPECT_EQ(t.mCycleEnd, 16.0);
  EXPECT_EQ(t.mNumerator, 3);
  EXPECT_TRUE(t.mTransportIsRunning);
  EXPECT_TRUE(t.mTransportLoopEnabled);

  // Fields the host does not vouch for keep their defaults; no answer at all means defaults.
  host.time.flags = 0;
  p.effect->processDoubleReplacing(p.effect, ptrs.data(), ptrs.data(), 64);
  // With kVstTempoValid clear the tempo falls back to 120, and without kVstTransportPlaying the
  // transport is not running.
  EXPECT_EQ(p.plug->GetTimeInfo().mTempo, 120.0);
  EXPECT_FALSE(p.plug->GetTimeInfo().mTransportIsRunning);
  host.provideTime = false;
  p.effect->processDoubleReplacing(p.effect, ptrs.data(), ptrs.data(), 64);
  // When the host gives no answer the sample position reads -1.
  EXPECT_EQ(p.plug->GetTimeInfo().mSamplePos, -1.0);
  // At least one time request per block, and three blocks ran.
  EXPECT_GE(host.Of(audioMasterGetTime).size(), 3u);
}

}  // namespace
}  // namespace varnolt::test
