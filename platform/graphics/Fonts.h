#pragma once
// Fonts from the editor's resources, through FreeType and Cairo: one FT_Library for the
// process behind a lock, each resource's face created once and kept for the process.
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug {

// Any thread. Registers fontID for the font resource (file name, case ignored); true when the
// resource exists and FreeType reads it. Registering an id again keeps the first font.
bool RegisterFont(const char* fontID, const char* fileNameOrResID);
// Any thread. The Cairo face of a registered id, or null. Not referenced for the caller.
cairo_font_face_t* FindFontFace(const char* fontID);
// The id of any registered font (the first), empty when none.
std::string AnyFontID();
// Tests: faces created from resources so far.
int FontFaceCount();

}  // namespace iplug
