#pragma once
// Glyph outlines of an installed font read with FreeType (quadratic pieces
// raised to cubics, as the font model holds them), and FreeType's own
// anti-aliased rasteriser as an independent measure of filled area. Shared by
// the outline oracle tests and the overlap-removal benchmark.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "core/outline/path.h"

namespace quillora::geom::testing_outlines {

struct GlyphOutline {
  unsigned glyph_id = 0;
  Path path;
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() { FT_Init_FreeType(&lib_); }
  ~FreeTypeLibrary() {
    if (lib_) FT_Done_FreeType(lib_);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

namespace detail {

struct DecomposeState {
  Path* path;
  Point current;
  bool open = false;
};

inline Point ft_point(const FT_Vector* v) { return {double(v->x), double(v->y)}; }

inline int ft_move(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  if (s->open) s->path->close();
  s->current = ft_point(to);
  s->path->move_to(s->current);
  s->open = true;
  return 0;
}
inline int ft_line(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->current = ft_point(to);
  s->path->line_to(s->current);
  return 0;
}
inline int ft_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  const Point c = ft_point(control), p = ft_point(to), p0 = s->current;
  s->path->cubic_to({p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)},
          {p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)}, p);
  s->current = p;
  return 0;
}
inline int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->current = ft_point(to);
  s->path->cubic_to(ft_point(c1), ft_point(c2), s->current);
  return 0;
}

inline void sum_spans(int, int count, const FT_Span* spans, void* user) {
  auto* total = static_cast<double*>(user);
  for (int i = 0; i < count; ++i) *total += double(spans[i].len) * spans[i].coverage;
}

}  // namespace detail

// Every glyph of the font with a non-empty outline, in font units, every contour closed.
inline std::vector<GlyphOutline> load_font_outlines(const FreeTypeLibrary& lib,
                                                    const std::filesystem::path& file) {
  std::vector<GlyphOutline> out;
  FT_Face face = nullptr;
  if (FT_New_Face(lib.get(), file.c_str(), 0, &face) != 0) return out;
  FT_Outline_Funcs funcs{};
  funcs.move_to = detail::ft_move;
  funcs.line_to = detail::ft_line;
  funcs.conic_to = detail::ft_conic;
  funcs.cubic_to = detail::ft_cubic;
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours <= 0)
      continue;
    GlyphOutline g;
    g.glyph_id = unsigned(gid);
    detail::DecomposeState state{&g.path};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &state) != 0) continue;
    if (state.open) g.path.close();
    out.push_back(std::move(g));
  }
  FT_Done_Face(face);
  return out;
}

// A path flattened into an FT_Outline of straight edges at 26.6 fixed point;
// the arrays live as long as the object.
struct FtPolygon {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contour_ends;
  FT_Outline outline{};
};

// Fine polygons (within `flatness` units) so that the rasteriser's own, much
// coarser curve flattening does not blur the figure, coarsened until the
// point count fits FreeType's shorts.
inline void flatten_for_freetype(const Path& path, double flatness, FtPolygon& out) {
  std::vector<Polyline> lines;
  std::size_t total_points = 0;
  for (;; flatness *= 2) {
    lines = flatten_path(path, flatness);
    total_points = 0;
    for (const Polyline& l : lines) total_points += l.points.size();
    if (total_points <= 32000) break;
  }
  out.points.clear();
  out.tags.clear();
  out.contour_ends.clear();
  out.points.reserve(total_points);
  for (const Polyline& l : lines) {
    if (l.points.empty()) continue;
    for (const Point& p : l.points) {
      out.points.push_back({FT_Pos(std::llround(p.x * 64)), FT_Pos(std::llround(p.y * 64))});
      out.tags.push_back(FT_CURVE_TAG_ON);
    }
    out.contour_ends.push_back(short(out.points.size() - 1));
  }
  out.outline = {};
  out.outline.n_points = short(out.points.size());
  out.outline.n_contours = short(out.contour_ends.size());
  out.outline.points = out.points.data();
  out.outline.tags = out.tags.data();
  out.outline.contours = out.contour_ends.data();
}

// FreeType's view of a path's orientation (FT_ORIENTATION_POSTSCRIPT:
// counter-clockwise with y up; FT_ORIENTATION_TRUETYPE: clockwise).
inline FT_Orientation ft_orientation(const Path& path) {
  FtPolygon poly;
  flatten_for_freetype(path, 0.1, poly);
  return FT_Outline_Get_Orientation(&poly.outline);
}

// The filled area of a path (every subpath closed) under the non-zero or the
// even-odd rule, in square font units, measured by FreeType's anti-aliased
// rasteriser at one pixel per font unit; -1 when it cannot render.
inline double raster_area(const FreeTypeLibrary& lib, const Path& path, bool even_odd,
                          double flatness = 0.01) {
  FtPolygon poly;
  flatten_for_freetype(path, flatness, poly);
  if (poly.points.empty()) return 0;
  FT_Outline& outline = poly.outline;
  outline.flags = even_odd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
  double total = 0;
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = detail::sum_spans;
  // The clip box bounds the cells visited. Rendering in tiles keeps every band
  // within the rasteriser's fixed pool of cells, which a long, nearly
  // horizontal edge can fill within one row; a tile that still overflows is
  // rendered again in halves.
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  struct Tile {
    FT_Pos x0, y0, x1, y1;
  };
  std::vector<Tile> todo;
  for (FT_Pos y = (box.yMin >> 6) - 1; y < (box.yMax >> 6) + 2; y += 1024)
    for (FT_Pos x = (box.xMin >> 6) - 1; x < (box.xMax >> 6) + 2; x += 1024)
      todo.push_back({x, y, std::min<FT_Pos>(x + 1024, (box.xMax >> 6) + 2),
                      std::min<FT_Pos>(y + 1024, (box.yMax >> 6) + 2)});
  while (!todo.empty()) {
    const Tile t = todo.back();
    todo.pop_back();
    double part = 0;
    params.user = &part;
    params.clip_box = {t.x0, t.y0, t.x1, t.y1};
    if (FT_Outline_Render(lib.get(), &outline, &params) == 0) {
      total += part;
      continue;
    }
    if (t.x1 - t.x0 <= 1) return -1;
    const FT_Pos mid = (t.x0 + t.x1) / 2;
    todo.push_back({t.x0, t.y0, mid, t.y1});
    todo.push_back({mid, t.y0, t.x1, t.y1});
  }
  return total / 255.0;
}

}  // namespace quillora::geom::testing_outlines
