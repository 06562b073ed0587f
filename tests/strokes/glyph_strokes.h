#pragma once
// Stroke drawings made from DejaVu Sans (each closed contour opened at its
// first node, pressures rising from 0.3 to 1 along it) and FreeType's own
// stroker on the same centre lines: shared by the stroke oracles and the
// inking benchmark.
#include <freetype/ftstroke.h>

#include <cmath>
#include <vector>

#include "../outline/ft_outlines.h"
#include "core/model/layer.h"
#include "core/model/outline.h"

namespace quillora::testing {

inline constexpr const char* kStrokeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The contour opened at node 0: the same drawing as a stroke from node 0
// round to node 0 again.
inline Contour opened_contour(const Contour& closed) {
  Contour c;
  c.nodes = closed.nodes;
  if (c.nodes.empty()) return c;
  Node back = c.nodes.front();
  c.nodes.front().kind = NodeKind::Move;
  c.nodes.push_back(back);
  std::size_t on = 0, k = 0;
  for (const Node& n : c.nodes) on += is_on_curve(n.kind);
  for (Node& n : c.nodes)
    if (is_on_curve(n.kind)) n.set_w(0.3 + 0.7 * double(k++) / double(std::max<std::size_t>(on - 1, 1)));
  return c;
}

// The stroke drawings of the first `count` glyphs with contours.
inline std::vector<Layer> glyph_stroke_drawings(const geom::testing_outlines::FreeTypeLibrary& lib,
                                                std::size_t count) {
  std::vector<Layer> layers;
  for (const auto& g : geom::testing_outlines::load_font_outlines(lib, kStrokeFont)) {
    if (layers.size() == count) break;
    Layer layer;
    for (const Contour& c : contours_from_path(g.path)) layer.contours.push_back(opened_contour(c));
    layers.push_back(std::move(layer));
  }
  return layers;
}

// FreeType's outline of the open centre line (round caps and joins) at
// `radius`, back in font units; 26.6 fixed point inside.
inline Path ft_stroke_outline(const geom::testing_outlines::FreeTypeLibrary& lib, const Path& centre,
                              double radius) {
  FT_Stroker stroker = nullptr;
  Path out;
  if (FT_Stroker_New(lib.get(), &stroker) != 0) return out;
  FT_Stroker_Set(stroker, FT_Fixed(std::lround(radius * 64)), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  auto v = [](Point p) { return FT_Vector{FT_Pos(std::lround(p.x * 64)), FT_Pos(std::lround(p.y * 64))}; };
  // FreeType's stroker is handed no empty subpath and no segment that stays
  // on its start point: it crashes on some of them.
  bool open = false, drawn = false;
  FT_Vector start{}, current{};
  auto same = [](FT_Vector a, FT_Vector b) { return a.x == b.x && a.y == b.y; };
  auto begin_if_needed = [&] {
    if (!drawn) FT_Stroker_BeginSubPath(stroker, &start, 1);
    drawn = true;
  };
  for (const PathElement& e : centre.elements) {
    FT_Vector a = v(e.p1), b = v(e.p2), c = v(e.p3);
    switch (e.verb) {
      case PathVerb::Move:
        if (drawn) FT_Stroker_EndSubPath(stroker);
        start = current = a;
        open = true;
        drawn = false;
        break;
      case PathVerb::Line:
        if (!open || same(a, current)) break;
        begin_if_needed();
        FT_Stroker_LineTo(stroker, &a);
        current = a;
        break;
      case PathVerb::Quad:
        if (!open || (same(a, current) && same(b, current))) break;
        begin_if_needed();
        FT_Stroker_ConicTo(stroker, &a, &b);
        current = b;
        break;
      case PathVerb::Cubic:
        if (!open || (same(a, current) && same(b, current) && same(c, current))) break;
        begin_if_needed();
        FT_Stroker_CubicTo(stroker, &a, &b, &c);
        current = c;
        break;
      case PathVerb::Close: break;
    }
  }
  if (drawn) FT_Stroker_EndSubPath(stroker);
  FT_UInt points = 0, contours = 0;
  FT_Stroker_GetCounts(stroker, &points, &contours);
  FT_Outline outline{};
  if (FT_Outline_New(lib.get(), points, FT_Int(contours), &outline) == 0) {
    outline.n_points = 0;
    outline.n_contours = 0;
    FT_Stroker_Export(stroker, &outline);
    FT_Outline_Funcs funcs{};
    funcs.move_to = geom::testing_outlines::detail::ft_move;
    funcs.line_to = geom::testing_outlines::detail::ft_line;
    funcs.conic_to = geom::testing_outlines::detail::ft_conic;
    funcs.cubic_to = geom::testing_outlines::detail::ft_cubic;
    geom::testing_outlines::detail::DecomposeState state{&out};
    FT_Outline_Decompose(&outline, &funcs, &state);
    if (state.open) out.close();
    FT_Outline_Done(lib.get(), &outline);
    transform_path(out, Affine{1.0 / 64, 0, 0, 1.0 / 64, 0, 0});
  }
  FT_Stroker_Done(stroker);
  return out;
}

}  // namespace quillora::testing
