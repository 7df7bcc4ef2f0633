// The preset file loads: any bytes as a preset file, read as the preset menu, the default
// file (force) and the preset store read it, and scanned. A refused file changes nothing;
// a scan or a read into values never touches the parameters; an accepted file, saved
// again and loaded once more, leaves the instance as it was.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace varnolt::fuzz;

std::string TempFile(const char* what) {
  return "/tmp/varnolt-fuzz-preset-" + std::to_string(getpid()) + "-" + what + ".kds";
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::remove(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr, "no temporary file");
  if (size > 0) Require(std::fwrite(data, 1, size, f) == size, "temporary file not written");
  std::fclose(f);
}

struct Cleanup {
  ~Cleanup() {
    std::remove(TempFile("in").c_str());
    std::remove(TempFile("again").c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!SeedFolder()) return 0;
  varnolt::Varnolt& plug = NewPlug();
  for (int salt : {1, 2}) {
    SetOffDefault(plug, salt);
    const std::string path = std::string(SeedFolder()) + "/preset-" + std::to_string(salt) + ".kds";
    Require(plug.SavePresetXML(plug, path, salt == 1 ? "Panel \xC3\xA9t\xC3\xA9" : "Talk Show", false, false, nullptr),
            "seed not written");
  }
  const std::string small = SmallDocument(plug, "Kurz \xE4");  // names in files are Windows-1252
  WriteSeed("preset-small.kds", Bytes(small.begin(), small.end()));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Cleanup cleanup;
  static varnolt::Varnolt& plug = NewPlug();
  static const Bytes baseline = [] {
    SetOffDefault(plug, 5);
    return StateOf(plug);
  }();
  const std::string in = TempFile("in"), again = TempFile("again");
  WriteFile(in, data, size);

  static bool moved = false;  // the instance holds other values than the baseline
  auto reset = [&] {
    if (!moved) return;
    const iplug::IByteChunk base = ChunkOf(baseline.data(), baseline.size());
    Require(plug.UnserializeState(base, 0) == base.Size(), "the baseline is refused");
    moved = false;
  };

  // Scans and reads into values never touch the parameters.
  reset();
  std::string name = "unchanged";
  std::vector<double> values(plug.NParams(), -12345.0);
  const bool scanned = plug._LoadPresetXML(plug, in, name, false, true, false, false, nullptr);
  Require(scanned || name == "unchanged", "a refused scan gave a name");
  // The preset list's header-only read names a file the full scan takes the same way.
  std::string listedName;
  if (scanned && plug.ReadPresetName(plug, in, listedName))
    Require(listedName == name, "the preset list and the scan name the file differently");
  const bool intoValues = plug.LoadPresetXML2ParamArray(plug, in, values, name, false);
  Require(scanned == intoValues, "the scan and the read into values disagree");
  Require(intoValues || values == std::vector<double>(plug.NParams(), -12345.0), "a refused file gave values");
  Require(StateOf(plug) == baseline, "a scan or a read into values changed the instance");

  for (const bool force : {false, true}) {
    reset();
    std::string loadedName;
    if (!plug._LoadPresetXML(plug, in, loadedName, force, false, false, false, nullptr)) {
      Require(!scanned, "a file the scan took was refused");
      Require(StateOf(plug) == baseline, "a refused file changed the instance");
      continue;
    }
    moved = true;
    Require(scanned, "a file the scan refused was taken");
    const Bytes after = StateOf(plug);
    Require(plug.SavePresetXML(plug, again, loadedName, false, false, nullptr), "the loaded preset cannot be saved");
    std::string againName;
    Require(plug._LoadPresetXML(plug, again, againName, force, false, false, false, nullptr), "a saved preset is refused");
    Require(againName == loadedName, "the preset name does not read back as written");
    Require(StateOf(plug) == after, "an accepted preset does not read back as written");
  }
  return 0;
}
