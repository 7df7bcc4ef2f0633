// The VST2 wrapper as a host drives it: identification, the effect record, parameters,
// host requests the plug-in makes, speaker arrangements and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vst2/FakeVst2Host.h"

namespace varnolt::test {
namespace {

TEST(Vst2Open, IdentifiesTheHostFromProductStringAndVendorVersion) {
  struct Case {
    const char* product;
    VstIntPtr vendorVersion;
    int hostId;
    int storedVersion;  // 0xMMMMmmpp
  };
  // The vendor version splits in decimal: major v / 10000, minor v / 100 % 100, patch v % 100;
  // 110215 gives 11, 2, 15, stored as (11 << 16) | (2 << 8) | 15, and 6810 gives 0, 68, 10. A name
  // with more words, as in the Ableton case, still maps to its host.
  const Case cases[] = {
      {"REAPER", 6810, kHostReaper, (0 << 16) | (68 << 8) | 10},
      {"Ardour", 70300, kHostArdour, (7 << 16) | (3 << 8) | 0},
      {"Ableton Live 11 Suite", 110215, kHostAbletonLive, (11 << 16) | (2 << 8) | 15},
      {"Reason", 0, kHostReason, 0},
      {"Some Other Host", 1, kHostUnknown, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    FakeVst2Host host;
    host.productName = c.product;
    host.vendorVersion = c.vendorVersion;
    Vst2Plug p;
    EXPECT_EQ(p.plug->GetHost(), c.hostId);
    EXPECT_EQ(p.plug->GetHostName(), c.product);
    EXPECT_EQ(p.plug->GetHostVersion(false), c.storedVersion);
    // Each of the two strings is requested exactly once while the instance is built and opened.
    EXPECT_EQ(host.Of(audioMasterGetProductString).size(), 1u);
    EXPECT_EQ(host.Of(audioMasterGetVendorVersion).size(), 1u);
  }
}

// An empty product name leaves the host uninitialised, and the vendor version is then never
// requested.
TEST(Vst2Open, AnEmptyProductNameLeavesTheHostUnidentified) {
  FakeVst2Host host;
  host.productName = "";
  Vst2Plug p;
  EXPECT_EQ(p.plug->GetHost(), kHostUninit);
  EXPECT_TRUE(host.Of(audioMasterGetVendorVersion).empty());
}

TEST(Vst2Open, IdentifiesOnceAndResendsEveryParameterWithSourceReset) {
  FakeVst2Host host;
  host.productName = "REAPER";
  // Built with false and opened by hand below, so a value can be set before the open.
  Vst2Plug p(false);
  // A value set before the open reaches its mirror only through the open's reset pass.
  p.plug->GetParam(kChannelCount)->Set(3);
  // The mirror still holds the default 7 right after Set(3).
  ASSERT_EQ(p.plug->mChannelCount, 7);
  p.Dispatch(effOpen);
  // The open's reset pass carries the 3 into the mirror.
  EXPECT_EQ(p.plug->mChannelCount, 3);

  // A second open under another name changes nothing: the host stays REAPER and the product string
  // was asked only once.
  host.productName = "Cubase";
  p.Dispatch(effOpen);
  EXPECT_EQ(p.plug->GetHost(), kHostReaper);
  EXPECT_EQ(host.Of(audioMasterGetProductString).size(), 1u);
}

TEST(Vst2Effect, RecordDescribesAChunkBasedEffectWithTheFlavoursChannels) {
  FakeVst2Host host;
  Vst2Plug p;
  const AEffect* e = p.effect;
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->numParams, kNumParams);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numInputs, 64);
  EXPECT_EQ(e->numOutputs, 64);
  EXPECT_EQ(e->uniqueID, static_cast<VstInt32>(iplug::FourCC("Kd54")));
  // The version 20100 appears both in the record and as the vendor version below.
  EXPECT_EQ(e->version, 20100);
  EXPECT_EQ(e->initialDelay, 0);
  // effFlagsProgramChunks tells the host to save state through effGetChunk instead of parameter by
  // parameter.
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks | effFlagsHasEditor);
  EXPECT_TRUE(e->processReplacing && e->processDoubleReplacing && e->process);
  EXPECT_EQ(p.Dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(p.Dispatch(effGetVstVersion), kVstVersion);
  EXPECT_EQ(p.Dispatch(effGetVendorVersion), 20100);
  EXPECT_EQ(p.Text(effGetEffectName), "Varnolt");
  EXPECT_EQ(p.Text(effGetVendorString), "Keldrith");
  EXPECT_EQ(p.Text(effGetProductString), "Varnolt");
}

TEST(Vst2Params, NamesLabelsAndDisplayTexts) {
  struct Case {
    int idx;
    float normalized;  // negative: leave the value as constructed
    const char* name;
    const char* label;
    const char* display;
  };
  // Plugin mode at 1/33 and 2/33 selects the second and third choices; the noise gate at 0 shows
  // -INF and the main volume at 1 its top of 24.0 dB; output strength names count Ch01 to Ch32
  // with the index.
  const Case cases[] = {
      {kGUIScale, -1.f, "GUI Scale", "", "1.00"},
      {kPluginMode, 1.f / 33.f, "Plugin Mode", "", "Ext. Mixer"},
      {kPluginMode, 2.f / 33.f, "Plugin Mode", "", "Send CH 1"},
      {kChannelCount, -1.f, "Channel Count", "", "8"},
      {kNoiseGate_db, 0.f, "NoiseGate", "dBFS", "-INF"},
      {kMainVolume_db, 1.f, "Main Volume", "dB", "24.0"},
      {kPropagateSenderGain, 1.f, "Propagate sender gain O", "", "On"},
      {kOutStrength_db0, -1.f, "OUT:Ch01 Strength", "dB", "-144.0"},
      {kOutStrength_db0 + 31, -1.f, "OUT:Ch32 Strength", "dB", "-144.0"},
  };
  FakeVst2Host host;
  Vst2Plug p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one instance, so a case set earlier stays set for the later ones.
    if (c.normalized >= 0.f) p.effect->setParameter(p.effect, c.idx, c.normalized);
    EXPECT_EQ(p.Text(effGetParamName, c.idx), c.name);
    EXPECT_EQ(p.Text(effGetParamLabel, c.idx), c.label);
    EXPECT_EQ(p.Text(effGetParamDisplay, c.idx), c.display);
  }
}

TEST(Vst2Params, SetAndGetAreNormalisedAndReachTheMirrors) {
  FakeVst2Host host;
  Vst2Plug p;
  // The channel count normalises over 31: 15/31 gives 15 in the parameter and its mirror and reads
  // back as 15/31.
  p.effect->setParameter(p.effect, kChannelCount, 15.f / 31.f);
  EXPECT_EQ(p.plug->GetParam(kChannelCount)->Int(), 15);
  EXPECT_EQ(p.plug->mChannelCount, 15);
  EXPECT_FLOAT_EQ(p.effect->getParameter(p.effect, kChannelCount), 15.f / 31.f);
  // A host value outside 0..1 is clamped.
  p.effect->setParameter(p.effect, kMainVolume_db, 7.f);
  EXPECT_DOUBLE_EQ(p.plug->mMainVolumeDb, 24.0);
  // Automatable parameters answer 1; GUI scale is not offered for automation and answers 0.
  EXPECT_EQ(p.Dispatch(effCanBeAutomated, kChannelCount), 1);
  EXPECT_EQ(p.Dispatch(effCanBeAutomated, kGUIScale), 0);
}

TEST(Vst2Params, ATypedValueIsReadAsTheDisplayReadsIt) {
  FakeVst2Host host;
  Vst2Plug p;
  char text[] = "Ext. Mixer";
  // The text is parsed as the display writes it: "Ext. Mixer" selects kPluginModeExtMixer and the
  // call returns 1.
  EXPECT_EQ(p.Dispatch(effString2Parameter, kPluginMode, 0, text), 1);
  EXPECT_EQ(p.plug->mPluginMode, kPluginModeExtMixer);
  char nonsense[] = "loud";
  // Unknown text returns 0 and leaves the earlier value in place.
  EXPECT_EQ(p.Dispatch(effString2Parameter, kPluginMode, 0, nonsense), 0);
  EXPECT_EQ(p.plug->mPluginMode, kPluginModeExtMixer);
}

TEST(Vst2HostRequests, WriteAutomationOpensAndClosesGesturesOnTheOutputStrengths) {
  std::vector<int> strengths;
  // The expected gestures: every output strength index in channel order, kNumChannels of them.
  for (int i = 0; i < kNumChannels; ++i) strengths.push_back(kOutStrength_db0 + i);
  for (const char* hostName : {"REAPER", "Reason"}) {
    SCOPED_TRACE(hostName);
    FakeVst2Host host;
    host.productName = hostName;
    Vst2Plug p;
    // Under Reason no gestures are sent; under other hosts switching writing on opens one gesture
    // per output strength and switching it off closes each.
    const bool gestures = std::strcmp(hostName, "Reason") != 0;
    p.effect->setParameter(p.effect, kWriteAutomation, 1.f);
    EXPECT_EQ(host.Indices(audioMasterBeginEdit), gestures ? strengths : std::vector<int>{});
    // No gesture ends while writing stays on.
    EXPECT_TRUE(host.Of(audioMasterEndEdit).empty());
    p.effect->setParameter(p.effect, kWriteAutomation, 0.f);
    EXPECT_EQ(host.Indices(audioMasterEndEdit), gestures ? strengths : std::vector<int>{});
  }
}

TEST(Vst2HostRequests, ChangesThePlugInMakesItselfReachTheHostAsAutomation) {
  FakeVst2Host host;
  Vst2Plug p;
  // Channel 0 becomes a moderator first; the requests so far are cleared so only the next change's
  // effects are counted.
  p.effect->setParameter(p.effect, ChannelParam(0, kChModMode), 1.f);
  host.requests.clear();
  // A second moderator switches the first off and tells the host.
  p.effect->setParameter(p.effect, ChannelParam(3, kChModMode), 1.f);
  const auto automate = host.Of(audioMasterAutomate);
  // Exactly one automate request, for channel 0's mode with value 0, matching what the host reads
  // back.
  ASSERT_EQ(automate.size(), 1u);
  EXPECT_EQ(automate[0].index, ChannelParam(0, kChModMode));
  EXPECT_EQ(automate[0].opt, 0.f);
  EXPECT_EQ(p.effect->getParameter(p.effect, ChannelParam(0, kChModMode)), 0.f);
}

TEST(Vst2HostRequests, ALatencyChangeSetsTheInitialDelayAndTellsTheHost) {
  FakeVst2Host host;
  Vst2Plug p;
  // SetLatency both updates the record's initialDelay and sends one IOChanged.
  p.plug->SetLatency(1024);
  EXPECT_EQ(p.effect->initialDelay, 1024);
  EXPECT_EQ(host.Of(iplug::kAudioMasterIOChanged).size(), 1u);
}

// Under Ableton Live the pre-delay's latency is reported within the parameter change: when
// setParameter returns, initialDelay already reads 1024 and the host got one IOChanged.
TEST(Vst2HostRequests, LatencyOfThePreDelayUnderAbletonLiveReachesTheHostWithinTheChange) {
  FakeVst2Host host;
  host.productName = "Ableton Live 11";
  Vst2Plug p;
  p.effect->setParameter(p.effect, kPreDelay_mode, 1.f);  // "Long"
  EXPECT_EQ(p.effect->initialDelay, 1024);
  EXPECT_EQ(host.Of(iplug::kAudioMasterIOChanged).size(), 1u);
}

TEST(Vst2Speakers, ArrangementsOfTheChannelConfigurationsAreAccepted) {
  struct Case {
    int in, out;
    bool accepted;
  };
  // Accepted are equal counts of 1, 2, 8 and 64; refused are 3, unequal counts, 0, and 65, one
  // past the 64 channels.
  const Case cases[] = {{1, 1, true}, {2, 2, true}, {8, 8, true}, {64, 64, true},
                        {3, 3, false}, {2, 1, false}, {0, 0, false}, {65, 65, false}};
  FakeVst2Host host;
  Vst2Plug p;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << "-" << c.out);
    // Reset to 2-2 before each case, so a refused arrangement must leave exactly 2 in and 2 out.
    p.plug->SetChannelConnections(2, 2);
    VstSpeakerArrangement in{}, out{};
    in.numChannels = c.in;
    out.numChannels = c.out;
    EXPECT_EQ(p.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), c.accepted ? 1 : 0);
    EXPECT_EQ(p.plug->NInChansConnected(), c.accepted ? c.in : 2);
    EXPECT_EQ(p.plug->NOutChansConnected(), c.accepted ? c.out : 2);
  }
  // The get request writes, through the addresses passed, pointers to arrangements the instance
  // holds.
  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  p.plug->SetChannelConnections(1, 2);
  ASSERT_EQ(p.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
  EXPECT_EQ(in->numChannels, 1);
  // One channel reports mono and two stereo, the second speaker being the right one.
  EXPECT_EQ(in->type, kSpeakerArrMono);
  EXPECT_EQ(out->numChannels, 2);
  EXPECT_EQ(out->type, kSpeakerArrStereo);
  EXPECT_EQ(out->speakers[1].type, kSpeakerR);
}

TEST(Vst2CanDo, AnswersTimeInfoAndRefusesMidi) {
  FakeVst2Host host;
  Vst2Plug p;
  // canDo answers follow VST2: 1 yes, -1 no, 0 unknown.
  const std::pair<const char*, VstIntPtr> cases[] = {
      {"receiveVstTimeInfo", 1}, {"receiveVstMidiEvent", -1}, {"sendVstMidiEvent", -1}, {"bypass", 0}};
  for (auto [what, answer] : cases) {
    char text[64];
    // Copied into a writable buffer because the dispatcher takes a non-const pointer.
    std::strcpy(text, what);
    EXPECT_EQ(p.Dispatch(effCanDo, 0, 0, text), answer) << what;
  }
}

// Hostile or careless host input: nothing crashes, nothing is written where it should not be.
TEST(Vst2BadInput, NullPointersAndIndicesOutOfRangeAreRefused) {
  FakeVst2Host host;
  Vst2Plug p;
  // Every opcode that reads or writes through ptr must return 0 when it is null.
  for (int opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName, effGetEffectName,
                     effGetVendorString, effGetProductString, effGetChunk, effSetChunk, effCanDo, effSetProgramName,
                     effGetProgramNameIndexed, effSetSpeakerArrangement, effGetSpeakerArrangement, effString2Parameter})
    EXPECT_EQ(p.Dispatch(opcode, 0, 0, nullptr), 0) << opcode;

  // One below the range, one past its end, and the int maximum.
  for (int idx : {-1, int(kNumParams), std::numeric_limits<int>::max()}) {
    char buf[8] = "keep";
    p.Dispatch(effGetParamName, idx, 0, buf);
    p.Dispatch(effGetParamDisplay, idx, 0, buf);
    // Out-of-range name and display requests leave the buffer as it was; the setParameter below is
    // ignored and its get reads 0.
    EXPECT_STREQ(buf, "keep");
    p.effect->setParameter(p.effect, idx, 0.5f);
    EXPECT_EQ(p.effect->getParameter(p.effect, idx), 0.f);
    EXPECT_EQ(p.Dispatch(effGetProgramNameIndexed, idx, 0, buf), 0);
  }

  // A NaN from the host must not reach the parameter, which reads 0.0 afterwards.
  p.effect->setParameter(p.effect, kMainVolume_db, std::numeric_limits<float>::quiet_NaN());
  EXPECT_DOUBLE_EQ(p.plug->GetParam(kMainVolume_db)->Value(), 0.0);
  // A negative block size and rate are ignored, so both stay positive.
  p.Dispatch(effSetBlockSize, 0, -5);
  p.Dispatch(effSetSampleRate, 0, 0, nullptr, -1.f);
  EXPECT_GT(p.plug->GetBlockSize(), 0);
  EXPECT_GT(p.plug->GetSampleRate(), 0.0);
  // An unknown opcode answers 0.
  EXPECT_EQ(p.Dispatch(12345), 0);

  // Requests on a record that is not the plug-in's are ignored.
  EXPECT_EQ(p.effect->dispatcher(nullptr, effGetVendorVersion, 0, 0, nullptr, 0.f), 0);
  // With a null record setParameter, getParameter and processReplacing return without effect; get
  // reads 0.
  p.effect->setParameter(nullptr, 0, 1.f);
  EXPECT_EQ(p.effect->getParameter(nullptr, 0), 0.f);
  p.effect->processReplacing(nullptr, nullptr, nullptr, 64);
}

// Every text request against a buffer of exactly the room the VST2 conventions give it, with
// one guard byte behind: the text ends inside the room and the guard stays. Parameter texts get
// 24 bytes (the formal limit is 8, hosts give 24), labels 8, program names 24, the effect name
// 32 and vendor and product strings 64.
TEST(Vst2BadInput, TextsStayInsideTheRoomTheConventionsGive) {
  FakeVst2Host host;
  Vst2Plug p;
  // 99 'x' and a terminator, far longer than a 24-byte program name.
  char longName[100];
  std::memset(longName, 'x', sizeof longName - 1);
  longName[sizeof longName - 1] = '\0';
  // Read back below, the name is cut to 23 x and a terminator within its 24 bytes.
  p.Dispatch(effSetProgramName, 0, 0, longName);
  struct Case {
    const char* what;
    int opcode;
    int index;
    size_t room;  // bytes, terminator included
    const char* expected;
  };
  const Case cases[] = {
      {"longest parameter name", effGetParamName, kPropagateSenderGain, 24, "Propagate sender gain O"},
      {"output strength name", effGetParamName, kOutStrength_db0 + 31, 24, "OUT:Ch32 Strength"},
      {"parameter display", effGetParamDisplay, kPluginMode, 24, "Int. Mixer"},
      {"parameter label", effGetParamLabel, kNoiseGate_db, 8, "dBFS"},
      {"program name", effGetProgramName, 0, 24, "xxxxxxxxxxxxxxxxxxxxxxx"},
      {"indexed program name", effGetProgramNameIndexed, 0, 24, "xxxxxxxxxxxxxxxxxxxxxxx"},
      {"effect name", effGetEffectName, 0, 32, "Varnolt"},
      {"vendor", effGetVendorString, 0, 64, "Keldrith"},
      {"product", effGetProductString, 0, 64, "Varnolt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One byte more than the room, all 0x7f, so the last one is a guard the text must not reach.
    std::vector<char> buf(c.room + 1, '\x7f');
    p.Dispatch(c.opcode, c.index, 0, buf.data());
    EXPECT_EQ(buf[c.room], '\x7f') << "the byte behind the room was written";
    // A length below room proves the terminator lies inside the room.
    ASSERT_LT(strnlen(buf.data(), c.room + 1), c.room) << "no terminator inside the room";
    EXPECT_STREQ(buf.data(), c.expected);
  }
}

}  // namespace
}  // namespace varnolt::test
