/*
 * Checks the plug-in's state block. SerializeState appends a RIFF-framed block that holds the XML
 * parameter text. UnserializeState reads that block from any offset and returns the position just
 * after it. Damaged or foreign input must leave the instance untouched. Across these tests a read
 * gives the block's end on success, 0 when the bytes do not begin with the RIFF tag, and -1 when a
 * block that starts with the tag cannot be restored.
 */
#include <cstdint>

#include "persistence/XMLParameters.h"
#include "tests/plugin/persistence/PersistenceFixture.h"

namespace varnolt::test {
namespace {

// Reads the int32 at pos. A negative return from Get fails the expectation, and the result then
// stays 0.
int32_t Int32At(const iplug::IByteChunk& c, int pos) {
  int32_t v = 0;
  EXPECT_GE(c.Get(&v, pos), 0);
  return v;
}

// Copies n raw bytes from pos, zero bytes included. pos + n must lie within the chunk.
std::string BytesAt(const iplug::IByteChunk& c, int pos, int n) {
  return std::string(reinterpret_cast<const char*>(c.GetData()) + pos, n);
}

using StateChunkTest = PersistenceTest;

TEST_F(StateChunkTest, EveryParameterSurvivesTheStateBlock) {
  SetAllOffDefault(*plug);
  const std::vector<double> written = Values(*plug);
  iplug::IByteChunk chunk;
  ASSERT_TRUE(plug->SerializeState(chunk));

  auto other = MakeTestPlug();
  // The return is the read position after the block, so a block written at 0 ends at chunk.Size().
  EXPECT_EQ(other->UnserializeState(chunk, 0), chunk.Size());
  ExpectSameValues(Values(*other), written);
  // The mirrors follow through the recall dispatch.
  EXPECT_EQ(other->mPluginMode, plug->GetParam(kPluginMode)->Int());
  EXPECT_DOUBLE_EQ(other->mNoiseGateDb, plug->GetParam(kNoiseGate_db)->Value());
  EXPECT_DOUBLE_EQ(other->Channel(5).mPreGainDb, plug->GetParam(ChannelParam(5, kChPreGain))->Value());
}

TEST_F(StateChunkTest, BlockLayoutForOddAndEvenTextLengths) {
  // The preset name changes the text length by one byte.
  for (const char* name : {"A", "AB"}) {
    plug->GetPreset(0)->SetName(name);
    iplug::IByteChunk textOnly;
    ASSERT_TRUE(IXMLParameters::SerializeParams2XMLString(*plug, textOnly));
    // SerializeParams2XMLString writes a 4-byte length and then the text, so L is the text's byte
    // count.
    const int L = Int32At(textOnly, 0);
    // Odd text gets one zero byte of padding, which keeps the RIFF chunk at an even size.
    const int pad = L & 1;

    iplug::IByteChunk chunk;
    // Eight foreign bytes come first. They show that SerializeState appends, and that every offset
    // below is relative to S.
    const uint32_t marker = 0xFEEDu;  // a wrapper's own leading bytes
    chunk.Put(&marker);
    chunk.Put(&marker);
    ASSERT_TRUE(plug->SerializeState(chunk));
    const int S = 8;
    SCOPED_TRACE(name);
    // The header is 32 bytes: tag, outer size, version, two 4-byte tags, inner size, inner version
    // and text length. For example, L = 501 gives pad 1 and a size of 8 + 501 + 32 + 1 = 542.
    EXPECT_EQ(chunk.Size(), S + L + 32 + pad);
    EXPECT_EQ(BytesAt(chunk, S, 4), "RIFF");
    // The outer size counts everything after its own field: 24 header bytes from the version on,
    // then the text and the pad.
    EXPECT_EQ(Int32At(chunk, S + 4), L + 24 + pad);
    EXPECT_EQ(Int32At(chunk, S + 8), 1);
    EXPECT_EQ(BytesAt(chunk, S + 12, 8), "KDCMKDCS");
    // The inner size covers the inner version, the length field and the text, but not the pad.
    EXPECT_EQ(Int32At(chunk, S + 20), L + 8);
    EXPECT_EQ(Int32At(chunk, S + 24), 1);
    EXPECT_EQ(Int32At(chunk, S + 28), L);
    EXPECT_EQ(BytesAt(chunk, S + 32, L), BytesAt(textOnly, 4, L));
    if (pad) {
      EXPECT_EQ(chunk.GetData()[S + 32 + L], 0);
    }
    // Reading starts at S and returns an absolute position, here the chunk's end.
    EXPECT_EQ(plug->UnserializeState(chunk, S), chunk.Size());
  }
}

TEST_F(StateChunkTest, TwoBlocksInOneChunkReadOneAfterTheOther) {
  iplug::IByteChunk chunk;
  HostSets(*plug, kNoiseGate_db, -30.0);
  plug->SerializeState(chunk);
  // firstEnd is where the second block starts, since the second SerializeState appends to the same
  // chunk.
  const int firstEnd = chunk.Size();
  HostSets(*plug, kNoiseGate_db, -60.0);
  plug->SerializeState(chunk);

  auto other = MakeTestPlug();
  // The end returned for the first block is the start position for reading the second.
  const int next = other->UnserializeState(chunk, 0);
  EXPECT_EQ(next, firstEnd);
  EXPECT_DOUBLE_EQ(other->GetParam(kNoiseGate_db)->Value(), -30.0);
  EXPECT_EQ(other->UnserializeState(chunk, next), chunk.Size());
  EXPECT_DOUBLE_EQ(other->GetParam(kNoiseGate_db)->Value(), -60.0);
}

TEST_F(StateChunkTest, PrintedFormIsTinyXmlsWithFourSpaceIndent) {
  // The ampersand and double quotes test escaping. The name attribute is written in single quotes,
  // with both characters as entities.
  plug->GetPreset(0)->SetName("Mine & \"yours\"");
  iplug::IByteChunk chunk;
  ASSERT_TRUE(IXMLParameters::SerializeParams2XMLString(*plug, chunk));
  // Skips the 4-byte length prefix and takes exactly L bytes of text.
  const std::string text = BytesAt(chunk, 4, Int32At(chunk, 0));
  const std::string head =
      "<?xml version=\"1.0\" ?>\n"
      "<PresetXMLTree version=\"1\">\n"
      "    <PluginVendor>Keldrith</PluginVendor>\n"
      "    <PluginName>Varnolt</PluginName>\n"
      "    <PluginVersion>v2.1.0</PluginVersion>\n"
      "    <Preset name='Mine &amp; &quot;yours&quot;'>\n"
      "        <Parameter>\n"
      "            <Param name=\"GUI Scale\" val=\"1.000000\" />\n"
      "            <Param name=\"Toggle Tooltips\" val=\"1.000000\" />\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("            <Param name=\"NoiseGate\" val=\"-90.000000\" />\n"), std::string::npos);
  EXPECT_NE(text.find("            <Param name=\"PreGain Ch1\" val=\"0.000000\" />\n"), std::string::npos);
  const std::string tail =
      "            <Param name=\"Reverse Mixing Off/On\" val=\"0.000000\" />\n"
      "        </Parameter>\n"
      "    </Preset>\n"
      "</PresetXMLTree>\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  size_t params = 0;
  // Stepping one past each hit counts every "<Param " occurrence once. 309 is the number of Param
  // entries written.
  for (size_t at = 0; (at = text.find("<Param ", at)) != std::string::npos; ++at) ++params;
  EXPECT_EQ(params, 309u);
}

// The reader's outcomes, row by row. A damaged block after a good "RIFF" tag reports -1, so
// no caller takes it for a restored state.
struct ReaderCase {
  const char* what;
  void (*damage)(iplug::IByteChunk&);  // applied to a good block written at 0
  int expected;                        // -2 stands for "the block's end"
};

// Overwrites the int32 at pos in place.
void Patch32(iplug::IByteChunk& c, int pos, int32_t v) { c.PutAt(pos, &v); }
// Writes four tag bytes at pos with no terminating zero.
void PatchTag(iplug::IByteChunk& c, int pos, const char* tag) { std::memcpy(c.GetData() + pos, tag, 4); }

// Offsets in a good block are: 0 tag, 4 outer size, 8 outer version, 12 and 16 inner tags, 20
// inner size, 24 inner version, 28 text length, 32 text. Cutting to 3 bytes leaves no tag and
// gives 0, while cutting to 7 leaves the tag without its size and gives -1. An inner size that is
// wrong but not 0 still reads, so zero is the only inner size refused.
const ReaderCase kReaderCases[] = {
    {"good block", [](iplug::IByteChunk&) {}, -2},
    {"empty chunk", [](iplug::IByteChunk& c) { c.Clear(); }, 0},
    {"no RIFF tag", [](iplug::IByteChunk& c) { PatchTag(c, 0, "RIFX"); }, 0},
    {"fewer than 4 bytes", [](iplug::IByteChunk& c) { c.Resize(3); }, 0},
    {"RIFF and 3 bytes", [](iplug::IByteChunk& c) { c.Resize(7); }, -1},
    {"outer version cut off", [](iplug::IByteChunk& c) { c.Resize(10); }, -1},
    {"outer version 2", [](iplug::IByteChunk& c) { Patch32(c, 8, 2); }, -1},
    {"first inner tag wrong", [](iplug::IByteChunk& c) { PatchTag(c, 12, "KDCX"); }, -1},
    {"first inner tag cut off", [](iplug::IByteChunk& c) { c.Resize(14); }, -1},
    {"second inner tag wrong", [](iplug::IByteChunk& c) { PatchTag(c, 16, "kdcs"); }, -1},
    {"inner size cut off", [](iplug::IByteChunk& c) { c.Resize(22); }, -1},
    {"inner version cut off", [](iplug::IByteChunk& c) { c.Resize(26); }, -1},
    {"inner size 0", [](iplug::IByteChunk& c) { Patch32(c, 20, 0); }, -1},
    {"inner version 0", [](iplug::IByteChunk& c) { Patch32(c, 24, 0); }, -1},
    {"inner size wrong but not 0", [](iplug::IByteChunk& c) { Patch32(c, 20, 12345); }, -2},
    {"outer size negative", [](iplug::IByteChunk& c) { Patch32(c, 4, -8); }, -1},
    {"outer size past the chunk", [](iplug::IByteChunk& c) { Patch32(c, 4, 0x7FFFFFF0); }, -1},
    {"outer size shorter than the text", [](iplug::IByteChunk& c) { Patch32(c, 4, 40); }, -1},
    {"text length past the chunk", [](iplug::IByteChunk& c) { Patch32(c, 28, c.Size()); }, -1},
    {"text length negative", [](iplug::IByteChunk& c) { Patch32(c, 28, -5); }, -1},
    {"text cut short", [](iplug::IByteChunk& c) { c.Resize(c.Size() - 40); }, -1},
    {"default format of one double per parameter",
     [](iplug::IByteChunk& c) {
       // kNumParams doubles do not begin with the RIFF tag, so the reader reports 0 and does not
       // take them as parameter values.
       c.Clear();
       for (int i = 0; i < kNumParams; ++i) {
         const double v = 0.5;
         c.Put(&v);
       }
     },
     0},
};

TEST_F(StateChunkTest, ReaderTableLeavesParametersAloneUnlessTheBlockIsGood) {
  auto source = MakeTestPlug();
  SetAllOffDefault(*source);
  source->GetPreset(0)->SetName("Written");
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.what);
    iplug::IByteChunk chunk;
    source->SerializeState(chunk);
    // blockEnd is taken before the damage is applied, because it is the position a good read must
    // return.
    const int blockEnd = chunk.Size();
    c.damage(chunk);

    // DispatchRecordingPlug logs each parameter the restore dispatches, so a failed read must
    // leave the log empty.
    DispatchRecordingPlug target;
    target.GetPreset(0)->SetName("Before");
    const std::vector<double> before = Values(target);
    const int result = target.UnserializeState(chunk, 0);
    // A good read sets every value and the name, and dispatches once per parameter. Any other
    // result must leave values, name and log as they were.
    if (c.expected == -2) {
      EXPECT_EQ(result, blockEnd);
      ExpectSameValues(Values(target), Values(*source));
      EXPECT_EQ(target.GetPresetName(0), "Written");
      EXPECT_EQ(target.dispatched.size(), size_t(kNumParams));
    } else {
      EXPECT_EQ(result, c.expected);
      EXPECT_EQ(Values(target), before);
      EXPECT_EQ(target.GetPresetName(0), "Before");
      EXPECT_TRUE(target.dispatched.empty());
    }
  }
}

TEST_F(StateChunkTest, RejectedDocumentInACompleteBlockReportsFailure) {
  for (const char* vendor : {"Keldrith", "keldrith"}) {
    for (const char* name : {"Varnolt", "Ostrel"}) {
      DocText doc;
      doc.vendor = vendor;
      doc.plugin = name;
      doc.params = Param("NoiseGate", "-20.0");
      const iplug::IByteChunk chunk = BlockAround(doc.Build());
      auto target = MakeTestPlug();
      // Only the exact-case vendor and plug-in pair is accepted. A lowercase vendor or another
      // plug-in name fails even though the block itself is whole.
      const bool accepted = std::string(vendor) == "Keldrith" && std::string(name) == "Varnolt";
      SCOPED_TRACE(std::string(vendor) + "/" + name);
      EXPECT_EQ(target->UnserializeState(chunk, 0), accepted ? chunk.Size() : -1);
      // -90 is the gate's value in a fresh instance, so a rejected document changed nothing.
      EXPECT_DOUBLE_EQ(target->GetParam(kNoiseGate_db)->Value(), accepted ? -20.0 : -90.0);
    }
  }
  // A well-framed block whose text is not complete XML also gives -1.
  const iplug::IByteChunk malformed = BlockAround("<PresetXMLTree><PluginVendor>");
  EXPECT_EQ(plug->UnserializeState(malformed, 0), -1);
}

// A preset name that is not UTF-8 (from a host, or from a document without a declaration,
// which TinyXML reads byte by byte) goes into the next state as UTF-8, so that state reads back.
TEST_F(StateChunkTest, ANameThatIsNotUtf8IsWrittenSoTheStateReadsBack) {
  DocText legacy;
  legacy.params = Param("NoiseGate", "-20.0");
  std::string text = legacy.Build();
  text.erase(0, text.find('\n') + 1);  // no declaration
  struct Case {
    const char* from;
    std::string name;      // as the instance holds it
    std::string readBack;  // as the next state gives it
  };
  // Each byte that does not begin a complete UTF-8 sequence becomes the three-byte replacement
  // character, while valid sequences are kept. That is why the two leftover bytes of the cut
  // sequence give two replacements.
  const Case cases[] = {
      {"host", "Sma\xf2l", "Sma\xef\xbf\xbdl"},
      {"host", "Caf\xe9 \xc3\xa9\xf0\x9f\x8e\x99", "Caf\xef\xbf\xbd \xc3\xa9\xf0\x9f\x8e\x99"},
      {"host", "cut\xe2\x82", "cut\xef\xbf\xbd\xef\xbf\xbd"},
      {"document", "Sma\xf2l", "Sma\xef\xbf\xbdl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.name);
    auto source = MakeTestPlug();
    if (std::string(c.from) == "host") {
      source->GetPreset(0)->SetName(c.name);
    } else {
      std::string raw = text;
      // Ten characters is the length of name="Doc" as the built document holds it.
      raw.replace(raw.find("name=\"Doc\""), 10, "name=\"" + c.name + "\"");
      const iplug::IByteChunk chunk = BlockAround(raw);
      ASSERT_EQ(source->UnserializeState(chunk, 0), chunk.Size());
    }
    iplug::IByteChunk state;
    ASSERT_TRUE(source->SerializeState(state));
    auto target = MakeTestPlug();
    // CheckState must accept the block before it is read.
    ASSERT_EQ(target->CheckState(state, 0), state.Size());
    ASSERT_EQ(target->UnserializeState(state, 0), state.Size());
    iplug::IByteChunk again;
    ASSERT_TRUE(target->SerializeState(again));
    // Writing again must give the same bytes, so the converted name stays stable through a second
    // round trip.
    EXPECT_EQ(BytesAt(again, 0, again.Size()), BytesAt(state, 0, state.Size()));
    EXPECT_EQ(target->GetPresetName(0), c.readBack);
  }
}

TEST_F(StateChunkTest, FrameworkSlotRestoreSucceedsOnlyForAGoodBlock) {
  HostSets(*plug, kMixMode, kMixModePrio);
  // ModifyCurrentPreset stores the current state, with the Prio mix mode, in preset slot 0.
  plug->ModifyCurrentPreset("Captured");
  HostSets(*plug, kMixMode, kMixModeOff);
  EXPECT_TRUE(plug->RestorePreset(0));
  EXPECT_EQ(plug->mMixMode, kMixModePrio);

  // Twenty bytes ends just before the inner size field. The restore must then fail and leave
  // kMixMode as the host set it.
  plug->GetPreset(0)->mChunk.Resize(20);  // header cut short
  HostSets(*plug, kMixMode, kMixModeOff);
  EXPECT_FALSE(plug->RestorePreset(0));
  EXPECT_EQ(plug->GetParam(kMixMode)->Int(), kMixModeOff);
}

}  // namespace
}  // namespace varnolt::test
