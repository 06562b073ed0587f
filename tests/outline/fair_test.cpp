/*
 * Checks curve fairing on small contours and the distance measure between two paths.
 * fair_contour_run refits a run of a contour's points, and its result is compared as points, as
 * text or by deviation. That result holds the whole contour, also the nodes outside the run, and
 * is empty for an invalid run, so it is asserted before being dereferenced.
 */
#include "core/outline/fair.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/outline.h"
#include "node_text.h"
#include "outline_fixtures.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::polygon_circle;
using testing::text_of;

TEST(Fairing, CollinearNodesBecomeOneLine) {
  const Contour c = contour_of("m0,0 l30,0.2 l60,-0.2 l100,0", false);
  const auto out = fair_contour_run(contour_points(c), false, 0, 3, 0, 1, 40);
  ASSERT_TRUE(out);
  // Nodes 1 and 2 lie 0.2 off the straight line between the ends, so both go and the ends stay.
  EXPECT_EQ(text_of(contour_from_points(*out, false)), "m0,0 l100,0");
}

TEST(Fairing, WholeContourWithoutCornersBecomesSmoothCubics) {
  const Contour c = polygon_circle(48, true);
  const auto out = fair_contour_run(contour_points(c), true, 0, 48, 0, 1, 40);
  ASSERT_TRUE(out);
  EXPECT_LT(out->size(), 20u);
  EXPECT_EQ((*out)[0].node.x, 200);  // starts at node 0, rounded
  for (const EditPoint& p : *out) {
    EXPECT_TRUE(p.node.smooth);
    EXPECT_EQ(p.node.x, std::round(p.node.x));
  }
  const Contour fitted = contour_from_points(*out, true);
  EXPECT_LT(path_deviation(contour_path(c), contour_path(fitted)), 3.0);
}

TEST(Fairing, SquareCornersStayAndKinksGo) {
  // A square with a small kink on its bottom side.
  const Contour c = contour_of("l0,0 l50,0 l51,0.8 l52,0 l100,0 l100,100 l0,100", true);
  const auto out = fair_contour_run(contour_points(c), true, 0, 7, 0, 2, 40);
  ASSERT_TRUE(out);
  const Contour fitted = contour_from_points(*out, true);
  EXPECT_EQ(text_of(fitted), "l0,0 l100,0 l100,100 l0,100");
}

TEST(Fairing, MiddleRunOfAnOpenContour) {
  const Contour c = contour_of("m0,0 l10,50 l20,60 l30,62 l40,60 l50,50 l60,0", false);
  const auto out = fair_contour_run(contour_points(c), false, 1, 4, 0, 1, 40);
  ASSERT_TRUE(out);
  EXPECT_EQ((*out).front().node, contour_points(c).front().node);
  EXPECT_EQ((*out).back().node, contour_points(c).back().node);
  EXPECT_EQ((*out)[1].node.x, 10);
  // Invalid runs give nothing.
  EXPECT_FALSE(fair_contour_run(contour_points(c), false, 0, 0, 0, 1, 40));
  // Seven open nodes make six segments, so 7 runs past the end; a closed contour of seven nodes
  // accepts it, as in the square test.
  EXPECT_FALSE(fair_contour_run(contour_points(c), false, 0, 7, 0, 1, 40));
}

TEST(Fairing, PathDeviation) {
  const Path a = contour_path(contour_of("m0,0 l100,0 l100,100", false));
  EXPECT_EQ(path_deviation(a, a), 0);
  const Path b = contour_path(contour_of("m0,3 l100,3 l100,100", false));
  EXPECT_NEAR(path_deviation(a, b), 3, 1e-9);
  Path dot;
  dot.move_to({0, 0});
  // A lone move has no segment to measure to; the largest double keeps it from passing as a close
  // match.
  EXPECT_EQ(path_deviation(a, dot), std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace quillora
