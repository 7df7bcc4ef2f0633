#include "platform/graphics/Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

#include "platform/graphics/Resources.h"

namespace iplug {
namespace {

// FreeType is not thread-safe: one library for the process, created, and faces made and
// freed, under this lock. Faces and their Cairo faces live as long as the process.
struct FontRegistry {
  std::mutex lock;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::map<std::string, cairo_font_face_t*> byResource;  // resource name -> face
  std::map<std::string, cairo_font_face_t*> byID;
  std::string firstID;
};

// Never destroyed: Cairo's font caches may refer to our faces until the process ends, so the
// faces and the library must outlive every static destructor.
FontRegistry& TheFonts() {
  static FontRegistry* f = new FontRegistry;
  return *f;
}

// Caller holds the lock.
cairo_font_face_t* MakeFace(FontRegistry& f, const ResourceData& res) {
  if (!f.library && !f.libraryFailed && FT_Init_FreeType(&f.library) != 0) {
    f.library = nullptr;
    f.libraryFailed = true;
  }
  if (!f.library) return nullptr;
  FT_Face face = nullptr;
  // The resource bytes are static, so they outlive the face as FreeType requires.
  if (FT_New_Memory_Face(f.library, res.data, static_cast<FT_Long>(res.size), 0, &face) != 0) return nullptr;
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    return nullptr;
  }
  return cf;
}

}  // namespace

bool RegisterFont(const char* fontID, const char* fileNameOrResID) {
  if (!fontID || !*fontID || !fileNameOrResID) return false;
  const std::string resName = ResourceNameForScale(fileNameOrResID, 1);
  const ResourceData* res = FindResource(resName.c_str());
  if (!res) return false;
  FontRegistry& f = TheFonts();
  std::lock_guard<std::mutex> hold(f.lock);
  if (f.byID.count(fontID)) return true;
  cairo_font_face_t* face = nullptr;
  if (auto it = f.byResource.find(resName); it != f.byResource.end()) {
    face = it->second;
  } else {
    face = MakeFace(f, *res);
    if (!face) return false;
    f.byResource.emplace(resName, face);
  }
  f.byID.emplace(fontID, face);
  if (f.firstID.empty()) f.firstID = fontID;
  return true;
}

cairo_font_face_t* FindFontFace(const char* fontID) {
  if (!fontID) return nullptr;
  FontRegistry& f = TheFonts();
  std::lock_guard<std::mutex> hold(f.lock);
  auto it = f.byID.find(fontID);
  return it == f.byID.end() ? nullptr : it->second;
}

std::string AnyFontID() {
  FontRegistry& f = TheFonts();
  std::lock_guard<std::mutex> hold(f.lock);
  return f.firstID;
}

int FontFaceCount() {
  FontRegistry& f = TheFonts();
  std::lock_guard<std::mutex> hold(f.lock);
  return static_cast<int>(f.byResource.size());
}

}  // namespace iplug
