#include "core/outline/harmonize.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/curve_measures.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

// An "o" of four cubics whose handle lengths differ on each side of every node.
Layer test_glyph() {
  Layer layer;
  layer.contours.push_back(contour_of(
      "c0,-100s o60,-100 o100,-40 c100,0s o100,70 o40,100 c0,100s o-70,100 o-100,40 "
      "c-100,0s o-100,-60 o-50,-100",
      true));
  layer.contours.push_back(contour_of(
      "c0,-50s o20,-50 o50,-30 c50,0s o50,40 o30,50 c0,50s o-40,50 o-50,20 c-50,0s o-50,-20 "
      "o-20,-50",
      true));
  return layer;
}

TEST(Harmonize, NodesModeRemovesEveryCurvatureJump) {
  Layer layer = test_glyph();
  ASSERT_FALSE(layer_continuity_report(layer).empty());
  const HarmonizeCounts counts = harmonize_layer(layer, {}, HarmonizeMode::Nodes, 0);
  EXPECT_EQ(counts.held_back, 0u);
  EXPECT_GT(counts.harmonized, 0u);
  EXPECT_TRUE(layer_continuity_report(layer).empty());
  // The handles did not move and every node stayed on its handle line.
  const Layer before = test_glyph();
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < layer.contours[c].nodes.size(); ++i)
      if (layer.contours[c].nodes[i].kind == NodeKind::Off) {
        EXPECT_EQ(layer.contours[c].nodes[i], before.contours[c].nodes[i]);
      }
  // Run again: nothing left to do, nothing counted.
  EXPECT_EQ(harmonize_layer(layer, {}, HarmonizeMode::Nodes, 0), (HarmonizeCounts{0, 0}));
}

TEST(Harmonize, HandlesModeKeepsTheNodesAndBoundsTheLengths) {
  Layer layer = test_glyph();
  const HarmonizeCounts wide = harmonize_layer(layer, {}, HarmonizeMode::Handles, 0);
  EXPECT_GT(wide.harmonized, 0u);
  EXPECT_TRUE(layer_continuity_report(layer).empty());
  const Layer before = test_glyph();
  for (std::size_t i = 0; i < before.contours[0].nodes.size(); ++i)
    if (before.contours[0].nodes[i].kind != NodeKind::Off) {
      EXPECT_EQ(layer.contours[0].nodes[i], before.contours[0].nodes[i]);
    }
  // At fidelity 1 a handle changes by at most a factor 1.15.
  layer = test_glyph();
  harmonize_layer(layer, {}, HarmonizeMode::Handles, 7);  // clamped to 1
  for (std::size_t i : {1u, 2u}) {
    auto len = [&](const Layer& l, std::size_t h, std::size_t n) {
      const auto& nodes = l.contours[0].nodes;
      return std::hypot(nodes[h].x - nodes[n].x, nodes[h].y - nodes[n].y);
    };
    const std::size_t node = i == 1 ? 0 : 3;
    const double ratio = len(layer, i, node) / len(before, i, node);
    EXPECT_LE(ratio, 1.15 + 1e-9);
    EXPECT_GE(ratio, 1 / 1.15 - 1e-9);
  }
}

TEST(Harmonize, NodeWindowAndAlignment) {
  // The node sits far from its balance point: at fidelity 1 it moves 0.04 of
  // the handle line and is held back; at fidelity 0 it gets there.
  const char* text = "m0,0 o0,60 o20,100 c40,100s o100,100 o100,60 c100,0";
  Contour c = contour_of(text, false);
  EXPECT_EQ(harmonize_contour(c, 0, {}, HarmonizeMode::Nodes, 1), (HarmonizeCounts{0, 1}));
  EXPECT_NEAR(c.nodes[3].x, 40 + 0.04 * 80, 1e-9);
  c = contour_of(text, false);
  EXPECT_EQ(harmonize_contour(c, 0, {}, HarmonizeMode::Nodes, 0), (HarmonizeCounts{1, 0}));
  EXPECT_TRUE(continuity_report(c, 0).empty());
  // A smooth node with handles 10° apart is aligned on their bisector first;
  // a corner at 10° and a smooth node at 40° are left alone.
  auto bent = [&](double deg, bool smooth) {
    const double s = 50 * std::sin(deg * M_PI / 180), co = 50 * std::cos(deg * M_PI / 180);
    Contour k = contour_of("m-100,-60 o-100,0 o-50,0 c0,0 o50,0 o100,0 c100,-60", false);
    k.nodes[4].x = co;
    k.nodes[4].y = s;
    k.nodes[3].smooth = smooth;
    return k;
  };
  Contour aligned = bent(10, true);
  harmonize_contour(aligned, 0, {}, HarmonizeMode::Handles, 0);
  const auto& n = aligned.nodes;
  EXPECT_NEAR(std::fabs((n[2].x - n[3].x) * (n[4].y - n[3].y) - (n[2].y - n[3].y) * (n[4].x - n[3].x)),
              0, 1e-6);
  for (const Contour& untouched : {bent(10, false), bent(40, true)}) {
    Contour k = untouched;
    EXPECT_EQ(harmonize_contour(k, 0, {}, HarmonizeMode::Handles, 0), (HarmonizeCounts{0, 0}));
    EXPECT_EQ(k, untouched);
  }
  // A selection that does not hold the node leaves it alone.
  c = contour_of(text, false);
  EXPECT_EQ(harmonize_contour(c, 4, {{0, 3}}, HarmonizeMode::Nodes, 0), (HarmonizeCounts{0, 0}));
  EXPECT_EQ(text_of(c), text);
}

TEST(Harmonize, StarNodesEqualiseEndCurvatures) {
  Contour c = contour_of("m0,0 o0,50 o20,100 c50,100 o60,100 o100,95 c100,0", false);
  c.nodes[3].star = true;
  EXPECT_EQ(apply_star_nodes(c), 1u);
  EXPECT_EQ(apply_star_nodes(c), 0u);  // already balanced
  // Far-handle distances 50 and 5: the ratio √(5/50) is within [0.2, 5];
  // at 500 : 1 it is capped at 0.2.
  Contour capped = contour_of("m0,-400 o0,-400 o20,100 c50,100 o60,100 o100,99.9 c100,0", false);
  capped.nodes[3].star = true;
  apply_star_nodes(capped);
  const double in = 50 - capped.nodes[2].x, out = capped.nodes[4].x - 50;
  EXPECT_NEAR(out / in, 0.2, 1e-9);
  // An inflection (far handles on both sides) is left alone.
  Contour s = contour_of("m0,0 o0,50 o20,100 c50,100 o60,100 o100,120 c100,200", false);
  s.nodes[3].star = true;
  EXPECT_EQ(apply_star_nodes(s), 0u);
}

}  // namespace
}  // namespace quillora
