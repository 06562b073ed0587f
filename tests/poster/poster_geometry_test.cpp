// Poster pages: defaults from an empty record, grid geometry, baselines by
// repeated addition, snapping order, dragged rectangles and item labels.
#include "core/poster/poster_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/mapping.h"
#include "core/json/records/poster_json.h"

namespace quillora {
namespace {

// A record without keys is accepted, and each field keeps its initial value. The ASSERT comes
// first because the lines below dereference the result. Numbers are compared exactly, since a
// default is stored as written and never computed.
TEST(PosterDocument, EmptyRecordGivesEveryDefault) {
  auto poster = read_json_text<Poster>("{}");
  ASSERT_TRUE(poster.ok()) << poster.error();
  EXPECT_EQ(poster->name, "Affiche");
  EXPECT_EQ(poster->width, 210);
  EXPECT_EQ(poster->height, 297);
  EXPECT_EQ(poster->margins, (std::array<double, 4>{15, 15, 15, 15}));
  EXPECT_EQ(poster->grid, PageGrid{});
  EXPECT_EQ(poster->grid.columns, 6u);
  EXPECT_EQ(poster->grid.gutter, 5);
  EXPECT_EQ(poster->grid.rows, 0u);
  EXPECT_EQ(poster->grid.baseline, 14);
  EXPECT_EQ(poster->background, (Rgb{255, 255, 255}));
  EXPECT_TRUE(poster->items.empty());
  EXPECT_TRUE(poster->images.empty());
}

TEST(PosterGrid, ColumnsRowsAndSnapping) {
  const Poster poster;
  const std::vector<Rect> columns = grid_column_rects(poster);
  ASSERT_EQ(columns.size(), 6u);
  // Margins of 15 leave 180 of the 210 mm, five gutters take 25, and the remaining 155 is shared
  // by six columns. The third column therefore ends at 15 + 3 × 25.833 + 2 × 5 = 102.5.
  EXPECT_DOUBLE_EQ(columns[0].x_max - columns[0].x_min, 155.0 / 6);
  EXPECT_DOUBLE_EQ(columns[2].x_max, 102.5);
  EXPECT_DOUBLE_EQ(columns[5].x_max, 195);
  EXPECT_EQ(columns[0].y_min, 15);
  EXPECT_EQ(columns[0].y_max, 282);
  EXPECT_TRUE(grid_row_rects(poster).empty());

  struct Case {
    double value, tolerance;
    std::optional<double> snapped;
  };
  const Case cases[] = {
      {104, 2, 102.5},  // the nearest column edge
      {105, 2.5, 102.5},  // 102.5 and 107.5 equally near: the earlier wins
      {1, 0.5, std::nullopt},
      {209, 1, 210},
  };
  // At 104 the edge 102.5 is 1.5 away and 107.5 is 3.5 away, so only the first is within 2.
  // Nothing lies within 0.5 of 1, and 209 reaches the page's own edge at 210.
  for (const Case& c : cases) EXPECT_EQ(vertical_snap_lines(poster, c.value, c.tolerance), c.snapped) << c.value;

  Poster one = poster;
  one.grid.columns = 0;  // counted as one column over the content box
  ASSERT_EQ(grid_column_rects(one).size(), 1u);
  EXPECT_EQ(grid_column_rects(one)[0], (Rect{15, 15, 195, 282}));

  Poster rows = poster;
  rows.grid.rows = 2;
  rows.grid.baseline = 0;
  const std::vector<Rect> r = grid_row_rects(rows);
  ASSERT_EQ(r.size(), 2u);
  // The content box is 267 high; less one gutter of 5 that leaves 131 a row. The first row ends at
  // 146 and the second starts at 151, so 151.4 snaps back to 151 below, and 296.8 to the page's
  // bottom edge.
  EXPECT_DOUBLE_EQ(r[0].y_max, 15 + (267.0 - 5) / 2);
  EXPECT_EQ(horizontal_snap_lines(rows, r[1].y_min + 0.4, 0.5), r[1].y_min);
  EXPECT_EQ(horizontal_snap_lines(rows, 296.8, 0.5), 297);
}

TEST(PosterGrid, BaselinesByRepeatedAddition) {
  Poster poster;
  const std::vector<double> lines = grid_baselines(poster);
  // 14 points are 4.9389 mm, which fits 54 times into the content height of 267. The last line
  // lies at 15 + 54 × 4.9389 = 281.7, just above the bottom margin at 282.
  ASSERT_EQ(lines.size(), 54u);
  const double step = 14 * kMmPerPoint;
  double y = 15 + step;
  EXPECT_NEAR(lines.front(), 19.9388, 1e-4);
  for (double line : lines) {
    EXPECT_EQ(line, y);  // bit for bit: each line is the previous plus the step
    y += step;
  }
  EXPECT_NEAR(lines.back(), 281.7, 1e-9);
  // 19.9388 is slightly above the line's lower neighbour but below 19.93888…, so the first line is
  // still ahead. In the next check the value has passed its line by 0.0000005 and still gets that
  // line, so a tiny overshoot must not skip a whole step. Past the last line there is no answer.
  EXPECT_EQ(next_grid_baseline(poster, 19.9388), lines[0]);
  EXPECT_EQ(next_grid_baseline(poster, lines[3] + 0.0000005), lines[3]);
  EXPECT_EQ(next_grid_baseline(poster, 290), std::nullopt);
  poster.grid.baseline = 0;
  EXPECT_TRUE(grid_baselines(poster).empty());
  EXPECT_EQ(next_grid_baseline(poster, 20), std::nullopt);
  // A step from a file too small for the page stays bounded.
  poster.grid.baseline = 1e-300;
  // Adding 1e-300 to 15 gives 15 again, so a loop that waits for y to reach the bottom would never
  // end; the cap on the number of lines stops it.
  poster.height = 1e300;
  EXPECT_LE(grid_baselines(poster).size(), kMaxGridBaselines);
}

TEST(PosterItems, SetItemRect) {
  PosterItem frame = TextFrame{};
  // Two equal corners make an empty rectangle. A text frame is then widened to 1 × 1, whereas a
  // shape, further down, may keep a size of 0.
  set_item_rect(frame, {5, 7}, {5, 7});
  EXPECT_EQ(std::get<TextFrame>(frame).w, 1);
  EXPECT_EQ(std::get<TextFrame>(frame).h, 1);
  // The corners come in either order: x is the smaller of 30 and 10, w their distance. A NaN
  // coordinate gives way to the other corner's, so y is 20.
  set_item_rect(frame, {30, std::numeric_limits<double>::quiet_NaN()}, {10, 20});
  EXPECT_EQ(std::get<TextFrame>(frame).x, 10);
  EXPECT_EQ(std::get<TextFrame>(frame).y, 20);
  EXPECT_EQ(std::get<TextFrame>(frame).w, 20);

  PosterItem rect = ShapeItem{};
  set_item_rect(rect, {3, 4}, {3, 4});
  EXPECT_EQ(std::get<ShapeItem>(rect).w, 0);
  EXPECT_EQ(std::get<ShapeItem>(rect).h, 0);

  ShapeItem path;
  path.kind = ShapeKind::Path;
  path.x = 10, path.y = 10, path.w = 10, path.h = 20;
  Contour contour;
  contour.nodes = {Node{10, 10}, Node{20, 30}, Node{15, 20, NodeKind::Off}};
  path.path = {contour};
  PosterItem moved = path;
  set_item_rect(moved, {40, 0}, {20, 10});  // twice as wide, half as high
  // The box 10…20 × 10…30 becomes 20…40 × 0…10, so x maps to 20 + (x − 10) × 2 and y to (y − 10) /
  // 2. The node at 15, 20 lands on 30, 5.
  const auto& nodes = std::get<ShapeItem>(moved).path[0].nodes;
  EXPECT_EQ(nodes[0].x, 20);
  EXPECT_EQ(nodes[0].y, 0);
  EXPECT_EQ(nodes[1].x, 40);
  EXPECT_EQ(nodes[1].y, 10);
  EXPECT_EQ(nodes[2].x, 30);  // off-curve nodes move too
  EXPECT_EQ(nodes[2].y, 5);

  path.w = 0;  // a zero-width path keeps its nodes
  PosterItem flat = path;
  set_item_rect(flat, {40, 0}, {20, 10});
  // Scaling from width 0 to 20 would divide by zero, so the nodes stay put while the item's own
  // box still takes the new place and size.
  EXPECT_EQ(std::get<ShapeItem>(flat).path[0].nodes, contour.nodes);
  EXPECT_EQ(std::get<ShapeItem>(flat).x, 20);
  EXPECT_EQ(std::get<ShapeItem>(flat).w, 20);
}

TEST(PosterItems, Labels) {
  const auto frame = [](std::string text) {
    TextFrame f;
    f.text = std::move(text);
    return PosterItem(f);
  };
  const auto shape = [](ShapeKind kind) {
    ShapeItem s;
    s.kind = kind;
    return PosterItem(s);
  };
  EXPECT_EQ(poster_item_label(shape(ShapeKind::Rect)), "Rectangle");
  EXPECT_EQ(poster_item_label(shape(ShapeKind::Ellipse)), "Ellipse");
  EXPECT_EQ(poster_item_label(shape(ShapeKind::Line)), "Filet");
  EXPECT_EQ(poster_item_label(shape(ShapeKind::Path)), "Tracé");
  // The label comes from the first line alone. That line is empty here, so the general name is
  // used even though a later line has text.
  EXPECT_EQ(poster_item_label(frame("\nTitre")), "Texte");
  EXPECT_EQ(poster_item_label(frame("  Titre \r\nsuite")), "Titre");
  // 24 characters, not bytes, and the cut text is not trimmed again.
  EXPECT_EQ(poster_item_label(frame("ééééééééééé éééééééééééééééé")), "ééééééééééé éééééééééééé");
  // The 23 letters a to w and the space make 24 characters, so the cut falls right after the space
  // and leaves it at the end.
  EXPECT_EQ(poster_item_label(frame("abcdefghijklmnopqrstuvw xyz")), "abcdefghijklmnopqrstuvw ");
}

}  // namespace
}  // namespace quillora
