/*
 * Checks how snap_components_to_anchors rewrites a composite layer in place. The first component
 * supplies the running anchors and the layer's width. A later component whose underscore anchor
 * has a namesake among them is moved until the two points coincide, and its own plain anchors then
 * serve the components after it. The tests build a small font and a layer, make the call with a
 * layer key, then compare transforms, widths or the whole layer.
 */
#include <gtest/gtest.h>

#include "model/model_fixtures.h"
#include "core/outline/component_snap.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// Both marks carry an underscore anchor to attach by and a plain top for the next mark to attach
// to. The corner anchor of "plain" has no underscore, so that glyph never attaches.
Font accent_font() {
  return font_with({
      with_anchors("a", 500, {{"top", 250, 500}, {"bottom", 250, 0}}),
      with_anchors("acutecomb", 0, {{"_top", 0, 0}, {"top", 10, 200}}),
      with_anchors("dieresiscomb", 0, {{"_top", 100, 450}, {"top", 100, 650}}),
      with_anchors("plain", 300, {{"corner", 1, 1}}),
  });
}

Layer layer_of(std::vector<Component> components, double width = 0) {
  Layer layer;
  layer.components = std::move(components);
  layer.width = width;
  return layer;
}

TEST(ComponentSnap, MarkLandsOnTheBaseAnchorAndTheLayerTakesTheBaseWidth) {
  Font font = accent_font();
  // The old offset (7, 7) is replaced, not added to: the mark ends at (250, 500), not (257, 507).
  Layer layer = layer_of({new_component_at("a", 0, 0), new_component_at("acutecomb", 7, 7)}, 123);
  layer.components[1].aligned = true;
  snap_components_to_anchors(font, layer, "m01");
  EXPECT_EQ(layer.components[1].xform, translation(250, 500));
  EXPECT_TRUE(layer.components[1].aligned);  // flags untouched
  EXPECT_EQ(layer.width, 500);
}

// The base's transform applies to its anchors before matching: top (250, 500) doubled is (500,
// 1000).
TEST(ComponentSnap, ScaledFirstComponentMovesTheRunningAnchor) {
  Font font = accent_font();
  Layer layer = layer_of({new_component("a", {2, 0, 0, 2, 0, 0}), new_component_at("acutecomb", 0, 0)});
  snap_components_to_anchors(font, layer, "m01");
  EXPECT_EQ(layer.components[1].xform, translation(500, 1000));
}

TEST(ComponentSnap, MatchingMarkLosesItsScaleAndUnmatchedKeepsIt) {
  Font font = accent_font();
  const Affine scaled{3, 0, 0, 3, 5, 5};
  Layer layer = layer_of({new_component_at("a", 0, 0), new_component("acutecomb", scaled),
                          new_component("plain", scaled)});
  snap_components_to_anchors(font, layer, "m01");
  EXPECT_EQ(layer.components[1].xform, translation(250, 500));
  EXPECT_EQ(layer.components[2].xform, scaled);
}

TEST(ComponentSnap, SecondMarkStacksOnTheFirstMarksAnchor) {
  Font font = accent_font();
  Layer layer = layer_of({new_component_at("a", 0, 0), new_component_at("dieresiscomb", 0, 0),
                          new_component_at("acutecomb", 0, 0)});
  snap_components_to_anchors(font, layer, "m01");
  // The dieresis goes by (150, 50); its "top" then stands at (250, 700).
  EXPECT_EQ(layer.components[1].xform, translation(150, 50));
  EXPECT_EQ(layer.components[2].xform, translation(250, 700));
}

TEST(ComponentSnap, LayersLeftUnchanged) {
  Font font = accent_font();
  struct Case {
    const char* what;
    Layer layer;
  };
  // Width 77 differs from the 500 of "a", so taking over the width without a snap would fail the
  // comparison.
  std::vector<Case> cases = {
      {"one component", layer_of({new_component_at("a", 3, 4)}, 77)},
      {"first base missing", layer_of({new_component_at("nope", 0, 0), new_component_at("acutecomb", 9, 9)}, 77)},
  };
  for (Case& c : cases) {
    const Layer before = c.layer;
    snap_components_to_anchors(font, c.layer, "m01");
    EXPECT_EQ(c.layer, before) << c.what;
  }
  // A key no glyph has: the first base does not resolve either.
  Layer layer = layer_of({new_component_at("a", 0, 0), new_component_at("acutecomb", 9, 9)}, 77);
  const Layer before = layer;
  snap_components_to_anchors(font, layer, "m02");
  EXPECT_EQ(layer, before);
}

TEST(ComponentSnap, WidthFollowsEvenWhenNoMarkMoves) {
  Font font = accent_font();
  Layer layer = layer_of({new_component_at("a", 0, 0), new_component_at("plain", 9, 9)}, 1);
  snap_components_to_anchors(font, layer, "m01");
  EXPECT_EQ(layer.components[1].xform, translation(9, 9));
  EXPECT_EQ(layer.width, 500);
}

// "_ogonek" has no partner in the base, so the next in list order, "_bottom", decides: (200, 0)
// minus (10, 0) is (190, 0). Choosing "_top" would give (180, 500).
TEST(ComponentSnap, FirstUnderscoreAnchorWithAMatchWins) {
  Font font = font_with({
      with_anchors("base", 400, {{"top", 200, 500}, {"bottom", 200, 0}}),
      with_anchors("mark", 0, {{"_ogonek", 0, 0}, {"_bottom", 10, 0}, {"_top", 20, 0}}),
  });
  Layer layer = layer_of({new_component_at("base", 0, 0), new_component_at("mark", 0, 0)});
  snap_components_to_anchors(font, layer, "m01");
  EXPECT_EQ(layer.components[1].xform, translation(190, 0));
}

}  // namespace
