#include "core/outline/round_corners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

std::string rounded(const char* text, bool closed, double radius, std::uint64_t expected,
                    const NodeSelection& selection = {}) {
  Layer layer;
  layer.contours.push_back(contour_of(text, closed));
  EXPECT_EQ(round_corners(layer, selection, radius), expected) << text;
  return text_of(layer.contours[0]);
}

TEST(RoundCorners, SquareGetsFourArcsWithHandlesOfElevenUnits) {
  EXPECT_EQ(rounded("l0,0 l100,0 l100,100 l0,100", true, 20, 4),
            "c20,0s l80,0s o91,0 o100,9 c100,20s l100,80s o100,91 o91,100 c80,100s l20,100s "
            "o9,100 o0,91 c0,80s l0,20s o0,9 o9,0");
  // Unrounded coordinates: the handle is 20·4/3·tan(22.5°) from its node.
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l1000,0 l1000,1000 l0,1000", true));
  ASSERT_EQ(round_corners(layer, {{0, 1}}, 200), 1u);
  const auto& n = layer.contours[0].nodes;
  ASSERT_EQ(n.size(), 7u);
  EXPECT_EQ(text_of(layer.contours[0]), "l0,0 l800,0s o910.5,0 o1000,89.5 c1000,200s l1000,1000 l0,1000");
  EXPECT_NEAR(200 * 4.0 / 3.0 * std::tan(M_PI / 8), 110.46, 0.01);
}

TEST(RoundCorners, EdgeCases) {
  struct Case {
    const char* in;
    bool closed;
    double radius;
    std::uint64_t count;
    const char* out;
  } cases[] = {
      // The radius is cut to half the shorter segment minus 0.01.
      {"l0,0 l10,0 l10,100 l0,100", true, 20, 4,
       "c5,0s l5,0s o7.8,0 o10,2.2 c10,5s l10,95s o10,97.8 o7.8,100 c5,100s l5,100s o2.2,100 "
       "o0,97.8 c0,95s l0,5s o0,2.2 o2.2,0"},
      // Next to a segment of 1 unit no corner is rounded: all stays exact.
      {"l0,0 l1,0 l1,100.04 l0,100.04", true, 20, 0, "l0,0 l1,0 l1,100.04 l0,100.04"},
      // A nearly straight join and a spike are left alone.
      {"m0,0 l100,0 l200,5", false, 20, 0, "m0,0 l100,0 l200,5"},
      {"m0,0 l100,0 l0,1", false, 20, 0, "m0,0 l100,0 l0,1"},
      // Open contours keep their end points; two points never change.
      {"m0,0 l100,0 l100,100", false, 20, 1, "m0,0 l80,0s o91,0 o100,9 c100,20s l100,100"},
      {"m0,0 l100,0", false, 20, 0, "m0,0 l100,0"},
      // Smooth nodes are not rounded.
      {"m0,0 l100,0s l100,100", false, 20, 0, "m0,0 l100,0s l100,100"},
      {"l0,0 l100,0 l100,100 l0,100", true, 0, 0, "l0,0 l100,0 l100,100 l0,100"},
      {"l0,0 l100,0 l100,100 l0,100", true, -5, 0, "l0,0 l100,0 l100,100 l0,100"},
  };
  for (const Case& c : cases) EXPECT_EQ(rounded(c.in, c.closed, c.radius, c.count), c.out) << c.in;
}

TEST(RoundCorners, OnlySelectedCornersAndClearedAttributes) {
  Layer layer;
  layer.contours.push_back(contour_of("l0,0 l100,0 l100,100 l0,100", true));
  layer.contours.push_back(contour_of("l200,0 l300,0 l300,100 l200,100", true));
  layer.contours[0].nodes[2].set_cap(1);
  layer.contours[0].nodes[2].set_w(7);
  layer.contours[0].nodes[3].star = true;
  layer.contours[1].nodes[2].set_cap(1);
  layer.contours[0].ink = Brush{};
  EXPECT_EQ(round_corners(layer, {{0, 0}}, 20), 1u);
  const Contour& c = layer.contours[0];
  EXPECT_EQ(text_of(c), "c20,0s l100,0 l100,100 l0,100 l0,20s o0,9 o9,0");
  EXPECT_FALSE(c.nodes[2].cap());
  EXPECT_EQ(c.nodes[2].w(), 7);
  EXPECT_FALSE(c.nodes[3].star);
  EXPECT_TRUE(c.ink.has_value());
  EXPECT_TRUE(layer.contours[1].nodes[2].cap());  // untouched contour keeps everything
}

}  // namespace
}  // namespace quillora
