/*
 * Checks decompose_layer_components, which replaces a layer's component references with the
 * contours they stand for, looking up base glyphs in the font under the given layer key. Nested
 * references are followed and their transforms combined on the way. Except in the self-reference
 * test, the call works on a copy of a composite's layer, so the font it reads from stays as built.
 * A false return goes with an unchanged layer.
 */
#include <gtest/gtest.h>

#include "outline_fixtures.h"
#include "core/model/outline.h"
#include "core/outline/decompose.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

Glyph drawn(std::string name, double x, double side) {
  Glyph g = new_glyph(std::move(name));
  g.layers["m01"].contours.push_back(square(x, 0, side));
  g.layers["m01"].width = 500;
  return g;
}

TEST(Decompose, ComponentsBecomeContoursInOrderAfterTheLayersOwn) {
  Glyph comp = composite("ab", {"a", "b"});
  Layer& layer = comp.layers["m01"];
  layer.contours.push_back(square(0, 600, 10));
  // Only x is doubled before the shift: b spans 10 to 60 in x, which becomes 20 to 120 and then
  // 320 to 420, while its height stays 50.
  layer.components[1].xform = Affine{2, 0, 0, 1, 300, 0};
  Font font = font_with({drawn("a", 0, 100), drawn("b", 10, 50), comp});
  Layer work = font.glyphs[2]->layers.at("m01");
  ASSERT_TRUE(decompose_layer_components(font, work, "m01"));
  EXPECT_TRUE(work.components.empty());
  ASSERT_EQ(work.contours.size(), 3u);
  EXPECT_EQ(work.contours[0], square(0, 600, 10));  // the layer's own contour stays first
  EXPECT_EQ(path_bounds(contour_path(work.contours[1])), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(path_bounds(contour_path(work.contours[2])), (Rect{320, 0, 420, 50}));
  for (const Contour& c : work.contours) EXPECT_TRUE(c.closed);
}

TEST(Decompose, NestedCompositeResolvesToFinalOutlinesInOneCall) {
  Glyph inner = composite("inner", {"a"});
  inner.layers["m01"].components[0].xform = translation(0, 200);
  Glyph outer = composite("outer", {"inner"});
  // The two offsets add up: the square at 0 to 100 rises by 200 inside "inner", then moves right
  // by 50, giving (50, 200) to (150, 300).
  outer.layers["m01"].components[0].xform = translation(50, 0);
  Font font = font_with({drawn("a", 0, 100), inner, outer});
  Layer work = font.glyphs[2]->layers.at("m01");
  ASSERT_TRUE(decompose_layer_components(font, work, "m01"));
  ASSERT_EQ(work.contours.size(), 1u);
  EXPECT_EQ(path_bounds(contour_path(work.contours[0])), (Rect{50, 200, 150, 300}));
  for (const Node& n : work.contours[0].nodes) {
    EXPECT_FALSE(n.w());
    EXPECT_FALSE(n.seam());
  }
}

// Covers two ways to fail: "a" exists but has no layer under "m01", and "missing" is not in the
// font. The call still returns true, so success does not mean that every component yielded
// contours.
TEST(Decompose, UnresolvableComponentsAreDroppedWithoutContours) {
  Glyph other_key = drawn("a", 0, 100);
  other_key.layers.erase("m01");
  other_key.layers["m02"].contours.push_back(square(0, 0, 10));
  Font font = font_with({other_key, composite("c", {"a", "missing"})});
  Layer work = font.glyphs[1]->layers.at("m01");
  ASSERT_TRUE(decompose_layer_components(font, work, "m01"));
  EXPECT_TRUE(work.components.empty());
  EXPECT_TRUE(work.contours.empty());
}

// At each on-curve node the neighbouring handles lie on one straight line, as (200, 0) and (200,
// 200) do around (200, 100), so all four joins count as smooth.
TEST(Decompose, CurvesArriveAsCubicsWithSmoothFlags) {
  Glyph round = new_glyph("round");
  Contour c;
  c.closed = true;
  // A quadratic circle-ish shape: on, off, on, off.
  c.nodes = {{100, 0, NodeKind::Curve}, {200, 0, NodeKind::Off},  {200, 100, NodeKind::Curve},
             {200, 200, NodeKind::Off}, {100, 200, NodeKind::Curve}, {0, 200, NodeKind::Off},
             {0, 100, NodeKind::Curve},  {0, 0, NodeKind::Off}};
  round.layers["m01"].contours.push_back(c);
  Font font = font_with({round, composite("r", {"round"})});
  Layer work = font.glyphs[1]->layers.at("m01");
  ASSERT_TRUE(decompose_layer_components(font, work, "m01"));
  ASSERT_EQ(work.contours.size(), 1u);
  for (const Segment& s : contour_segments(work.contours[0])) EXPECT_EQ(s.kind, SegmentKind::Cubic);
  int smooth = 0;
  for (const Node& n : work.contours[0].nodes) smooth += n.smooth;
  EXPECT_EQ(smooth, 4);
}

// The refusal is all or nothing: the layer keeps its components and gains no partial outlines.
TEST(Decompose, ATreeTooLargeForOneOutlineLeavesTheLayerAlone) {
  Font font = wide_component_tree();
  Layer work = font.glyphs.back()->layers.at("m01");
  const Layer before = work;
  EXPECT_FALSE(decompose_layer_components(font, work, "m01"));
  EXPECT_EQ(work, before);
}

// The layer being rewritten is also the one the component lookup reads. One level of recursion
// would give two contours, the glyph's own and one copy, so more than two shows that the reference
// was followed repeatedly before stopping.
TEST(Decompose, SelfReferenceStopsAtTheDepthLimit) {
  Glyph loop = drawn("loop", 0, 10);
  loop.layers["m01"].components.push_back(new_component_at("loop", 20, 0));
  Font font = font_with({loop});
  Layer& live = edit_glyph(font, 0).layers.at("m01");  // the font's own layer, aliased
  EXPECT_TRUE(decompose_layer_components(font, live, "m01"));
  EXPECT_TRUE(font.glyphs[0]->layers.at("m01").components.empty());
  EXPECT_GT(font.glyphs[0]->layers.at("m01").contours.size(), 2u);
}

}  // namespace
