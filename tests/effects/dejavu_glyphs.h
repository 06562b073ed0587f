#pragma once
// Letters of DejaVu Sans as contours (through FreeType, in font units), and a
// FreeType coverage raster of any path: shared by the effect oracles and the
// effect benchmark.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "../outline/ft_outlines.h"
#include "core/model/outline.h"

namespace quillora::testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The filled contours of the letter's glyph; absent when the font is missing.
inline std::optional<std::vector<Contour>> dejavu_letter(const geom::testing_outlines::FreeTypeLibrary& lib,
                                                         char32_t letter) {
  namespace to = geom::testing_outlines;
  if (!std::filesystem::exists(kDejaVuSans)) return std::nullopt;
  FT_Face face = nullptr;
  if (FT_New_Face(lib.get(), kDejaVuSans, 0, &face) != 0) return std::nullopt;
  std::optional<std::vector<Contour>> out;
  const FT_UInt gid = FT_Get_Char_Index(face, FT_ULong(letter));
  if (gid != 0 && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = to::detail::ft_move;
    funcs.line_to = to::detail::ft_line;
    funcs.conic_to = to::detail::ft_conic;
    funcs.cubic_to = to::detail::ft_cubic;
    Path path;
    to::detail::DecomposeState state{&path};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &state) == 0) {
      if (state.open) path.close();
      out = contours_from_path(path);
    }
  }
  FT_Done_Face(face);
  return out;
}

// Coverage (0 … 1) of each pixel of a grid at one pixel per font unit whose
// lower left corner is (x0, y0), by FreeType's anti-aliased non-zero fill.
struct Coverage {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> cells;
};

namespace detail_raster {
struct Target {
  Coverage* grid;
};
inline void fill_spans(int y, int count, const FT_Span* spans, void* user) {
  Coverage& g = *static_cast<Target*>(user)->grid;
  const int row = y - g.y0;
  if (row < 0 || row >= g.h) return;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < spans[i].len; ++k) {
      const int col = spans[i].x + k - g.x0;
      if (col >= 0 && col < g.w) g.cells[std::size_t(row) * g.w + col] = float(spans[i].coverage) / 255.0f;
    }
}
}  // namespace detail_raster

// Renders the path over the grid's cells, cleared first; reusing one grid for
// many paths spares a fresh multi-megabyte allocation (and its page faults) each.
inline void render_coverage(const geom::testing_outlines::FreeTypeLibrary& lib, const Path& path, Coverage& g) {
  namespace to = geom::testing_outlines;
  g.cells.assign(std::size_t(g.w) * g.h, 0.0f);
  to::FtPolygon poly;
  to::flatten_for_freetype(path, 0.05, poly);
  if (poly.points.empty()) return;
  poly.outline.flags = FT_OUTLINE_NONE;
  detail_raster::Target target{&g};
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = detail_raster::fill_spans;
  params.user = &target;
  params.clip_box = {g.x0, g.y0, g.x0 + g.w, g.y0 + g.h};
  FT_Outline_Render(lib.get(), &poly.outline, &params);
}

inline Coverage coverage_of(const geom::testing_outlines::FreeTypeLibrary& lib, const Path& path, int x0, int y0,
                            int w, int h) {
  Coverage g{x0, y0, w, h, {}};
  render_coverage(lib, path, g);
  return g;
}

}  // namespace quillora::testing
