#include "binary/compiled_glyph.h"

#include "binary/freetype_face.h"

#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// Points come in 26.6 fixed point at one pixel per font unit.
Point point_of(const FT_Vector* v) { return {v->x / 64.0, v->y / 64.0}; }

struct Drawing {
  Path path;
  bool open = false;
};

Drawing& drawing_of(void* user) { return *static_cast<Drawing*>(user); }

int move_to(const FT_Vector* to, void* user) {
  Drawing& d = drawing_of(user);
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

// Every contour of a font outline is closed; the decomposer ends each with a
// segment back to its first point.
Path outline_path(FT_Outline& outline) {
  static const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
  Drawing d;
  if (FT_Outline_Decompose(&outline, &funcs, &d) != 0) return {};
  if (d.open) d.path.close();
  return std::move(d.path);
}

// Sets the face to the location: every axis at its default unless a setting
// names it (the last one wins), the user values clamped to the axis range.
// FreeType normalises them through fvar and avar.
void set_location(FT_Library library, FT_Face face, const std::vector<AxisSetting>& location) {
  if (location.empty() || !FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0) return;
  std::vector<FT_Fixed> coords(mm->num_axis);
  bool any = false;
  for (FT_UInt i = 0; i < mm->num_axis; ++i) {
    const FT_Var_Axis& axis = mm->axis[i];
    coords[i] = axis.def;
    for (const AxisSetting& s : location) {
      auto tag = axis_setting_tag(s.tag);
      if (!tag || !std::isfinite(s.value)) continue;
      if (FT_MAKE_TAG((*tag)[0], (*tag)[1], (*tag)[2], (*tag)[3]) != axis.tag) continue;
      const double v = std::clamp(static_cast<double>(s.value) * 65536.0, static_cast<double>(axis.minimum),
                                  static_cast<double>(axis.maximum));
      coords[i] = static_cast<FT_Fixed>(std::lround(v));
      any = true;
    }
  }
  if (any) FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
  FT_Done_MM_Var(library, mm);
}

}  // namespace

std::optional<std::array<uint8_t, 4>> axis_setting_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 4 || tag[0] <= ' ' || tag[0] > '~') return std::nullopt;
  std::array<uint8_t, 4> out = {' ', ' ', ' ', ' '};
  bool after_space = false;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    if (c < ' ' || c > '~' || (after_space && c != ' ')) return std::nullopt;
    after_space = c == ' ';
    out[i] = static_cast<uint8_t>(c);
  }
  return out;
}

std::vector<Path> compiled_glyph_paths(ByteView font, const std::vector<uint32_t>& glyph_ids,
                                       const std::vector<AxisSetting>& location) {
  std::vector<Path> paths(glyph_ids.size());
  auto opened = FreeTypeFace::open(font);
  if (!opened) return paths;
  FT_Face face = opened->face();
  // One pixel per font unit: the outline comes back in font units.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
      FT_Set_Char_Size(face, 0, FT_F26Dot6{face->units_per_EM} * 64, 72, 72) != 0) {
    return paths;
  }
  set_location(opened->library(), face, location);
  for (size_t i = 0; i < glyph_ids.size(); ++i) {
    if (glyph_ids[i] >= static_cast<FT_ULong>(face->num_glyphs)) continue;
    if (FT_Load_Glyph(face, glyph_ids[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0) {
      continue;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    paths[i] = outline_path(face->glyph->outline);
  }
  return paths;
}

Path compiled_glyph_path(ByteView font, uint32_t glyph_id, const std::vector<AxisSetting>& location) {
  return std::move(compiled_glyph_paths(font, {glyph_id}, location)[0]);
}

}  // namespace quillora
