#include "core/outline/node_edit.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "core/outline/handles.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Layer edit_layer_of(std::initializer_list<std::pair<const char*, bool>> contours) {
  Layer layer;
  for (const auto& [text, closed] : contours) layer.contours.push_back(contour_of(text, closed));
  return layer;
}

TEST(NodeDeletion, KeepsWhatStillDrawsSomething) {
  struct Case {
    const char* in;
    bool closed;
    NodeSelection selection;
    const char* out;  // nullptr: the contour is removed
  } cases[] = {
      // A closed triangle minus one node: two points without handles go.
      {"l0,0 l100,0 l50,80", true, {{0, 1}}, nullptr},
      // Three curves minus one node: a lens on the handles that led to and from it.
      {"c0,0 o30,0 o60,30 c60,60 o60,90 o30,100 c0,100 o-30,100 o-30,0", true, {{0, 3}},
       "c0,0 o30,0 o30,100 c0,100 o-30,100 o-30,0"},
      // A selected handle straightens its segment and removes no on-curve node.
      {"m0,0 o30,0 o60,30 c60,60 l0,60", false, {{0, 2}}, "m0,0 l60,60 l0,60"},
      // Every on-curve node, or all but one of an open contour: removed.
      {"m0,0 l10,0 l10,10", false, {{0, 0}, {0, 1}, {0, 2}}, nullptr},
      {"m0,0 l10,0", false, {{0, 1}}, nullptr},
      // Pairs naming no node are ignored; the contour is still rebuilt.
      {"m0,0 l10,0 l10,10", false, {{0, 7}}, "m0,0 l10,0 l10,10"},
  };
  for (const Case& c : cases) {
    Layer layer = edit_layer_of({{c.in, c.closed}, {"m5,5 l6,6", false}});
    delete_selected_nodes(layer, c.selection);
    if (!c.out) {
      ASSERT_EQ(layer.contours.size(), 1u) << c.in;
      EXPECT_EQ(text_of(layer.contours[0]), "m5,5 l6,6");  // later contours move down
    } else {
      ASSERT_EQ(layer.contours.size(), 2u) << c.in;
      EXPECT_EQ(text_of(layer.contours[0]), c.out) << c.in;
    }
  }
}

TEST(NodeFlags, ToggleSmoothAlignsTheHandlesOfNodesThatBecomeSmooth) {
  Layer layer = edit_layer_of({{"m0,0 o0,10 o-10,20 c0,20 o10,30 o20,20 c20,0", false}});
  toggle_smooth_nodes(layer, {{0, 3}});
  // v = (−10, 0), w = (10, 10), e = (−20, −10): handles along e, lengths kept.
  const auto& n = layer.contours[0].nodes;
  EXPECT_TRUE(n[3].smooth);
  EXPECT_NEAR(n[2].x, -20 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(n[2].y, 20 - 10 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(n[4].x, std::sqrt(200.0) * 2 / std::sqrt(5.0), 1e-9);
  // Toggled again it becomes a corner and nothing moves.
  const Contour before = layer.contours[0];
  toggle_smooth_nodes(layer, {{0, 3}});
  EXPECT_FALSE(layer.contours[0].nodes[3].smooth);
  layer.contours[0].nodes[3].smooth = true;
  EXPECT_EQ(layer.contours[0], before);
  // Beside a straight segment only the flag changes.
  layer = edit_layer_of({{"m0,0 l10,0 o20,0 o30,10 c30,20", false}});
  toggle_smooth_nodes(layer, {{0, 1}, {0, 2}});
  EXPECT_EQ(text_of(layer.contours[0]), "m0,0 l10,0s o20,0 o30,10 c30,20");
}

TEST(NodeFlags, StarNodesJoinTwoCubics) {
  Layer layer = edit_layer_of({{"m0,0 o0,50 o20,100 c50,100 o60,100 o100,80 c100,0", false},
                          {"m0,0 l50,100 o60,100 o100,80 c100,0", false}});
  EXPECT_EQ(toggle_star_node(layer, {{0, 3}, {1, 1}}), 1u);
  const auto& n = layer.contours[0].nodes;
  EXPECT_TRUE(n[3].star);
  EXPECT_TRUE(n[3].smooth);
  EXPECT_FALSE(layer.contours[1].nodes[1].star);
  // The handles now give equal curvature: (2/3)·h/l² on both sides.
  auto side = [&](int handle, int far) {
    const double dx = n[4].x - n[2].x, dy = n[4].y - n[2].y, d = std::hypot(dx, dy);
    const double h = std::fabs((n[far].x - n[3].x) * dy - (n[far].y - n[3].y) * dx) / d;
    const double l = std::hypot(n[handle].x - n[3].x, n[handle].y - n[3].y);
    return h / (l * l);
  };
  EXPECT_NEAR(side(2, 1), side(4, 5), 1e-9);
  // A star node only loses its flag.
  layer.contours[0].nodes[4].kind = NodeKind::Line;
  EXPECT_EQ(toggle_star_node(layer, {{0, 3}}), 1u);
  EXPECT_FALSE(layer.contours[0].nodes[3].star);
}

TEST(NodeFlags, SmoothNodes) {
  // A corner between two lines gets handles along its neighbours' chord at a
  // third of each distance; the unselected neighbours get facing handles.
  Layer layer = edit_layer_of({{"m0,0 l30,30 l60,0", false}});
  EXPECT_EQ(smooth_nodes(layer, {{0, 1}}), 1u);
  EXPECT_EQ(text_of(layer.contours[0]), "m0,0 o10,10 o16,30 c30,30s o44,30 o50,10 c60,0");
  // An empty selection takes every interior point of open contours and every
  // point of closed ones.
  layer = edit_layer_of({{"m0,0 l30,30 l60,0 l90,30", false}, {"l0,0 l100,0 l100,100", true}});
  EXPECT_EQ(smooth_nodes(layer, {}), 5u);
  // Nothing qualifying: 0 and no rounding.
  layer = edit_layer_of({{"m0.5,0 l30.5,30", false}});
  EXPECT_EQ(smooth_nodes(layer, {}), 0u);
  EXPECT_EQ(text_of(layer.contours[0]), "m0.5,0 l30.5,30");
}

TEST(HandleRetraction, StraightensTheSegmentsAtSelectedNodes) {
  const char* three = "m0,0 o10,20 o20,30 c40,30s o60,30 o70,20 c80,0";
  struct Case {
    const char* in;
    NodeSelection selection;
    std::size_t count;
    const char* out;
  } cases[] = {
      {three, {{0, 3}}, 1, "m0,0 l40,30 l80,0"},
      {three, {{0, 0}}, 1, "m0,0 l40,30s o60,30 o70,20 c80,0"},
      {three, {{0, 6}}, 1, "m0,0 o10,20 o20,30 c40,30s l80,0"},
      {three, {{0, 1}}, 0, three},      // a handle: nothing, but rebuilt
      {"m0,0 l10,0 l10,10", {{0, 1}, {5, 0}}, 1, "m0,0 l10,0 l10,10"},
  };
  for (const Case& c : cases) {
    Layer layer = edit_layer_of({{c.in, false}});
    EXPECT_EQ(retract_handles(layer, c.selection), c.count) << c.in;
    EXPECT_EQ(text_of(layer.contours[0]), c.out) << c.in;
  }
}

}  // namespace
}  // namespace quillora
