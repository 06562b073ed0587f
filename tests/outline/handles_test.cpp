#include "core/outline/handles.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "ft_outlines.h"
#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/ellipse.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Layer layer_of(const char* text, bool closed) {
  Layer layer;
  layer.contours.push_back(contour_of(text, closed));
  return layer;
}

// The glyphs of DejaVu Sans as layers of cubic contours; empty without the font.
std::vector<Layer> dejavu_layers() {
  std::vector<Layer> out;
  if (!std::filesystem::exists(kDejaVu)) return out;
  geom::testing_outlines::FreeTypeLibrary lib;
  for (const auto& g : geom::testing_outlines::load_font_outlines(lib, kDejaVu)) {
    Layer layer;
    layer.contours = contours_from_path(g.path);
    out.push_back(std::move(layer));
  }
  return out;
}

double max_sampled_distance(const Path& a, const Path& b) {
  double worst = 0;
  for (const auto& line : geom::flatten_path(a, 0.05))
    for (Point p : line.points) {
      const auto near = geom::nearest_point(b, p);
      worst = std::max(worst, near ? near->distance : 1e9);
    }
  return worst;
}

TEST(HandleFitting, MovesHandlesToAFractionOfTheTangentCrossing) {
  // A quarter circle of radius 100: the tangents cross at the square's corner.
  Layer layer = layer_of("m100,0 o100,55.23 o55.23,100 c0,100 l0,0", false);
  EXPECT_EQ(fit_curves(layer, {}, 0.57), 1u);
  EXPECT_EQ(text_of(layer.contours[0]), "m100,0 o100,57 o57,100 c0,100 l0,0");
  // With a selection a segment counts when either end node is selected.
  layer = layer_of("m100,0 o100,55.23 o55.23,100 c0,100 o-55.23,100 o-100,55.23 c-100,0", false);
  EXPECT_EQ(fit_curves(layer, {{0, 6}}, 0.57), 1u);
  EXPECT_EQ(text_of(layer.contours[0]),
            "m100,0 o100,55 o55,100 c0,100s o-57,100 o-100,57 c-100,0");
  // Diverging or parallel tangents: nothing counted, nothing rounded.
  for (const char* text : {"m0,0 o-10,10 o110,10 c100,0.5", "m0,0 o0,10 o100,10 c100,0.5"}) {
    layer = layer_of(text, false);
    EXPECT_EQ(fit_curves(layer, {}, 0.57), 0u);
    EXPECT_EQ(text_of(layer.contours[0]), text);
  }
}

TEST(SplitSegment, InsertsANodeWithoutChangingTheDrawing) {
  Contour c = contour_of("l0,0 o0,40 o60,100 c100,100 l100,0", true);
  const Path before = contour_path(c);
  EXPECT_EQ(split_segment(c, 0, 0.3), 3u);
  EXPECT_EQ(c.nodes[3].kind, NodeKind::Curve);
  EXPECT_TRUE(c.nodes[3].smooth);
  EXPECT_LT(max_sampled_distance(before, contour_path(c)), 1e-9);
  EXPECT_LT(max_sampled_distance(contour_path(c), before), 1e-9);
  // The closing line gets its node at the end of the list; t is clamped.
  EXPECT_EQ(split_segment(c, 3, 1.0), 8u);
  // Handles of the closing segment at the end of the list.
  Contour d = contour_of("c0,0 o0,40 o60,100 c100,100 l100,0 o50,-20 o10,-10", true);
  const Path was = contour_path(d);
  for (std::size_t s = contour_segments(d).size(); s-- > 0;) split_segment(d, s, 0.37);
  EXPECT_EQ(d.nodes.size(), 14u);
  EXPECT_LT(max_sampled_distance(contour_path(d), was), 1e-9);
  EXPECT_EQ(text_of(c).substr(text_of(c).rfind(' ') + 1), "l2,0");
  // Quadratics and missing segments: nothing.
  Contour q = contour_of("m0,0 o50,50 l100,0", false);
  EXPECT_FALSE(split_segment(q, 0, 0.5));
  EXPECT_FALSE(split_segment(q, 1, 0.5));
  EXPECT_EQ(q.nodes.size(), 3u);
}

// Every segment of every thirteenth DejaVu glyph split: the drawings stay.
TEST(SplitSegment, WholeFontKeepsEveryDrawing) {
  const auto glyphs = dejavu_layers();
  if (glyphs.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  double worst = 0;
  for (std::size_t g = 0; g < glyphs.size(); g += 13) {
    Layer layer = glyphs[g];
    for (Contour& contour : layer.contours)
      for (std::size_t s = contour_segments(contour).size(); s-- > 0;)
        split_segment(contour, s, 0.37);
    for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
      const Contour& was = glyphs[g].contours[ci];
      if (contour_segments(was).empty())  // a lone point: nothing to split
        EXPECT_EQ(layer.contours[ci], was);
      else
        worst = std::max(worst, max_sampled_distance(contour_path(layer.contours[ci]),
                                                     contour_path(was)));
    }
  }
  EXPECT_LT(worst, 1e-9);
}

TEST(Extremes, RotatedGlyphsGetNodesAtTheirExactBounds) {
  // A circle with nodes at its extremes gains nothing.
  Layer circle;
  circle.contours.push_back(ellipse_contour(0, 0, 100, 100));
  add_extremes(circle);
  EXPECT_EQ(circle.contours[0].nodes.size(), 12u);

  const auto glyphs = dejavu_layers();
  if (glyphs.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const double a = 30 * std::numbers::pi / 180;
  const Affine rotation{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
  std::size_t exact_glyphs = 0, near_end_glyphs = 0;
  for (Layer layer : glyphs) {
    transform_layer_outline(layer, rotation);
    const auto exact = path_bounds(contours_path(layer));
    ASSERT_TRUE(exact);
    // An extremum closer than 0.02 in parameter to a segment's end gets no
    // node of its own: its glyph's node bounds may fall short by a little.
    bool near_end = false;
    for (const Contour& c : layer.contours)
      for (const Segment& s : contour_segments(c)) {
        if (s.kind != SegmentKind::Cubic) continue;
        geom::PathSegment ps{PathVerb::Cubic, {s.start, s.p1, s.p2, s.p3}};
        for (double t : geom::segment_extrema(ps)) near_end = near_end || t <= 0.02 || t >= 0.98;
      }
    add_extremes(layer);
    Rect nodes{1e300, 1e300, -1e300, -1e300};
    for (const Contour& c : layer.contours)
      for (const Node& n : c.nodes) {
        if (!is_on_curve(n.kind)) continue;
        nodes = {std::min(nodes.x_min, n.x), std::min(nodes.y_min, n.y),
                 std::max(nodes.x_max, n.x), std::max(nodes.y_max, n.y)};
      }
    const double tolerance = near_end ? 0.5 : 1e-6;
    EXPECT_NEAR(nodes.x_min, exact->x_min, tolerance);
    EXPECT_NEAR(nodes.y_min, exact->y_min, tolerance);
    EXPECT_NEAR(nodes.x_max, exact->x_max, tolerance);
    EXPECT_NEAR(nodes.y_max, exact->y_max, tolerance);
    ++(near_end ? near_end_glyphs : exact_glyphs);
  }
  std::printf("rotated glyphs: %zu with exact node bounds, %zu with an extremum near a segment end\n",
              exact_glyphs, near_end_glyphs);
  EXPECT_GT(exact_glyphs, 1000u);
}

TEST(Extremes, SplitAtExtremaInsideTheSegment) {
  // y' = 0 at t = 0.5 only.
  Layer layer = layer_of("m0,0 o0,100 o100,100 c100,0", false);
  add_extremes(layer);
  EXPECT_EQ(text_of(layer.contours[0]), "m0,0 o0,50 o25,75 c50,75s o75,75 o100,50 c100,0");
  // An extremum at t below 0.02 adds nothing.
  layer = layer_of("m0,0 o-0.03,100 o100,100 c100,200", false);
  const std::string before = text_of(layer.contours[0]);
  add_extremes(layer);
  EXPECT_EQ(text_of(layer.contours[0]), before);
}

TEST(TangentNodes, SplitWhereTheTangentTakesADirection) {
  // A quarter circle turning 90°: one node where the tangent is at 135°.
  Layer layer = layer_of("m100,0 o100,55.23 o55.23,100 c0,100", false);
  add_tangent_nodes(layer, {45, 135});
  ASSERT_EQ(layer.contours[0].nodes.size(), 7u);
  EXPECT_NEAR(layer.contours[0].nodes[3].x, 70.7, 0.1);
  EXPECT_NEAR(layer.contours[0].nodes[3].y, 70.7, 0.1);
  // A cubic turning by less than 15°: nothing.
  layer = layer_of("m0,0 o30,3 o70,3 c100,0", false);
  add_tangent_nodes(layer, {0, 45, 90, 135});
  EXPECT_EQ(layer.contours[0].nodes.size(), 4u);
}

TEST(ShortHandles, ExtendToAThirdOfTheWay) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // Both handles on their nodes: a third and two thirds of the chord.
      {"m0,0 o0,0 o90,0 c90,0", "m0,0 o30,0 o60,0 c90,0"},
      // One short handle aims at the other handle.
      {"m0,0 o0.5,0 o90,60 c90,90", "m0,0 o30,20 o90,60 c90,90"},
      // Lines stay, long handles stay.
      {"m0,0 l90,0", "m0,0 l90,0"},
  };
  for (const Case& c : cases) {
    Contour contour = contour_of(c.in, false);
    EXPECT_EQ(extend_short_handles(contour), std::string(c.in) != c.out) << c.in;
    EXPECT_EQ(text_of(contour), c.out) << c.in;
  }
}

}  // namespace
}  // namespace quillora
