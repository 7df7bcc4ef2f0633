/*
 * Keeps one process-wide registry of embedded resources behind a mutex. RegisterResources copies
 * each entry that has both a name and data into a deque. FindResource searches that deque newest
 * first, ignoring case. ResourceNameForScale builds the upper-case name that FindResource is meant
 * to be given.
 */
#include "platform/graphics/Resources.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <deque>
#include <vector>

namespace iplug {
namespace {

struct Registry {
  std::mutex lock;
  std::vector<const ResourceData*> tables;  // each registered table once
  // push_back on a deque never moves existing elements, so pointers returned by FindResource stay
  // valid while later tables are registered.
  std::deque<ResourceData> entries;  // later entries win; a deque keeps found entries in place
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Compares after toupper and matches only when both strings end together, so a prefix never
// matches.
bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

void RegisterResources(const ResourceData* table, size_t count) {
  if (!table) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // A table is recognised by its address; seeing it again adds nothing, so its entries are never
  // appended twice.
  if (std::find(r.tables.begin(), r.tables.end(), table) != r.tables.end()) return;
  r.tables.push_back(table);
  for (size_t i = 0; i < count; ++i)
    if (table[i].name && table[i].data) r.entries.push_back(table[i]);
}

const ResourceData* FindResource(const char* name) {
  if (!name || !*name) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Searching from the back makes the most recently registered entry of a name win.
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
    if (SameNameIgnoringCase(it->name, name)) return &*it;
  return nullptr;
}

std::string ResourceNameForScale(const char* fileName, int scale) {
  std::string name(fileName ? fileName : "");
  // Only the file's own name: the resources have no folders.
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (scale > 1) {
    const size_t dot = name.find_last_of('.');
    std::string suffix = "@";
    suffix += std::to_string(scale);
    suffix += 'x';
    if (dot == std::string::npos) name += suffix;
    else name.insert(dot, suffix);
  }
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void ClearResourcesForTesting() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.tables.clear();
  r.entries.clear();
}

}  // namespace iplug
