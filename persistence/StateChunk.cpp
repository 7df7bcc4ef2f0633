#include "persistence/StateChunk.h"

#include <cstdint>
#include <cstring>

#include "persistence/XMLParameters.h"

namespace varnolt {
namespace {

constexpr int32_t kBlockVersion = 1;

void PutTag(iplug::IByteChunk& chunk, const char (&tag)[5]) { chunk.PutBytes(tag, 4); }

bool TagAt(const iplug::IByteChunk& chunk, int64_t pos, const char (&tag)[5]) {
  char bytes[4];
  return pos <= INT32_MAX && chunk.GetBytes(bytes, 4, static_cast<int>(pos)) >= 0 &&
         std::memcmp(bytes, tag, 4) == 0;
}

bool Int32At(const iplug::IByteChunk& chunk, int64_t pos, int32_t& value) {
  return pos <= INT32_MAX && chunk.Get(&value, static_cast<int>(pos)) >= 0;
}

// Patches the size at sizePos to the bytes from countFrom to the end; pads an odd size.
void PatchSize(iplug::IByteChunk& chunk, int sizePos, int countFrom) {
  const int32_t size = chunk.Size() - countFrom;
  chunk.PutAt(sizePos, &size);
  if (size & 1) {
    const uint8_t zero = 0;
    chunk.PutBytes(&zero, 1);
  }
}

}  // namespace

int BeginStateBlock(iplug::IByteChunk& chunk) {
  const int start = chunk.Size();
  const int32_t zero = 0;
  PutTag(chunk, "RIFF");
  chunk.Put(&zero);
  chunk.Put(&kBlockVersion);
  PutTag(chunk, "KDCM");
  PutTag(chunk, "KDCS");
  chunk.Put(&zero);
  chunk.Put(&kBlockVersion);
  return start;
}

void EndStateBlock(iplug::IByteChunk& chunk, int start) {
  PatchSize(chunk, start + 20, start + 24);
  PatchSize(chunk, start + 4, start + 8);
}

namespace {

// The header of the block at startPos. Returns the position after the block, startPos when
// no block starts there, -1 when the header is damaged.
int BlockEnd(const iplug::IByteChunk& chunk, int startPos) {
  const int64_t p = startPos;
  if (chunk.Size() == 0) return startPos;
  if (p < 0 || !TagAt(chunk, p, "RIFF")) return startPos;

  int32_t outerSize = 0, outerVersion = 0, innerSize = 0, innerVersion = 0, textLength = 0;
  if (!Int32At(chunk, p + 4, outerSize) || !Int32At(chunk, p + 8, outerVersion)) return -1;
  if (outerVersion != kBlockVersion) return -1;
  if (!TagAt(chunk, p + 12, "KDCM") || !TagAt(chunk, p + 16, "KDCS")) return -1;
  if (!Int32At(chunk, p + 20, innerSize) || !Int32At(chunk, p + 24, innerVersion)) return -1;
  if (innerSize == 0 || innerVersion != kBlockVersion) return -1;

  // The block must hold its text and lie inside the chunk, so that a caller reading on from
  // the returned position never lands inside this block or before it.
  const int64_t end = p + 8 + int64_t(outerSize) + (outerSize & 1);
  if (outerSize < 0 || end > chunk.Size()) return -1;
  if (!Int32At(chunk, p + 28, textLength) || textLength < 0 || p + 32 + int64_t(textLength) > p + 8 + outerSize)
    return -1;
  return static_cast<int>(end);
}

}  // namespace

int CheckStateBlock(const iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int startPos) {
  const int end = BlockEnd(chunk, startPos);
  if (end <= startPos) return end;
  return IXMLParameters::CheckXMLString2Params(plug, chunk, startPos + 28) == 0 ? -1 : end;
}

int ReadStateBlock(iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int startPos, bool filter,
                   const XMLParamKey* keyTable) {
  const int end = BlockEnd(chunk, startPos);
  if (end <= startPos) return end;
  if (IXMLParameters::UnSerializeXMLString2Params(plug, chunk, startPos + 28, filter, keyTable) == 0) return -1;
  return end;
}

}  // namespace varnolt
