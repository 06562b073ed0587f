// Module outlines: fitting, the compatible build across masters and the
// glyph writers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/outline.h"
#include "module_fixtures.h"
#include "core/modules/modules.h"

namespace quillora {
namespace {

using module_test::grid_of;

// Leaves out the off-curve handles, so the result counts the points where segments meet, whatever
// mix of lines and curves joins them.
std::size_t on_curve(const Contour& c) {
  std::size_t n = 0;
  for (const Node& node : c.nodes) n += is_on_curve(node.kind) ? 1 : 0;
  return n;
}

// The kinds of a contour's segments in order, as the letters L and C.
std::string segment_kinds(const Contour& c) {
  std::string out;
  for (const Segment& s : contour_segments(c)) out += s.kind == SegmentKind::Line ? 'L' : 'C';
  return out;
}

TEST(ModuleFit, SquareCircleAndFillet) {
  {
    const ModuleGrid g = grid_of(100, 12);
    const auto out = module_outline_single(g, g.style, 100, {{0, 0}});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->contours.size(), 1u);
    EXPECT_EQ(segment_kinds(out->contours[0]), "LLLL");
    // Fitted coordinates must be whole font units.
    for (const Node& n : out->contours[0].nodes) {
      EXPECT_EQ(n.x, std::round(n.x));
      EXPECT_EQ(n.y, std::round(n.y));
    }
  }
  {
    const ModuleGrid g = grid_of(100, 2);
    const auto built = build_module_layer(g, g.style, 100, {{0, 0}});
    const auto fitted = fit_module_contours(0, 100, built->layer.contours);
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->size(), 1u);
    std::vector<Point> vertices;
    for (const Node& n : built->layer.contours[0].nodes) vertices.push_back({n.x, n.y});
    // The polygon's vertices may lie up to 10 units, a tenth of the cell, from the fitted curve.
    // Together with the limit of 8 on-curve points below, this asks for a real simplification that
    // still follows the circle.
    EXPECT_LE(max_distance_to_path(vertices, contour_path((*fitted)[0])), 10);
    EXPECT_NE(segment_kinds((*fitted)[0]).find('C'), std::string::npos);
    EXPECT_LE(on_curve((*fitted)[0]), 8u) << segment_kinds((*fitted)[0]);
    // Nodes at the extremes: the top of the circle.
    bool top = false;
    // Row 0 ends at 800, so an on-curve node within one unit of it marks the top extreme.
    for (const Node& n : (*fitted)[0].nodes) top = top || (is_on_curve(n.kind) && std::fabs(n.y - 800) <= 1);
    EXPECT_TRUE(top);
  }
  {
    ModuleGrid g = grid_of(100, 12);
    // Each of the square's four corners turns into a curve between two shortened sides, hence four
    // pairs of line and curve. At 0.004 the fillet is too small to leave a curve, and the square
    // keeps its plain corners.
    g.fillet = 0.25;
    const auto round = module_outline_single(g, g.style, 100, {{0, 0}});
    ASSERT_TRUE(round);
    EXPECT_EQ(segment_kinds(round->contours[0]), "LCLCLCLC");
    g.fillet = 0.004;
    EXPECT_EQ(segment_kinds(module_outline_single(g, g.style, 100, {{0, 0}})->contours[0]), "LLLL");
  }
  // Polygons that simplify to two points are dropped.
  Contour sliver;
  sliver.closed = true;
  for (Point p : {Point{0, 0}, Point{100, 0.1}, Point{200, 0}, Point{100, -0.1}}) {
    Node n;
    n.x = p.x;
    n.y = p.y;
    sliver.nodes.push_back(n);
  }
  EXPECT_FALSE(fit_module_contours(0, 100, {sliver}));
}

// Positions are distances along the closed outline and wrap at its total of 400: 450 is the same
// place as 50, and -50 the same as 350.
TEST(ModulePolyline, PositionsWrapAndPiecesFollowTheVertices) {
  const ModuleGrid g = grid_of(100, 12);
  const auto built = build_module_layer(g, g.style, 100, {{0, 0}});
  const auto pl = contour_polyline(built->layer.contours[0]);
  ASSERT_TRUE(pl);
  EXPECT_EQ(pl->points.size(), 4u);
  EXPECT_EQ(pl->total, 400);
  EXPECT_EQ(polyline_point_at(*pl, 450), polyline_point_at(*pl, 50));
  EXPECT_EQ(polyline_point_at(*pl, -50), polyline_point_at(*pl, 350));
  // The first piece runs from 50 to 250 past the corners at 100 and 200. The second starts at 250,
  // passes 300 and the start of the outline, and ends at 50, which is where the first began.
  const auto pieces = split_polyline_at(*pl, {50, 250});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 4u);  // start, two corners, end
  EXPECT_EQ(pieces[1].size(), 4u);
  EXPECT_EQ(pieces[1].back(), pieces[0].front());
}

TEST(ModuleCompatible, MastersGetTheSameStructure) {
  ModuleGrid g = grid_of(0, 2);
  const std::vector<ModuleCell> cells = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {1, 0}};
  const auto same = module_outlines_compatible(g, {{g.style, 90}, {g.style, 90}}, cells);
  ASSERT_TRUE(same);
  // Equal styles and cell sizes must give equal coordinates, not just equal structure.
  EXPECT_EQ((*same)[0].contours, (*same)[1].contours);

  ModuleStyle thin = g.style, bold = g.style;
  thin.size = {0.8, 0.8, 0.8, 0.8};
  bold.size = {1.2, 1.2, 1.2, 1.2};
  const auto both = module_outlines_compatible(g, {{thin, 90}, {bold, 90}}, cells);
  ASSERT_TRUE(both);
  // Stops on a mismatch, since the loop below uses one index for both contour lists.
  ASSERT_EQ((*both)[0].contours.size(), (*both)[1].contours.size());
  for (std::size_t i = 0; i < (*both)[0].contours.size(); ++i) {
    EXPECT_EQ(on_curve((*both)[0].contours[i]), on_curve((*both)[1].contours[i]));
    EXPECT_EQ(segment_kinds((*both)[0].contours[i]), segment_kinds((*both)[1].contours[i]));
  }
  // Guards against passing by drawing one master twice: the structure matches, but the coordinates
  // have to differ.
  EXPECT_NE((*both)[0].contours, (*both)[1].contours);
  // The last lit column is 2, and the margins add one cell: (2 + 2) * 90 = 360, whatever the
  // module size.
  EXPECT_EQ((*both)[0].width, 360);
}

TEST(ModuleCompatible, ACounterThatClosesInOneMasterOnlyGivesNothing) {
  ModuleGrid g = grid_of(0, 12);
  // A ring of cells: its counter is open with small modules and filled by
  // large ones.
  const std::vector<ModuleCell> ring = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  ModuleStyle small = g.style, large = g.style;
  small.size = {0.8, 0.8, 0.8, 0.8};
  // A module of size 2 reaches half a cell beyond its own, so those on opposite sides meet in the
  // middle of the one-cell counter. The masters then have different contour counts, and no result
  // is given.
  large.size = {2, 2, 2, 2};
  EXPECT_FALSE(module_outlines_compatible(g, {{small, 100}, {large, 100}}, ring));
  // A single master gives no result here either, though its ring alone would be drawable.
  EXPECT_FALSE(module_outlines_compatible(g, {{small, 100}}, ring));
  const auto rings = module_outlines_compatible(g, {{small, 100}, {small, 110}}, ring);
  ASSERT_TRUE(rings);
  // The outer edge and the open counter. Cell sizes may differ between masters as long as the
  // structure agrees.
  EXPECT_EQ((*rings)[0].contours.size(), 2u);
}

// Builds a font whose three glyphs cover the outcomes of a rebuild: "a" has no layers yet, "b" has
// a drawn layer but its only cell lies outside the grid, and "c" has a drawn layer to be replaced.
Font modular_font(std::size_t masters) {
  Font font;
  // Drops whatever masters a new Font holds, so the count is exactly the one asked for.
  font.masters.clear();
  for (std::size_t i = 0; i < masters; ++i) {
    Master m;
    m.id = "m0" + std::to_string(i + 1);
    // With 8 rows and no fixed cell size this gives cells of 800 / 8 = 100.
    m.cap_height = 800;
    font.masters.push_back(m);
  }
  font.modules = grid_of(0, 12);
  Glyph a = new_glyph("a");
  a.modules = {{0, 0}, {0, 1}};
  Glyph b = new_glyph("b");
  b.modules = {{9, 0}};
  Glyph c = new_glyph("c");
  c.modules = {{1, 7}};
  Layer drawn;
  drawn.width = 321;
  drawn.components.push_back(new_component("b", Affine{}));
  Anchor top;
  top.name = "top";
  drawn.anchors.push_back(top);
  c.layers["m01"] = drawn;
  c.layers["m01"].ink = Brush{};
  b.layers["m01"] = drawn;
  // The tests address glyphs by index, so this order matters: a is 0, b is 1 and c is 2.
  font.glyphs = {a, b, c};
  return font;
}

TEST(ModuleWrite, WritesTheMasterLayerOrLeavesTheGlyph) {
  Font none = modular_font(1);
  none.modules.reset();
  EXPECT_FALSE(module_outline(none, 0, "m01"));

  Font font = modular_font(1);
  font.modules->per_master["m01"].size = {0.5, 0.5, 0.5, 0.5};
  ASSERT_TRUE(module_outline(font, 0, "m01"));
  const Layer& a = font.glyphs[0]->layers.at("m01");
  // The written contours must come from the master's own style, with size 0.5, and not from the
  // grid's.
  const auto expected = module_outline_single(*font.modules, font.modules->per_master["m01"], 100, {{0, 0}, {0, 1}});
  EXPECT_EQ(a.contours, expected->contours);
  EXPECT_EQ(a.width, 200);
  EXPECT_TRUE(a.components.empty() && a.anchors.empty());

  // Rewriting a drawn layer replaces its contours and removes components and ink, but keeps the
  // anchors.
  ASSERT_TRUE(module_outline(font, 2, "m01"));
  const Layer& c = font.glyphs[2]->layers.at("m01");
  EXPECT_TRUE(c.components.empty());
  EXPECT_FALSE(c.ink);
  EXPECT_EQ(c.anchors.size(), 1u);
  // "b" has no cell within the five columns, so the call fails and leaves the drawn layer alone,
  // with its width of 321.
  EXPECT_FALSE(module_outline(font, 1, "m01"));
  EXPECT_EQ(font.glyphs[1]->layers.at("m01").width, 321);
  // An index past the last glyph is refused.
  EXPECT_FALSE(module_outline(font, 3, "m01"));

  Font again = modular_font(1);
  // Only "a" and "c" are counted, as "b" can't be built.
  EXPECT_EQ(rebuild_module_glyphs(again, "m01"), 2u);
}

TEST(ModuleWrite, MastersTakeTheCompatiblePathOnlyWithStylesOfTheirOwn) {
  Font font = modular_font(2);
  // Only m02 gets a style here and m01 uses the grid's. The two masters are written by separate
  // calls, yet their segments must match.
  font.modules->per_master["m02"].size = {0.8, 0.8, 0.8, 0.8};
  ASSERT_TRUE(module_outline(font, 0, "m01"));
  ASSERT_TRUE(module_outline(font, 0, "m02"));
  const auto& layers = font.glyphs[0]->layers;
  ASSERT_EQ(layers.at("m01").contours.size(), layers.at("m02").contours.size());
  EXPECT_EQ(segment_kinds(layers.at("m01").contours[0]), segment_kinds(layers.at("m02").contours[0]));
  // An identifier no master carries: the single path with cap height 700
  // and the grid's own style.
  ASSERT_TRUE(module_outline(font, 0, "zz"));
  // 700 / 8 = 87.5, where the font's real masters would give 100. The layer is still written,
  // under the unknown identifier.
  const auto expected = module_outline_single(*font.modules, font.modules->style, 87.5, {{0, 0}, {0, 1}});
  EXPECT_EQ(layers.at("zz").contours, expected->contours);
  EXPECT_EQ(layers.at("zz").width, std::round(2 * 87.5));
}

}  // namespace
}  // namespace quillora
