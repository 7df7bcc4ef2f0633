#pragma once
// The editor's embedded resources (bitmaps as PNG, fonts as TTF), looked up by name.
// Names follow the resource convention: the file name in upper case, bitmaps only at double
// resolution with "@2X" before the extension ("KNOBCNTRL2@2X.PNG"), fonts as "ROBOTO-REGULAR.TTF".
// Lookups ignore case. The data must stay valid for the life of the process (static arrays).
#include <cstddef>
#include <string>

namespace iplug {

struct ResourceData {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// Any thread. Adds a table of resources; a later entry of the same name replaces an earlier one.
// Registering the same table again changes nothing, so a deliverable can call it at every
// editor opening.
void RegisterResources(const ResourceData* table, size_t count);

// Any thread. The resource of that name (case ignored), or null.
const ResourceData* FindResource(const char* name);

// The resource name of a file at a scale: ("knob.png", 2) -> "KNOB@2X.PNG", ("a.png", 1) -> "A.PNG".
std::string ResourceNameForScale(const char* fileName, int scale);

// Tests only: forgets every registration.
void ClearResourcesForTesting();

}  // namespace iplug
