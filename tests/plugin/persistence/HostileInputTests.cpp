#include <cstdint>
#include <random>

#include "tests/plugin/persistence/PersistenceFixture.h"

namespace varnolt::test {
namespace {

// Corrupted forms of a good document or block, drawn from a fixed seed so every run sees the
// same inputs.
class Corrupter {
 public:
  explicit Corrupter(uint32_t seed) : mRng(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRng); }

  // A hostile variant of an XML text.
  std::string Text(const std::string& good) {
    std::string t = good;
    switch (Pick(9)) {
      case 0: t.resize(Pick(int(t.size()))); break;
      case 1:
        for (int n = 1 + Pick(8); n > 0; --n) t[Pick(int(t.size()))] ^= char(1 << Pick(8));
        break;
      case 2: {  // nesting far deeper than any document of ours
        const int depth = 1 + Pick(20000);
        std::string deep;
        for (int i = 0; i < depth; ++i) deep += Pick(4) ? "<Param>" : "<a x=\"/>\">";
        t.insert(t.find("<Param "), deep);
        break;
      }
      case 3: {  // bytes that are not UTF-8 in the preset name, possibly cutting a sequence
        std::string junk;
        for (int n = 1 + Pick(6); n > 0; --n) junk += char(0x80 + Pick(128));
        t.insert(t.find("name=\"") + 6, junk);
        break;
      }
      case 4: {  // an element with very many attributes
        std::string attrs;
        for (int i = 0, n = Pick(5000); i < n; ++i) attrs += " a" + std::to_string(i) + "=\"\"";
        t.insert(t.find("<Parameter") + 10, attrs);
        break;
      }
      case 5: t.insert(Pick(int(t.size())), std::string("\0<", 2)); break;
      case 6: {  // markup characters dropped in anywhere
        static const char* const kBits[] = {"<", ">", "\"", "'", "</Param>", "<!--", "-->", "<![CDATA[", "&#x", "&", "/>"};
        for (int n = 1 + Pick(4); n > 0; --n) t.insert(Pick(int(t.size())), kBits[Pick(11)]);
        break;
      }
      case 7: t = t.substr(Pick(int(t.size()))); break;
      default: {  // random bytes
        t.resize(Pick(400));
        for (char& c : t) c = char(Pick(256));
      }
    }
    return t;
  }

  // A hostile variant of a state block.
  iplug::IByteChunk Block(const iplug::IByteChunk& good, const std::string& goodText) {
    iplug::IByteChunk c;
    const int kind = Pick(6);
    if (kind == 0) return BlockAround(Text(goodText));
    c.PutChunk(good);
    switch (kind) {
      case 1: c.Resize(Pick(c.Size())); break;
      case 2:
        for (int n = 1 + Pick(8); n > 0; --n) c.GetData()[Pick(c.Size())] ^= uint8_t(1 << Pick(8));
        break;
      case 3: {  // a hostile size or length field
        static const int32_t kSizes[] = {-1, INT32_MIN, INT32_MAX, INT32_MAX - 7, 0, 1, 3, 0x10000000};
        const int32_t v = kSizes[Pick(8)];
        c.PutAt(4 * (1 + Pick(7)), &v);
        break;
      }
      case 4: c.GetData()[Pick(32)] = uint8_t(Pick(256)); break;  // a header byte, tags included
      default: {
        const int32_t huge = int32_t(64 + Pick(1 << 30));
        c.PutAt(28, &huge);
      }
    }
    return c;
  }

 private:
  std::mt19937 mRng;
};

// The mirrors agree with the parameters after every read, rejected or not.
void ExpectMirrorsFollow(const Varnolt& plug) {
  EXPECT_EQ(plug.mPluginMode, plug.GetParam(kPluginMode)->Int());
  EXPECT_EQ(plug.mMixMode, plug.GetParam(kMixMode)->Int());
  EXPECT_DOUBLE_EQ(plug.mNoiseGateDb, plug.GetParam(kNoiseGate_db)->Value());
  EXPECT_DOUBLE_EQ(plug.Channel(0).mPreGainDb, plug.GetParam(ChannelParam(0, kChPreGain))->Value());
}

using HostileInputTest = PersistenceTest;

TEST_F(HostileInputTest, CorruptedStateChunksChangeNothingWhenRejected) {
  auto source = MakeTestPlug();
  SetAllOffDefault(*source);
  source->GetPreset(0)->SetName("Source");
  iplug::IByteChunk good;
  ASSERT_TRUE(source->SerializeState(good));
  int32_t length = 0;
  good.Get(&length, 28);
  const std::string goodText(reinterpret_cast<const char*>(good.GetData()) + 32, length);

  Corrupter corrupt(20260101);
  auto target = MakeTestPlug();
  target->OnParamReset(iplug::kReset);
  int accepted = 0;
  for (int i = 0; i < 10000; ++i) {
    const iplug::IByteChunk chunk = corrupt.Block(good, goodText);
    target->GetPreset(0)->SetName("Before");
    const std::vector<double> before = Values(*target);
    const int result = target->UnserializeState(chunk, 0);
    if (result > 0) {
      ++accepted;
      EXPECT_LE(result, chunk.Size());
    } else {
      ASSERT_EQ(Values(*target), before) << "case " << i;
      ASSERT_EQ(target->GetPresetName(0), "Before") << "case " << i;
    }
    ExpectMirrorsFollow(*target);
  }
  EXPECT_GT(accepted, 0);  // some flips only touch values or spacing
  EXPECT_LT(accepted, 5000);
}

TEST_F(HostileInputTest, CorruptedPresetFilesChangeNothingWhenRejected) {
  const std::string goodPath = DataFile("good.kds");
  auto source = MakeTestPlug();
  SetAllOffDefault(*source);
  ASSERT_TRUE(source->SavePresetXML(*source, goodPath, "Source", false, false, nullptr));
  const std::string goodText = ReadFile(goodPath);

  Corrupter corrupt(20260202);
  auto target = MakeTestPlug();
  target->OnParamReset(iplug::kReset);
  const std::string path = DataFile("hostile.kds");
  int accepted = 0;
  for (int i = 0; i < 10000; ++i) {
    WriteFile(path, corrupt.Text(goodText));
    target->GetPreset(0)->SetName("Before");
    const std::vector<double> before = Values(*target);
    std::string name;
    std::vector<double> array(kNumParams, 7.0);
    const bool arrayRead = target->LoadPresetXML2ParamArray(*target, path, array, name, i & 1);
    const bool loaded = target->_LoadPresetXML(*target, path, name, false, false, i & 1, false, nullptr);
    ASSERT_EQ(arrayRead, loaded) << "case " << i;
    if (loaded) {
      ++accepted;
    } else {
      ASSERT_EQ(array, std::vector<double>(kNumParams, 7.0)) << "case " << i;
      ASSERT_EQ(Values(*target), before) << "case " << i;
      ASSERT_EQ(target->GetPresetName(0), "Before") << "case " << i;
    }
    ExpectMirrorsFollow(*target);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 5000);

  // A file far larger than any preset is refused without being read whole.
  WriteFile(path, goodText + std::string(2 << 20, ' '));
  std::string name;
  EXPECT_FALSE(target->_LoadPresetXML(*target, path, name, false, true, false, false, nullptr));
}

}  // namespace
}  // namespace varnolt::test
