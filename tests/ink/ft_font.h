#pragma once
// An installed font read with FreeType as a one-master font of the model:
// glyphs named as in the font, with their first code point, their outlines
// as contours of the layer "m01", and the units per em. Shared by the ink
// oracle tests and the ink benchmark.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "../outline/ft_outlines.h"
#include FT_TRUETYPE_TABLES_H
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora::testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::optional<Font> freetype_font(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  geom::testing_outlines::FreeTypeLibrary lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib.get(), file.c_str(), 0, &face) != 0) return std::nullopt;
  std::map<unsigned, std::uint32_t> code_points;
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0; c = FT_Get_Next_Char(face, c, &gid))
    code_points.emplace(gid, static_cast<std::uint32_t>(c));
  std::map<unsigned, Path> outlines;
  for (auto& g : geom::testing_outlines::load_font_outlines(lib, file)) outlines.emplace(g.glyph_id, std::move(g.path));
  Font font = new_font();
  font.info.upm = static_cast<std::uint16_t>(face->units_per_EM);
  // The declared heights, for the letter rules' measuring lines.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2) {
    font.masters[0].x_height = os2->sxHeight;
    font.masters[0].cap_height = os2->sCapHeight;
  }
  for (FT_Long i = 0; i < face->num_glyphs; ++i) {
    char name[128] = {};
    if (FT_Get_Glyph_Name(face, FT_UInt(i), name, sizeof name) != 0 || !name[0]) continue;
    Glyph g = new_glyph(name);
    if (auto cp = code_points.find(unsigned(i)); cp != code_points.end()) g.unicodes = {cp->second};
    Layer& layer = g.layers["m01"];
    if (auto o = outlines.find(unsigned(i)); o != outlines.end()) layer.contours = contours_from_path(o->second);
    font.glyphs.emplace_back(std::move(g));
  }
  FT_Done_Face(face);
  reindex_glyphs(font);
  // Fonts whose OS/2 table is too old to declare the heights: the tops of x and H.
  auto top_of = [&font](const char* name) -> std::optional<double> {
    const auto i = glyph_index(font, name);
    if (!i) return std::nullopt;
    const auto box = path_bounds(contours_path(font.glyphs[*i]->layers.at("m01")));
    return box ? std::optional<double>(box->y_max) : std::nullopt;
  };
  if (font.masters[0].x_height == Master{}.x_height)
    if (auto top = top_of("x")) font.masters[0].x_height = *top;
  if (font.masters[0].cap_height == Master{}.cap_height)
    if (auto top = top_of("H")) font.masters[0].cap_height = *top;
  return font;
}

}  // namespace quillora::testing
