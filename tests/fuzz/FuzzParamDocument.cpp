// The XML parameter document reader: any text as the document of a state block. The check
// and the read agree; a refused document changes nothing; an accepted one reads back as
// written.
#include <string>

#include "persistence/XMLParamKeys.h"
#include "persistence/XMLParameters.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace varnolt::fuzz;

// The document as it stands inside a state block: int32 length, then the text.
iplug::IByteChunk DocumentChunk(const uint8_t* data, size_t size) {
  iplug::IByteChunk chunk;
  const int32_t length = static_cast<int32_t>(size);
  chunk.Put(&length);
  chunk.PutBytes(data, static_cast<int>(size));
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!SeedFolder()) return 0;
  varnolt::Varnolt& plug = NewPlug();
  for (int salt : {1, 2}) {
    SetOffDefault(plug, salt);
    iplug::IByteChunk chunk;
    Require(varnolt::IXMLParameters::SerializeParams2XMLString(plug, chunk), "no document");
    const Bytes bytes = BytesOf(chunk);
    WriteSeed("document-" + std::to_string(salt) + ".xml", Bytes(bytes.begin() + 4, bytes.end()));
  }
  const std::string small = SmallDocument(plug, "Small");
  WriteSeed("document-small.xml", Bytes(small.begin(), small.end()));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  static varnolt::Varnolt& plug = NewPlug();
  static const Bytes baseline = [] {
    SetOffDefault(plug, 5);
    return StateOf(plug);
  }();
  static bool moved = false;  // the instance holds other values than the baseline
  const iplug::IByteChunk chunk = DocumentChunk(data, size);
  for (const bool filter : {false, true}) {
    if (moved) {
      const iplug::IByteChunk base = ChunkOf(baseline.data(), baseline.size());
      Require(plug.UnserializeState(base, 0) == base.Size(), "the baseline is refused");
      moved = false;
    }
    const Bytes& before = baseline;
    const int checked = varnolt::IXMLParameters::CheckXMLString2Params(plug, chunk, 0);
    const int read = varnolt::IXMLParameters::UnSerializeXMLString2Params(plug, chunk, 0, filter, varnolt::gXMLParamKeys);
    Require(checked == read, "the check and the read disagree");
    if (read == 0) {
      Require(StateOf(plug) == before, "a refused document changed the instance");
      continue;
    }
    moved = true;
    Require(read == chunk.Size(), "the read ended elsewhere than after the document");
    const Bytes after = StateOf(plug);
    const iplug::IByteChunk again = ChunkOf(after.data(), after.size());
    Require(plug.UnserializeState(again, 0) == again.Size(), "the instance's own state is refused");
    Require(StateOf(plug) == after, "an accepted document does not read back as written");
  }
  return 0;
}
