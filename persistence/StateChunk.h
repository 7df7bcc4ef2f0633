#pragma once
// The tagged block around the parameter document: the stored form of the host state and of
// every preset. "RIFF", outer size, 1, "KDCM", "KDCS", inner size, 1, then int32 length and
// document text, then a zero pad byte when the text length is odd.
#include "persistence/XMLParamKeys.h"
#include "platform/IByteChunk.h"
#include "platform/IPlugAPIBase.h"

namespace varnolt {

// Appends the block's header with both sizes 0; returns where the block starts.
int BeginStateBlock(iplug::IByteChunk& chunk);
// Writes both sizes of the block that starts at start and adds the pad byte.
void EndStateBlock(iplug::IByteChunk& chunk, int start);

// Reads the block at startPos and applies its document. Returns the position after the
// block; startPos when no block starts there ("RIFF" missing, chunk empty); -1 when the
// block is damaged (header, tags, versions, sizes) or its document is rejected, in which
// case no parameter and no preset name changed.
// What ReadStateBlock would return, with every check it runs, but nothing applied.
int CheckStateBlock(const iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int startPos);

int ReadStateBlock(iplug::IPlugAPIBase& plug, const iplug::IByteChunk& chunk, int startPos, bool filter,
                   const XMLParamKey* keyTable);

}  // namespace varnolt
