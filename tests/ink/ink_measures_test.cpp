// Polylines, line crossings, cuts, thickness, corners, stroke ends and the
// shape comparison of filled outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/ink/compare.h"
#include "core/ink/measures.h"
#include "core/ink/polylines.h"
#include "ink_fixtures.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// Of the four subpaths only the last two hold three distinct points, the least that makes a ring,
// so two rings come out. Whether a subpath was closed makes no difference.
TEST(InkPolylines, SubpathsBecomeClosedRingsWithoutRepeatsOrDegenerates) {
  Path p;
  p.move_to({0, 0});  // a lone move
  p.move_to({0, 0});  // a two-point subpath is dropped
  p.line_to({10, 0});
  p.move_to({0, 0});  // a triangle ending on its start, with a repeated point
  p.line_to({10, 0});
  // This point lies 1e-7 from the one before and merges with it. The final (0, 0) goes too,
  // because a ring runs from its last point back to its first without repeating it.
  p.line_to({10, 0.0000001});
  p.line_to({10, 10});
  p.line_to({0, 0});
  p.close();
  p.move_to({20, 0});  // never closed: still a ring
  p.line_to({30, 0});
  p.line_to({30, 10});
  const auto lines = outline_polylines(p);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (InkPolyline{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(lines[1], (InkPolyline{{20, 0}, {30, 0}, {30, 10}}));
  EXPECT_TRUE(outline_polylines(Path{}).empty());
  EXPECT_TRUE(line_crossings({}, {0, 0}, {1, 0}).empty());
}

TEST(InkPolylines, CurvesAreFlattenedWithinATenthOfAUnit) {
  const auto lines = outline_polylines(path_of({circle(0, 0, 100)}));
  ASSERT_EQ(lines.size(), 1u);
  // The loop below looks at vertices only, and a square with its corners on the circle would pass
  // it. The count guards the chords: 40 even ones would bow 100 * (1 - cos 4.5°) = 0.31 from the
  // circle, above the tenth allowed.
  EXPECT_GT(lines[0].size(), 40u);
  for (Point q : lines[0]) EXPECT_NEAR(std::hypot(q.x, q.y), 100, 0.11);
}

// A side lying on the line counts when the ink is above it and not when the ink is below it. This
// half-open rule lets stacked shapes share an edge without counting it twice, which is why the
// bottom edge of the square gives 0 to 100 and the top edge nothing.
TEST(InkPolylines, LineCrossingsFollowTheNonZeroRule) {
  const auto square = outline_polylines(path_of({rect(0, 0, 100, 100)}));
  // Both rectangles run the same way, so the winding is 2 between x = 50 and 100; that is still
  // not zero, and the cut stays one interval. The clockwise hole in the next shape brings it to 1
  // - 1 = 0 and splits the cut.
  const auto merged = outline_polylines(path_of({rect(0, 0, 100, 100), rect(50, 20, 150, 80)}));
  const auto holed = outline_polylines(path_of({rect(0, 0, 100, 100), rect(30, 30, 70, 70, false)}));
  struct Case {
    const char* what;
    const std::vector<InkPolyline>* lines;
    // Intervals are measured from this point along dir and are not coordinates: from x = 30 the
    // sides at 0 and 100 read -30 and 70.
    Point origin;
    Point dir;
    std::vector<InkInterval> expected;
  } cases[] = {
      {"middle", &square, {0, 50}, {1, 0}, {{0, 100}}},
      {"along the bottom edge", &square, {0, 0}, {1, 0}, {{0, 100}}},
      {"along the top edge", &square, {0, 100}, {1, 0}, {}},
      {"vertical, parameters are y", &square, {40, 0}, {0, 1}, {{0, 100}}},
      {"origin inside", &square, {30, 50}, {1, 0}, {{-30, 70}}},
      {"miss", &square, {0, 150}, {1, 0}, {}},
      {"same-direction overlap merges", &merged, {0, 50}, {1, 0}, {{0, 150}}},
      {"counter-directed hole cuts", &holed, {0, 50}, {1, 0}, {{0, 30}, {70, 100}}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_crossings(*c.lines, c.origin, c.dir), c.expected) << c.what;
}

TEST(InkMeasures, CutsAndThicknessOfBarsAndStems) {
  const Path n = path_of(n_shape());
  // The flag picks the direction of the cut: false is horizontal at the given y, true is vertical
  // at the given x. At x = 90 the left stem (0 to 500) and the arch bar (420 to 500) overlap and
  // merge into one interval.
  EXPECT_EQ(ink_intervals_along_line(n, false, 200), (std::vector<InkInterval>{{50, 130}, {350, 430}}));
  EXPECT_TRUE(ink_intervals_along_line(n, false, 900).empty());
  EXPECT_EQ(ink_intervals_along_line(n, true, 90), (std::vector<InkInterval>{{0, 500}}));

  const auto vertical = measure_ink_thickness(path_of({rect(0, 0, 80, 600)}), 40, 300);
  ASSERT_TRUE(vertical);
  EXPECT_NEAR(vertical->value, 80, 1e-9);
  // The angle is that of the shortest cut through the point, not of the stem: 0 for the horizontal
  // cut across an upright stem, 90 for the vertical cut across a bar.
  EXPECT_EQ(vertical->angle, 0);
  EXPECT_NEAR(vertical->a.x, 0, 1e-9);
  EXPECT_NEAR(vertical->b.x, 80, 1e-9);
  const auto horizontal = measure_ink_thickness(path_of({rect(0, 0, 600, 80)}), 300, 40);
  ASSERT_TRUE(horizontal);
  EXPECT_NEAR(horizontal->value, 80, 1e-9);
  EXPECT_NEAR(horizontal->angle, 90, 1e-9);
  EXPECT_FALSE(measure_ink_thickness(path_of({rect(0, 0, 80, 600)}), 200, 300));
  EXPECT_TRUE(measure_ink_thickness(path_of({rect(0, 0, 80, 600)}), 0, 300)) << "on the outline";
}

TEST(InkMeasures, RingsAreResampledEveryThreeUnits) {
  EXPECT_EQ(resample_ring({{0, 0}, {10, 0}, {10, 5}, {0, 5}}).size(), 10u);  // perimeter 30
  EXPECT_EQ(resample_ring({{0, 0}, {12, 0}, {12, 6}, {0, 6}}).size(), 12u);  // perimeter 36
  const auto ring = resample_ring({{0, 0}, {12, 0}, {12, 6}, {0, 6}});
  // Samples go by distance along the ring: number 4 is 12 units on, exactly at the corner, and
  // number 5 has turned it and gone 3 up the right side.
  EXPECT_EQ(ring[1], (Point{3, 0}));
  EXPECT_EQ(ring[4], (Point{12, 0}));
  EXPECT_EQ(ring[5], (Point{12, 3}));
  // A damaged coordinate gives no ring rather than millions of samples.
  EXPECT_TRUE(resample_ring({{0, 0}, {1e12, 0}, {1e12, 10}}).empty());
  EXPECT_TRUE(find_ink_corners(path_of({rect(0, 0, 1e12, 100)}), 32).empty());
}

TEST(InkMeasures, CornersOfSquaresAndNoneOnCircles) {
  // Sides of 300 are multiples of the 3-unit step, so the corners fall on samples and can be
  // compared exactly. They come in ring order from the first node, with along at 0, 300, 600 and
  // 900 of a perimeter of 1200.
  const auto corners = find_ink_corners(path_of({rect(0, 0, 300, 300)}), 32);
  ASSERT_EQ(corners.size(), 4u);
  const Point expected[] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((Point{corners[i].x, corners[i].y}), expected[i]) << i;
    EXPECT_NEAR(corners[i].angle, 90, 1e-6);
    EXPECT_EQ(corners[i].along, 300.0 * static_cast<double>(i));
    EXPECT_EQ(corners[i].ring_length, 1200);
  }
  // Both directions point the way the ring travels: it reaches (300, 0) going right and leaves it
  // going up.
  EXPECT_NEAR(corners[1].dir_in.x, 1, 1e-9);
  EXPECT_NEAR(corners[1].dir_out.y, 1, 1e-9);
  EXPECT_TRUE(find_ink_corners(path_of({circle(0, 0, 300)}), 32).empty());
}

TEST(InkMeasures, CornerSuppressionKeepsTheSharperOfCloseCandidates) {
  // A straight smoothed ring with two small kinks (53 and 37 degrees): 5
  // samples apart only the sharper survives, 6 apart both do.
  for (std::size_t gap : {5u, 6u}) {
    std::vector<Point> ring(60);
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = {3.0 * double(i), 0};
    // The turn is taken over two samples, or 6 units, on each side: a height of 3 gives 2 *
    // atan(3/6) = 53 degrees and a height of 2 gives 2 * atan(2/6) = 37. A gap of 5 keeps each
    // kink outside the other's reach, so only the suppression can remove one.
    ring[20].y = 3;
    ring[20 + gap].y = 2;
    std::vector<std::size_t> kept;  // the ends of the straight run wrap into corners of their own
    for (std::size_t i : select_corners(ring, 32))
      if (i > 10 && i < 50) kept.push_back(i);
    const std::vector<std::size_t> expected = gap == 5 ? std::vector<std::size_t>{20} : std::vector<std::size_t>{20, 26};
    EXPECT_EQ(kept, expected) << gap;
  }
}

TEST(InkMeasures, StrokeEndsSquareAndSkewed) {
  // The point asked about lies 20 units to the right of the bar, so it need not be on the ink. The
  // two ends come back in contour order, lower corner first.
  const auto square_end = measure_stroke_end(path_of({rect(0, 0, 500, 80)}), 520, 40);
  ASSERT_TRUE(square_end);
  EXPECT_EQ(square_end->a, (Point{500, 0}));
  EXPECT_EQ(square_end->b, (Point{500, 80}));
  EXPECT_NEAR(square_end->width, 80, 1e-9);
  EXPECT_NEAR(square_end->angle, 90, 1e-9);
  EXPECT_NEAR(square_end->skew, 0, 1e-6);
  // The right end cut 30 degrees off square. (A 45-degree cut has a corner
  // that turns by 45 degrees, which the smoothed ±2-sample test sees as at
  // most 31: no corner, so no stroke end.)
  const double run = 80 * std::tan(30 * std::numbers::pi / 180);
  Contour cut;
  cut.closed = true;
  for (Point p : {Point{0, 0}, Point{501, 0}, Point{501 + run, 80}, Point{0, 80}})
    cut.nodes.push_back({p.x, p.y, NodeKind::Line});
  // The slanted side rises 80 over a run of 46.19, which is 60 degrees from the horizontal and so
  // 30 off square. The outline turns by 60 degrees at its lower corner and by 120 at its upper
  // one, enough for both to be found.
  const auto skewed = measure_stroke_end(path_of({cut}), 530, 40);
  ASSERT_TRUE(skewed);
  EXPECT_EQ(skewed->a, (Point{501, 0}));
  EXPECT_NEAR(skewed->angle, 60, 1e-6);
  EXPECT_NEAR(skewed->skew, 30, 3);
  // Two corners only (a lens) never make a stroke end; no corner, no end.
  Contour lens;
  lens.closed = true;
  lens.nodes = {{0, 0, NodeKind::Curve}, {100, 100, NodeKind::Off}, {300, 100, NodeKind::Off}, {400, 0, NodeKind::Curve},
                {300, -100, NodeKind::Off}, {100, -100, NodeKind::Off}};
  EXPECT_EQ(find_ink_corners(path_of({lens}), 32).size(), 2u);
  EXPECT_FALSE(measure_stroke_end(path_of({lens}), 0, 0));
  EXPECT_FALSE(measure_stroke_end(path_of({circle(0, 0, 200)}), 0, 0));
}

TEST(InkCompare, ItselfAndAMovedCopyAgreeFully) {
  const std::vector<Contour> b = b_shape();
  const Path shape = path_of(b);
  const auto self = compare_ink(shape, shape);
  ASSERT_TRUE(self);
  EXPECT_EQ(self->agreement, 1);
  EXPECT_EQ(self->dx, 0);
  EXPECT_EQ(self->dy, 0);
  EXPECT_EQ(self->uncovered_first, 0);
  EXPECT_EQ(self->uncovered_second, 0);
  // The search reaches 300 units sideways but is short vertically: shifts of 48 and -50 are found,
  // 60 and -58 are not. Each dy is even because rows lie two units apart; an odd shift would
  // sample the copy at other heights of the shape.
  struct Case {
    double dx, dy;
    bool found;
  } cases[] = {{40, 10, true}, {-300, -50, true}, {125, 48, true}, {0, 60, false}, {40, -58, false}};
  for (const Case& c : cases) {
    const auto m = compare_ink(shape, path_of(mapped(b, translation(c.dx, c.dy))));
    ASSERT_TRUE(m);
    if (c.found) {
      EXPECT_NEAR(m->agreement, 1, 1e-9) << c.dx << " " << c.dy;
      EXPECT_EQ(m->dx, c.dx);
      EXPECT_EQ(m->dy, c.dy);
    } else {
      // Beyond the search range there is still a result, only with a lower agreement, so callers
      // must look at the agreement and not just at whether a value came back.
      EXPECT_LT(m->agreement, 0.99) << c.dx << " " << c.dy;
    }
  }
}

TEST(InkCompare, RowsFoundInOnePassEqualTheLineCrossingsOfEachRow) {
  std::vector<Contour> shapes = b_shape();
  // Row k lies at y = 2k + 1, so this bar starts on row 50 and ends on row 51. By the half-open
  // rule only row 50 may hold it.
  shapes.push_back(rect(0, 101, 700, 103));  // edges ending on rows
  const auto lines = outline_polylines(path_of(shapes));
  // The end row is excluded, giving 380 + 3 = 383 rows from y = -5 to 759. That passes the letter
  // at both ends, so empty rows are compared too.
  const auto rows = ink_rows_along_horizontals(lines, -3, 380);
  ASSERT_EQ(rows.size(), 383u);
  for (std::int64_t k = -3; k < 380; ++k)
    EXPECT_EQ(rows[std::size_t(k + 3)], line_crossings(lines, {0, 2.0 * double(k) + 1}, {1, 0})) << k;
}

TEST(InkCompare, EmptyFlatAndClippedAwayShapesGiveNoPicture) {
  EXPECT_FALSE(scan_ink_rows(Path{}));
  EXPECT_FALSE(scan_ink_rows(path_of({rect(0, 2.2, 100, 2.8)}))) << "between the rows";
  EXPECT_FALSE(scan_ink_rows(path_of({rect(0, 0, 100, 2e6)}))) << "taller than any glyph";
  const auto rows = scan_ink_rows(path_of({rect(0, 0, 100, 100)}));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->first_row, 0);
  // Rows at y = 1, 3, ... 99 make 50, and each stands for a strip two units high: 50 * 100 * 2 =
  // 10000.
  EXPECT_EQ(rows->rows.size(), 50u);
  EXPECT_EQ(rows->area, 10000);
  EXPECT_EQ(rows->left, 0);
  EXPECT_FALSE(clip_ink_rows(*rows, {0, 200, 100, 300}));
  const auto half = clip_ink_rows(*rows, {50, 0, 1000, 49});
  ASSERT_TRUE(half);
  // Clipping leaves rows 50 units wide, each worth 100, so 2500 means 25 rows. The last is at y =
  // 49, which shows that a row on the window's top edge is kept.
  EXPECT_EQ(half->area, 50 * 50);
  EXPECT_EQ(half->left, 50);
  // The second window lies above its shape; one empty side is enough to leave nothing to compare.
  EXPECT_FALSE(compare_ink_in_windows(path_of({rect(0, 0, 100, 100)}), path_of({rect(0, 0, 100, 100)}),
                                      {0, 0, 100, 100}, {0, 500, 100, 600}));
}

}  // namespace
}  // namespace quillora
