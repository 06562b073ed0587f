#pragma once
// A FreeType face over font bytes, for the sources of this folder only: the
// FreeType headers stay out of every public header.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/path.h"

namespace quillora {

// "fonte illisible : <what went wrong> (erreur FreeType <n>)" in the given
// language; the number alone for an error without words.
std::string freetype_error_text(FT_Error code, Lang lang);

// The first font of a font file or collection, opened over bytes that must
// outlive it, in the calling thread's FreeType library. A face stays in the
// thread that opened it and is closed before the thread ends.
// An outline as a path in the outline's own units (26.6 values divided by 64):
// one move per contour, the closing segment back to the first point, then a
// close. Empty when the outline cannot be decomposed.
Path freetype_outline_path(FT_Outline& outline);
// The same into a path whose storage is reused; false (and an empty path)
// when the outline cannot be decomposed.
bool freetype_outline_path(FT_Outline& outline, Path& out);

struct AxisSetting;

// Sets the face to the location: every axis at its default unless a setting
// names it (the last one wins), the user values clamped to the axis range;
// unusable tags and values that are not finite are ignored. FreeType
// normalises the values through fvar and avar.
void set_face_location(FT_Library library, FT_Face face, const std::vector<AxisSetting>& location);

// Sets one pixel per font unit, so that loaded outlines and linear advances
// come back in font units; false for a face that cannot be scaled.
bool set_font_unit_scale(FT_Face face);

class FreeTypeFace {
 public:
  static Result<FreeTypeFace> open(ByteView bytes, Lang lang);
  FT_Library library() const { return library_; }
  FT_Face face() const { return face_.get(); }

 private:
  FreeTypeFace() = default;
  FT_Library library_ = nullptr;
  std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> face_{nullptr, FT_Done_Face};
};

}  // namespace quillora
