#include "core/outline/node_align.h"

#include <gtest/gtest.h>

#include "node_text.h"

namespace quillora {
namespace {

using testing::contour_of;
using testing::text_of;

Layer layer_of(std::vector<std::string> open_contours) {
  Layer l;
  for (const std::string& t : open_contours) l.contours.push_back(contour_of(t, false));
  return l;
}

TEST(AlignNodes, EdgesAndRoundedCentres) {
  Layer one = layer_of({"m0,0 l10,5"});
  EXPECT_EQ(align_selected_nodes(one, {{0, 0}}, AlignMode::Left), 0u);
  // Two nodes already on one vertical line.
  Layer lined = layer_of({"m0,0 l0,5"});
  EXPECT_EQ(align_selected_nodes(lined, {{0, 0}, {0, 1}}, AlignMode::Left), 0u);
  // x = 0 and 5: the centre 2.5 rounds away from zero.
  Layer centre = layer_of({"m0,0 l5,7"});
  EXPECT_EQ(align_selected_nodes(centre, {{0, 0}, {0, 1}}, AlignMode::CenterX), 2u);
  EXPECT_EQ(text_of(centre.contours[0]), "m3,0 l3,7");
  // Handles follow their node; selected handles take no part.
  Layer curve = layer_of({"m0,0 o0,10 o20,20 c30,20 l40,50"});
  EXPECT_EQ(align_selected_nodes(curve, {{0, 0}, {0, 2}, {0, 3}, {0, 4}}, AlignMode::Top), 2u);
  EXPECT_EQ(text_of(curve.contours[0]), "m0,50 o0,60 o20,50 c30,50 l40,50");
}

TEST(DistributeNodes, EvenSpacingBetweenTheEnds) {
  Layer l = layer_of({"m0,0 l2,1 l10,2"});
  EXPECT_EQ(distribute_selected_nodes(l, {{0, 0}, {0, 1}, {0, 2}}, true), 1u);
  EXPECT_EQ(text_of(l.contours[0]), "m0,0 l5,1 l10,2");
  Layer same = layer_of({"m0,0 l0,1 l10,2"});
  EXPECT_EQ(distribute_selected_nodes(same, {{0, 0}, {0, 1}, {0, 2}}, true), 1u);
  EXPECT_EQ(text_of(same.contours[0]), "m0,0 l5,1 l10,2");
  Layer two = layer_of({"m0,0 l7,1"});
  EXPECT_EQ(distribute_selected_nodes(two, {{0, 0}, {0, 1}}, false), 0u);
}

Contour square(double x0, double y0, double size) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "l%g,%g l%g,%g l%g,%g l%g,%g", x0, y0, x0 + size, y0, x0 + size,
                y0 + size, x0, y0 + size);
  return contour_of(buf, true);
}

TEST(AlignContours, BoxesAndReference) {
  Layer l;
  l.contours = {square(0, 0, 10), Contour{}, square(20, 5, 30)};
  // One box without a reference: nothing to align with. Empty contours and
  // unknown indices take no part.
  EXPECT_EQ(align_contours(l, {0, 1, 9}, AlignMode::Left, std::nullopt), 0u);
  EXPECT_EQ(align_contours(l, {0, 1, 2}, AlignMode::Bottom, std::nullopt), 1u);
  EXPECT_EQ(l.contours[2].nodes[0].y, 0);
  EXPECT_EQ(align_contours(l, {0, 2}, AlignMode::CenterX, std::nullopt), 2u);
  EXPECT_EQ(l.contours[0].nodes[0].x, 20);  // centre 25 of the union, box centre 5: +20
  EXPECT_EQ(l.contours[2].nodes[0].x, 10);  // box centre 35: −10
  // The glyph frame as reference: the right extreme of a curve lands on the width.
  Layer arc;
  arc.contours = {contour_of("m0,0 o100,0 o100,100 c0,100", false)};
  EXPECT_EQ(align_contours(arc, {0}, AlignMode::Right, Rect{0, 0, 500, 700}), 1u);
  // The curve reaches x = 75 between its nodes: everything moves by 425.
  EXPECT_DOUBLE_EQ(arc.contours[0].nodes[0].x, 425);
  EXPECT_DOUBLE_EQ(arc.contours[0].nodes[1].x, 525);
}

TEST(DistributeContours, EqualGapsFirstStays) {
  Layer l;
  l.contours = {square(0, 0, 10), square(12, 0, 10), square(90, 0, 10)};
  EXPECT_EQ(distribute_contours(l, {0, 1, 2}, true), 1u);
  EXPECT_EQ(l.contours[1].nodes[0].x, 45);  // gaps (100 − 30) / 2 = 35
  // Overlapping boxes: a negative gap, spread evenly all the same.
  Layer tight;
  tight.contours = {square(0, 0, 10), square(2, 0, 10), square(10, 0, 10)};
  EXPECT_EQ(distribute_contours(tight, {0, 1, 2}, true), 1u);
  EXPECT_EQ(tight.contours[1].nodes[0].x, 5);
  EXPECT_EQ(distribute_contours(tight, {0, 1}, true), 0u);
}

TEST(DuplicateContours, AppendsMovedCopies) {
  Layer l;
  l.contours = {square(0, 0, 10), square(20, 0, 10), square(40, 0, 10)};
  l.contours[2].ink = Brush{};
  EXPECT_EQ(duplicate_contours_core(l, {0, 2, 7}, 20, 20), (std::vector<std::size_t>{3, 4}));
  ASSERT_EQ(l.contours.size(), 5u);
  EXPECT_EQ(text_of(l.contours[3]), "l20,20 l30,20 l30,30 l20,30");
  EXPECT_TRUE(l.contours[4].ink.has_value());
  EXPECT_EQ(text_of(l.contours[0]), "l0,0 l10,0 l10,10 l0,10");
}

}  // namespace
}  // namespace quillora
