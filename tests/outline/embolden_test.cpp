#include "core/outline/embolden.h"

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

std::string embolden(const std::string& text, bool closed, double dx, double dy,
                     std::uint64_t expected_count = 1) {
  Layer layer;
  layer.contours.push_back(contour_of(text, closed));
  EXPECT_EQ(embolden_layer(layer, dx, dy), expected_count);
  return text_of(layer.contours[0]);
}

TEST(Embolden, EdgeCases) {
  struct Case {
    const char* in;
    bool closed;
    double dx, dy;
    const char* out;
  } cases[] = {
      // Counter-clockwise and clockwise squares both grow by the amount on every side.
      {"l0,0 l100,0 l100,100 l0,100", true, 10, 10, "l-10,-10 l110,-10 l110,110 l-10,110"},
      {"l0,0 l0,100 l100,100 l100,0", true, 10, 10, "l-10,-10 l-10,110 l110,110 l110,-10"},
      // Negative amounts thin.
      {"l0,0 l100,0 l100,100 l0,100", true, -10, -10, "l10,10 l90,10 l90,90 l10,90"},
      // Horizontal amount only: vertical edges move out, the top of a round stays put.
      {"l0,0 l100,0 l100,100 l0,100", true, 20, 0, "l-20,0 l120,0 l120,100 l-20,100"},
      {"c100,0s o100,55 o55,100 c0,100s o-55,100 o-100,55 c-100,0s o-100,-55 o-55,-100 "
       "c0,-100s o55,-100 o100,-55",
       true, 20, 0,
       "c120,0s o120,55 o55,100 c0,100s o-55,100 o-120,55 c-120,0s o-120,-55 o-55,-100 "
       "c0,-100s o55,-100 o120,-55"},
      // An open contour's ends move along the normal of their single segment.
      {"m0,0 l100,0", false, 10, 10, "m0,-10 l100,-10"},
      // Zero amounts still rebuild and round.
      {"l0.4,0 l100,0.6 l50,80", true, 0, 0, "l0,0 l100,1 l50,80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(embolden(c.in, c.closed, c.dx, c.dy), c.out) << c.in;
}

TEST(Embolden, SpikeMovesByAtMostThreeTimesTheAmount) {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l100,1 l0,2", true));
  embolden_layer(layer, 10, 10);
  EXPECT_EQ(layer.contours[0].nodes[1].x, 130);
  EXPECT_EQ(layer.contours[0].nodes[1].y, 1);
}

TEST(Embolden, ReversalMovesByThePlainAmountAndOnePointIsNotCounted) {
  // The path turns back on itself at (100, 0): the plain incoming normal is used.
  EXPECT_EQ(embolden("m0,0 l100,0 l0,0", false, 10, 10), "m0,-10 l100,-10 l0,10");
  EXPECT_EQ(embolden("l5,5", true, 10, 10, 0), "l5,5");
}

TEST(Embolden, KeepsTheInkBrushAndTheClosedFlag) {
  Layer layer;
  layer.contours.push_back(contour_of("m0,0 l100,0", false));
  layer.contours[0].ink = Brush{};
  embolden_layer(layer, 5, 5);
  EXPECT_TRUE(layer.contours[0].ink.has_value());
  EXPECT_FALSE(layer.contours[0].closed);
}

}  // namespace
}  // namespace quillora
