#include "binary/freetype_face.h"

#include FT_OUTLINE_H

#include <fmt/format.h>

namespace quillora {

namespace {

// Points come in 26.6 fixed point at one pixel per font unit.
Point point_of(const FT_Vector* v) { return {v->x / 64.0, v->y / 64.0}; }

struct FaceDrawing {
  Path path;
  bool open = false;
};

FaceDrawing& drawing_of(void* user) { return *static_cast<FaceDrawing*>(user); }

int move_to(const FT_Vector* to, void* user) {
  FaceDrawing& d = drawing_of(user);
  if (d.open) d.path.close();
  d.path.move_to(point_of(to));
  d.open = true;
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  drawing_of(user).path.line_to(point_of(to));
  return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  drawing_of(user).path.quad_to(point_of(control), point_of(to));
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  drawing_of(user).path.cubic_to(point_of(c1), point_of(c2), point_of(to));
  return 0;
}

}  // namespace

// Every contour of a font outline is closed; the decomposer ends each with a
// segment back to its first point.
bool freetype_outline_path(FT_Outline& outline, Path& out) {
  static const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
  FaceDrawing d;
  d.path = std::move(out);
  d.path.elements.clear();
  // A point gives at most one element, a contour adds its closing line and close.
  d.path.elements.reserve(static_cast<size_t>(outline.n_points) + 2 * static_cast<size_t>(outline.n_contours));
  const bool ok = FT_Outline_Decompose(&outline, &funcs, &d) == 0;
  if (!ok) d.path.elements.clear();
  if (ok && d.open) d.path.close();
  out = std::move(d.path);
  return ok;
}

Path freetype_outline_path(FT_Outline& outline) {
  Path path;
  freetype_outline_path(outline, path);
  return path;
}

bool set_font_unit_scale(FT_Face face) {
  return FT_IS_SCALABLE(face) && face->units_per_EM != 0 &&
         FT_Set_Char_Size(face, 0, FT_F26Dot6{face->units_per_EM} * 64, 72, 72) == 0;
}

std::string freetype_error_text(FT_Error code) {
  const char* text = FT_Error_String(code);
  return text ? fmt::format("fonte illisible : {}", text) : fmt::format("fonte illisible (FreeType, erreur {})", code);
}

namespace {

// One FreeType library per thread, made at the first face the thread opens:
// a library sets up every font driver and costs far more than a face over a
// small font. Faces never leave the function that opens them, so none
// outlives its thread's library.
struct ThreadLibrary {
  FT_Library library = nullptr;
  FT_Error error = 0;
  ThreadLibrary() { error = FT_Init_FreeType(&library); }
  ~ThreadLibrary() {
    if (library) FT_Done_FreeType(library);
  }
  ThreadLibrary(const ThreadLibrary&) = delete;
  ThreadLibrary& operator=(const ThreadLibrary&) = delete;
};

}  // namespace

Result<FreeTypeFace> FreeTypeFace::open(ByteView bytes) {
  thread_local ThreadLibrary thread_library;
  if (thread_library.error) return fail(freetype_error_text(thread_library.error));
  FreeTypeFace out;
  out.library_ = thread_library.library;
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(out.library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face)) {
    return fail(freetype_error_text(e));
  }
  out.face_.reset(face);
  return out;
}

}  // namespace quillora
