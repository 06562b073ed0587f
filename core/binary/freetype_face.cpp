#include "binary/freetype_face.h"

#include <fmt/format.h>

namespace quillora {

std::string freetype_error_text(FT_Error code) {
  const char* text = FT_Error_String(code);
  return text ? fmt::format("fonte illisible : {}", text) : fmt::format("fonte illisible (FreeType, erreur {})", code);
}

Result<FreeTypeFace> FreeTypeFace::open(ByteView bytes) {
  FreeTypeFace out;
  FT_Library library = nullptr;
  if (FT_Error e = FT_Init_FreeType(&library)) return fail(freetype_error_text(e));
  out.library_.reset(library);
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face)) {
    return fail(freetype_error_text(e));
  }
  out.face_.reset(face);
  return out;
}

}  // namespace quillora
