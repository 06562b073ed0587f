/*
 * Sets left and right sidebearings on small layers and checks what moves. The left setter shifts
 * the whole drawing and the width by the same amount, while the right setter touches the width
 * alone. Both measure the decomposed outline, so they need the font and the layer id to resolve
 * components. When there is nothing to measure, or the value or tree is refused, the layer must
 * stay as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "outline_fixtures.h"
#include "core/model/outline.h"
#include "core/outline/sidebearings.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A layer whose outline spans x from 40 to 560, width 600, with an anchor.
Layer drawn_layer() {
  // The left sidebearing is 40 and the right one 600 − 560 = 40, the starting point for the
  // numbers in the tests that use this layer.
  Layer layer;
  layer.width = 600;
  Contour c = square(40, 0, 520);
  layer.contours.push_back(c);
  layer.anchors.push_back({"top", 300, 520});
  return layer;
}

TEST(Sidebearings, LeftMovesEverythingAndKeepsTheRightSide) {
  Font font = new_font();
  Layer layer = drawn_layer();
  // Going from 40 to 50 shifts by +10: the width becomes 610, the first node 50 and the anchor
  // 310. The right side stays 610 − 570 = 40.
  set_left_sidebearing(font, layer, "m01", 50);
  EXPECT_EQ(layer.width, 610);
  EXPECT_EQ(layer.contours[0].nodes[0].x, 50);
  EXPECT_EQ(layer.anchors[0].x, 310);
  EXPECT_EQ(decomposed_bounds(font, layer, "m01")->x_max, 560 + 10);
}

TEST(Sidebearings, RightChangesOnlyTheWidth) {
  Font font = new_font();
  Layer layer = drawn_layer();
  const Layer before = layer;
  // The outline ends at 560, so a right sidebearing of 30 gives a width of 590.
  set_right_sidebearing(font, layer, "m01", 30);
  EXPECT_EQ(layer.width, 590);
  EXPECT_EQ(layer.contours, before.contours);
  EXPECT_EQ(layer.anchors, before.anchors);
}

TEST(Sidebearings, ComponentOnlyLayerMeasuresTheDecomposedOutline) {
  Glyph a = new_glyph("a");
  a.layers["m01"].contours.push_back(square(100, 0, 200));
  a.layers["m01"].width = 400;
  Font font = font_with({a, composite("b", {"a"})});
  Layer layer = font.glyphs[1]->layers.at("m01");
  layer.width = 400;
  // The component spans 100 to 300. Moving its left edge to 30 is a shift of −70, applied to the
  // component's offset, and the width goes from 400 to 330. The base glyph is not edited.
  set_left_sidebearing(font, layer, "m01", 30);
  EXPECT_EQ(layer.components[0].xform.dx, -70);
  EXPECT_EQ(layer.width, 330);
  set_right_sidebearing(font, layer, "m01", 50);
  // The component now spans 30 … 230.
  EXPECT_EQ(layer.width, 280);
}

TEST(Sidebearings, EmptyLayerAndNonFiniteValuesChangeNothing) {
  Font font = new_font();
  Layer empty;
  empty.width = 500;
  // Without an outline there is no edge to measure from, so the width of 500 survives both calls.
  set_left_sidebearing(font, empty, "m01", 50);
  set_right_sidebearing(font, empty, "m01", 50);
  EXPECT_EQ(empty.width, 500);

  Layer layer = drawn_layer();
  const Layer before = layer;
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    set_left_sidebearing(font, layer, "m01", bad);
    set_right_sidebearing(font, layer, "m01", bad);
  }
  EXPECT_EQ(layer, before);
}

TEST(Sidebearings, PicturesFollowTheLeftSidebearingOnlyWithTheSwitch) {
  Font font = new_font();
  for (bool follows : {true, false}) {
    // The switch is global state, not part of the font or layer, so the test turns it back on at
    // the end for whatever runs after it.
    set_backdrop_follows(follows);
    Layer layer = drawn_layer();
    layer.scan_xform = Affine{};
    set_left_sidebearing(font, layer, "m01", 50);
    ASSERT_TRUE(layer.scan_xform);
    EXPECT_EQ(layer.scan_xform->dx, follows ? 10 : 0) << follows;
  }
  set_backdrop_follows(true);
}

TEST(Sidebearings, ATreeTooLargeToMeasureLeavesTheLayerAlone) {
  Font font = wide_component_tree();
  Layer layer = font.glyphs.back()->layers.at("m01");
  const Layer before = layer;
  EXPECT_FALSE(set_left_sidebearing(font, layer, "m01", 50));
  EXPECT_FALSE(set_right_sidebearing(font, layer, "m01", 50));
  EXPECT_EQ(layer, before);
  // The same font still accepts a glyph whose own tree is small enough: the limit concerns the
  // layer being measured, not the font as a whole.
  Layer small = font.glyphs[1]->layers.at("m01");
  EXPECT_TRUE(set_left_sidebearing(font, small, "m01", 50));
}

}  // namespace
