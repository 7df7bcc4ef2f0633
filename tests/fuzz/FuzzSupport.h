#pragma once
// What the fuzzers share: the oracle's failure, instances away from their defaults, seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/ParamIds.h"
#include "core/Varnolt.h"
#include "persistence/ParamDocument.h"
#include "persistence/StateChunk.h"
#include "platform/IByteChunk.h"

namespace varnolt::fuzz {

using Bytes = std::vector<uint8_t>;

// A broken oracle is a finding: libFuzzer keeps the input that broke it.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "oracle broken: %s\n", what);
  std::abort();
}

inline Bytes BytesOf(const iplug::IByteChunk& chunk) { return Bytes(chunk.GetData(), chunk.GetData() + chunk.Size()); }

inline iplug::IByteChunk ChunkOf(const uint8_t* data, size_t size) {
  iplug::IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  return chunk;
}

inline Bytes StateOf(const Varnolt& plug) {
  iplug::IByteChunk chunk;
  Require(plug.SerializeState(chunk), "the state cannot be written");
  return BytesOf(chunk);
}

// Every parameter away from its default, by salt, as a user leaves an instance; then the
// values as a load of them settles them (switches that exclude each other).
inline void SetOffDefault(Varnolt& plug, int salt) {
  for (int i = 0; i < plug.NParams(); ++i) {
    iplug::IParam& p = *plug.GetParam(i);
    const double n = 0.1 + 0.8 * double((i * 7 + salt * 13) % 17) / 16.0;
    p.SetNormalized(n);
    if (p.Value() == p.GetDefault()) p.SetNormalized(p.GetNormalized() > 0.5 ? 0.0 : 1.0);
  }
  for (int round = 0; round < 3; ++round) {
    const Bytes state = StateOf(plug);
    const iplug::IByteChunk chunk = ChunkOf(state.data(), state.size());
    Require(plug.UnserializeState(chunk, 0) == chunk.Size(), "an instance's own state is refused");
  }
}

inline Varnolt& NewPlug() {
  Varnolt* plug = MakePlug(iplug::InstanceInfo{});
  Require(plug != nullptr, "no instance");
  return *plug;
}

// A short document that names a few parameters, each away from its default: a seed small
// enough for many runs a second.
inline std::string SmallDocument(const Varnolt& plug, const char* presetName) {
  DocumentHeader header{plug.GetMfrName(), plug.GetPluginName(), plug.GetPluginVersionStr(), presetName};
  const std::vector<std::pair<int, double>> values = {
      {kPluginMode, 1}, {kChannelCount, 4}, {kMixMode, 3}, {kMainVolume_db, -6}, {kWriteAutomation, 1}};
  TiXmlDocument doc;
  BuildParamDocument(doc, header, plug, [&](int i, double& v) {
    for (const auto& [idx, value] : values)
      if (idx == i) v = value;
    for (const auto& [idx, value] : values)
      if (idx == i) return true;
    return false;
  });
  return PrintParamDocument(doc);
}

// The same as a state block.
inline Bytes SmallBlock(const Varnolt& plug) {
  iplug::IByteChunk chunk;
  const int start = BeginStateBlock(chunk);
  chunk.PutStr(SmallDocument(plug, "Small"));
  EndStateBlock(chunk, start);
  return BytesOf(chunk);
}

// VARNOLT_FUZZ_WRITE_SEEDS=<folder>: the fuzzer writes its seeds there and ends.
inline const char* SeedFolder() { return std::getenv("VARNOLT_FUZZ_WRITE_SEEDS"); }
inline void WriteSeed(const std::string& name, const Bytes& bytes) {
  std::ofstream(std::string(SeedFolder()) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace varnolt::fuzz
