#include "core/outline/node_move.h"

#include <gtest/gtest.h>

#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Layer layer_of(const std::string& text, bool closed) {
  Layer l;
  l.contours.push_back(contour_of(text, closed));
  return l;
}

using Move = void (*)(Layer&, const NodeSelection&, double, double);

// The contour after one move of either kind.
std::string after(Move move, const std::string& text, bool closed, NodeSelection sel, double dx,
                  double dy) {
  Layer l = layer_of(text, closed);
  move(l, sel, dx, dy);
  return text_of(l.contours[0]);
}

std::string moved(const std::string& text, bool closed, NodeSelection sel, double dx, double dy) {
  return after(&move_nodes, text, closed, sel, dx, dy);
}

TEST(MoveNodes, HandlesFollowAndSmoothJunctionsStayTangent) {
  struct Case {
    const char* in;
    bool closed;
    NodeSelection sel;
    double dx, dy;
    const char* out;
  } cases[] = {
      // A corner between two curves takes both handles; nothing else moves.
      {"m0,0 o0,10 o10,20 c20,20 o30,20 o40,10 c40,0", false, {{0, 3}}, 5, 5,
       "m0,0 o0,10 o15,25 c25,25 o35,25 o40,10 c40,0"},
      // One handle of a smooth node: the other turns through the node, keeping its length.
      {"m0,0 o0,10 o10,20 c20,20s o30,20 o40,10 c40,0", false, {{0, 2}}, 0, 10,
       "m0,0 o0,10 o10,30 c20,20s o27.0711,12.9289 o40,10 c40,0"},
      // Both handles selected: neither is turned.
      {"m0,0 o0,10 o10,20 c20,20s o30,20 o40,10 c40,0", false, {{0, 2}, {0, 4}}, 0, 10,
       "m0,0 o0,10 o10,30 c20,20s o30,30 o40,10 c40,0"},
      // A handle of a smooth node after a line slides along the line's extension...
      {"m0,0 l10,0s o20,0 o30,10 c30,20", false, {{0, 2}}, 5, 7,
       "m0,0 l10,0s o25,0 o30,10 c30,20"},
      // ...and stops on the node when dragged behind it.
      {"m0,0 l10,0s o20,0 o30,10 c30,20", false, {{0, 2}}, -30, 0,
       "m0,0 l10,0s o10,0 o30,10 c30,20"},
      // An interior node beside a smooth line-to-curve junction: the far handle follows the line.
      {"m0,0 l10,0 l20,0s o30,0 o40,10 c40,20", false, {{0, 1}}, 0, 10,
       "m0,0 l10,10 l20,0s o27.0711,-7.07107 o40,10 c40,20"},
      // The same move on the first node of an open contour turns nothing.
      {"m10,0 l20,0s o30,0 o40,10 c40,20", false, {{0, 0}}, 0, 10,
       "m10,10 l20,0s o30,0 o40,10 c40,20"},
      // A closed contour wraps: node 0 takes the last handle along.
      {"c0,0 l100,0 l100,100 o50,100 o0,50", true, {{0, 0}}, 1, 2,
       "c1,2 l100,0 l100,100 o50,100 o1,52"},
      // Pairs naming no node are ignored.
      {"m0,0 l10,0", false, {{0, 9}, {4, 0}}, 5, 5, "m0,0 l10,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(moved(c.in, c.closed, c.sel, c.dx, c.dy), c.out) << c.in;
}

TEST(MoveNodes, ZeroDeltaOnlyStraightensJunctions) {
  EXPECT_EQ(moved("m0,0 o0,10 o10,20 c20,20s o30,20 o40,10 c40,0", false, {{0, 3}}, 0, 0),
            "m0,0 o0,10 o10,20 c20,20s o30,20 o40,10 c40,0");
  // An unselected smooth node next to the moved one is made tangent even with no delta.
  EXPECT_EQ(moved("m-10,0 l0,0 l10,0s o20,5 o30,10 c30,20", false, {{0, 1}}, 0, 0),
            "m-10,0 l0,0 l10,0s o21.1803,0 o30,10 c30,20");
}

std::string stretched(const std::string& text, bool closed, NodeSelection sel, double dx,
                      double dy) {
  return after(&move_nodes_scaling_handles, text, closed, sel, dx, dy);
}

TEST(MoveNodesScalingHandles, ScalesClampsAndRounds) {
  struct Case {
    const char* in;
    NodeSelection sel;
    double dx, dy;
    const char* out;
  } cases[] = {
      // Doubling the extent doubles the handle offsets; the unselected node stays.
      {"m0,0 o0,10 o10,20 c20,20", {{0, 3}}, 20, 20, "m0,0 o0,20 o20,40 c40,40"},
      // The selected end overtakes the other along x: x offsets collapse onto the nodes.
      {"m0,0 o10,10 o10,20 c20,20", {{0, 3}}, -30, 0, "m0,0 o0,10 o-10,20 c-10,20"},
      // Five times the extent clamps at four.
      {"m0,0 o5,0 o15,0 c20,0", {{0, 3}}, 80, 0, "m0,0 o20,0 o80,0 c100,0"},
      // A vertical segment keeps its x offsets.
      {"m0,0 o3,10 o3,20 c0,30", {{0, 3}}, 0, 30, "m0,0 o3,20 o3,40 c0,60"},
      // Start selected: the sign flips.
      {"m0,0 o0,10 o10,20 c20,20", {{0, 0}}, -20, -20, "m-20,-20 o-20,0 o0,20 c20,20"},
      // Every node of a touched contour is rounded.
      {"m0.4,0 l10.6,0 l20,0.5", {{0, 0}}, 1, 0, "m1,0 l11,0 l20,1"},
  };
  for (const Case& c : cases) EXPECT_EQ(stretched(c.in, false, c.sel, c.dx, c.dy), c.out) << c.in;
  // Contours without a selected on-curve node are untouched, rounding included.
  Layer l = layer_of("m0.4,0 o1,1 o2,2 l10.6,0", false);
  l.contours.push_back(contour_of("m0,0 l5,5", false));
  const Contour before = l.contours[0];
  move_nodes_scaling_handles(l, {{0, 1}, {1, 0}}, 1, 1);
  EXPECT_EQ(l.contours[0], before);
  EXPECT_EQ(text_of(l.contours[1]), "m1,1 l5,5");
}

}  // namespace
}  // namespace quillora
