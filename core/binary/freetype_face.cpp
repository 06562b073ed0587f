#include "binary/freetype_face.h"

#include <fmt/format.h>

namespace quillora {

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
