#include "core/binary/freetype_face.h"

#include FT_OUTLINE_H

#include <fmt/format.h>

#include <utility>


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

namespace {

// FreeType's own list of its errors with their English texts (a packaged
// FreeType leaves FT_Error_String without them).
struct FreeTypeErrorText {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

// The French words of the errors a damaged or foreign font file gives.
constexpr std::pair<int, const char*> kFrenchFreeTypeErrors[] = {
    {FT_Err_Cannot_Open_Resource, "ressource impossible à ouvrir"},
    {FT_Err_Unknown_File_Format, "format de fichier inconnu"},
    {FT_Err_Invalid_File_Format, "format de fichier non valable"},
    {FT_Err_Invalid_Version, "version non valable"},
    {FT_Err_Lower_Module_Version, "version de module trop ancienne"},
    {FT_Err_Invalid_Argument, "argument non valable"},
    {FT_Err_Unimplemented_Feature, "fonction non prise en charge"},
    {FT_Err_Invalid_Table, "table non valable"},
    {FT_Err_Invalid_Offset, "décalage non valable"},
    {FT_Err_Array_Too_Large, "tableau trop grand"},
    {FT_Err_Invalid_Glyph_Index, "numéro de glyphe non valable"},
    {FT_Err_Invalid_Character_Code, "code de caractère non valable"},
    {FT_Err_Invalid_Glyph_Format, "format de glyphe non pris en charge"},
    {FT_Err_Invalid_Outline, "contour non valable"},
    {FT_Err_Invalid_Composite, "glyphe composé non valable"},
    {FT_Err_Too_Many_Hints, "trop d’instructions de hinting"},
    {FT_Err_Invalid_Pixel_Size, "taille en pixels non valable"},
    {FT_Err_Out_Of_Memory, "mémoire épuisée"},
    {FT_Err_Invalid_Stream_Operation, "lecture hors du fichier"},
    {FT_Err_Invalid_Stream_Seek, "lecture hors du fichier"},
    {FT_Err_Invalid_Stream_Read, "lecture hors du fichier"},
    {FT_Err_Invalid_Frame_Operation, "lecture hors du fichier"},
    {FT_Err_Invalid_Frame_Read, "lecture hors du fichier"},
    {FT_Err_Table_Missing, "table absente"},
    {FT_Err_Horiz_Header_Missing, "table hhea absente"},
    {FT_Err_Locations_Missing, "table loca absente"},
    {FT_Err_Name_Table_Missing, "table name absente"},
    {FT_Err_CMap_Table_Missing, "table cmap absente"},
    {FT_Err_Hmtx_Table_Missing, "table hmtx absente"},
    {FT_Err_Post_Table_Missing, "table post absente"},
    {FT_Err_Invalid_Horiz_Metrics, "métriques horizontales non valables"},
    {FT_Err_Invalid_CharMap_Format, "format de cmap non valable"},
    {FT_Err_Invalid_PPem, "taille ppem non valable"},
    {FT_Err_Invalid_Opcode, "instruction de hinting non valable"},
    {FT_Err_Too_Few_Arguments, "trop peu d’arguments pour une instruction de hinting"},
    {FT_Err_Stack_Overflow, "pile de hinting débordée"},
    {FT_Err_Code_Overflow, "programme de hinting trop long"},
    {FT_Err_Bad_Argument, "mauvais argument"},
    {FT_Err_Divide_By_Zero, "division par zéro"},
    {FT_Err_Invalid_Reference, "référence non valable"},
};

}  // namespace

std::string freetype_error_text(FT_Error code, Lang lang) {
  const char* text = nullptr;
  if (lang == Lang::En) {
    for (const auto& e : kFreeTypeErrors)
      if (e.text && e.code == code) text = e.text;
  } else {
    for (const auto& [c, t] : kFrenchFreeTypeErrors)
      if (c == code) text = t;
  }
  return text ? fmt::format(fmt::runtime(tr(lang, "fonte illisible : {} (erreur FreeType {})",
                                            "unreadable font: {} (FreeType error {})")),
                            text, code)
              : fmt::format(fmt::runtime(tr(lang, "fonte illisible (erreur FreeType {})", "unreadable font (FreeType error {})")),
                            code);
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

Result<FreeTypeFace> FreeTypeFace::open(ByteView bytes, Lang lang) {
  thread_local ThreadLibrary thread_library;
  if (thread_library.error) return fail(freetype_error_text(thread_library.error, lang));
  FreeTypeFace out;
  out.library_ = thread_library.library;
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(out.library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face)) {
    return fail(freetype_error_text(e, lang));
  }
  out.face_.reset(face);
  return out;
}

}  // namespace quillora
