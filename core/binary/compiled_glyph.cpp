#include "binary/compiled_glyph.h"

#include "binary/freetype_face.h"

#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <cmath>

namespace quillora {

void set_face_location(FT_Library library, FT_Face face, const std::vector<AxisSetting>& location) {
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
  if (!set_font_unit_scale(face)) return paths;
  set_face_location(opened->library(), face, location);
  for (size_t i = 0; i < glyph_ids.size(); ++i) {
    if (glyph_ids[i] >= static_cast<FT_ULong>(face->num_glyphs)) continue;
    if (FT_Load_Glyph(face, glyph_ids[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0) {
      continue;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    paths[i] = freetype_outline_path(face->glyph->outline);
  }
  return paths;
}

Path compiled_glyph_path(ByteView font, uint32_t glyph_id, const std::vector<AxisSetting>& location) {
  return std::move(compiled_glyph_paths(font, {glyph_id}, location)[0]);
}

}  // namespace quillora
