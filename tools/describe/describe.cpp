// Shows one instance of this build as a host sees it: identity, channel configurations,
// latency, editor size and the full parameter table.
#include <cstdio>
#include <memory>
#include <string>

#include "core/Varnolt.h"

using namespace varnolt;

// Creates one instance through MakePlug with a default InstanceInfo and prints what its getters
// report, ending with one table row per parameter in index order. FourCCText spells a 32-bit code
// as four characters, most significant byte first, so 0x41424344 prints as ABCD.
static std::string FourCCText(uint32_t v) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

int main() {
  std::unique_ptr<Varnolt> plug(MakePlug(iplug::InstanceInfo{}));
  // Exit status 1 when MakePlug yields no instance; 0 after a full listing.
  if (!plug) return 1;
  const auto& cfg = plug->GetConfig();
  std::printf("%s %s by %s (%s build)\n", plug->GetPluginName(), plug->GetPluginVersionStr().c_str(),
              plug->GetMfrName(), plug->GetAPIStr());
  std::printf("unique id %s, manufacturer id %s\n", FourCCText(plug->GetUniqueID()).c_str(),
              FourCCText(plug->GetMfrID()).c_str());
  std::printf("channel configurations:");
  for (const auto& io : plug->GetIOConfigs()) std::printf(" %d-%d", io.NIn(), io.NOut());
  std::printf("\nlatency %d samples; editor %d x %d (from %d x %d to %d x %d), %s\n", plug->GetLatency(),
              cfg.plugWidth, cfg.plugHeight, cfg.plugMinWidth, cfg.plugMinHeight, cfg.plugMaxWidth,
              cfg.plugMaxHeight, plug->HasUI() ? "editor enabled" : "editor disabled by plugin.ini");
  std::printf("data folder %s, presets of this format in %s\n", plug->DataPath().c_str(), plug->PresetPath().c_str());
  std::printf("\n%3s  %-28s %-12s %-16s %-12s %s\n", "idx", "name", "group", "range", "default", "flags");
  for (int i = 0; i < plug->NParams(); ++i) {
    const iplug::IParam* p = plug->GetParam(i);
    char range[64];
    // Both ends go through the parameter's own display text, so the range reads as the default
    // beside it does; snprintf cuts the pair to 63 characters.
    std::snprintf(range, sizeof range, "%s .. %s", p->GetDisplay(p->GetMin()).c_str(),
                  p->GetDisplay(p->GetMax()).c_str());
    std::string def = p->GetDisplay(p->GetDefault());
    // The unit label follows only the default, not the range.
    if (!p->GetLabel().empty()) def += " " + p->GetLabel();
    std::string flags;
    // Each flag ends in a space; an automatable parameter that is not meta leaves the column
    // empty.
    if (!p->GetCanAutomate()) flags += "not automatable ";
    if (p->GetMeta()) flags += "meta ";
    std::printf("%3d  %-28s %-12s %-16s %-12s %s\n", i, p->GetName().c_str(), p->GetGroup().c_str(), range,
                def.c_str(), flags.c_str());
  }
  return 0;
}
