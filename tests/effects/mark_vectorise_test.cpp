// Ink marks prepared, traced and vectorised into contours (the trace-back of
// the inflating effect).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/model/outline.h"
#include "core/scan/vectorise.h"

namespace quillora {
namespace {

// A mark from rows of text: '#' ink.
InkMark mark_of(const std::vector<std::string>& rows) {
  InkMark m;
  m.x1 = std::uint32_t(rows[0].size());
  m.y1 = std::uint32_t(rows.size());
  for (const std::string& r : rows)
    for (char c : r) {
      m.mask.push_back(c == '#');
      m.area += c == '#';
    }
  return m;
}

// Signed area on the page (y down): clockwise loops are positive.
double page_area(const TracedPolygon& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

std::size_t loops_of(const InkMark& m, const VecParams& v = {}) {
  return trace_outlines(prepare_mark_bitmap(m, v)).size();
}

TEST(MarkTrace, LoopsOfPixelsRingsAndCorners) {
  const auto one = trace_outlines(prepare_mark_bitmap(mark_of({"#"}), {}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (TracedPolygon{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));

  const auto ring = trace_outlines(prepare_mark_bitmap(mark_of({"####", "#..#", "####"}), {}));
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_GT(page_area(ring[0]), 0);  // outer: clockwise on the page
  EXPECT_LT(page_area(ring[1]), 0);  // hole: anticlockwise
  EXPECT_DOUBLE_EQ(page_area(ring[0]) + page_area(ring[1]), 10);

  EXPECT_EQ(loops_of(mark_of({"#.", ".#"})), 2u);  // touching at a corner only
}

TEST(MarkTrace, SpecksPinholesAndClosing) {
  // A mark 50 pixels high; speckle 0.1 gives an area limit of 25: a fleck of
  // 24 pixels goes, one of 25 stays, a pinhole of 24 is filled.
  std::vector<std::string> rows(50, std::string(40, '.'));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 12; ++x) rows[std::size_t(y)][std::size_t(x)] = '#';
  for (int y = 10; y < 16; ++y)
    for (int x = 2; x < 6; ++x) rows[std::size_t(y)][std::size_t(x)] = '.';  // pinhole 4 × 6
  for (int y = 5; y < 11; ++y)
    for (int x = 20; x < 24; ++x) rows[std::size_t(y)][std::size_t(x)] = '#';  // fleck 4 × 6
  for (int y = 30; y < 35; ++y)
    for (int x = 30; x < 35; ++x) rows[std::size_t(y)][std::size_t(x)] = '#';  // fleck 5 × 5
  VecParams v;
  v.speckle = 0.1;
  const PreparedMark p = prepare_mark_bitmap(mark_of(rows), v);
  EXPECT_EQ(p.ink_count, 50u * 12 + 25);
  EXPECT_EQ(trace_outlines(p).size(), 2u);

  // Two bars with a gap of three pixels join with close 2, not with close 1.
  std::vector<std::string> bars(10, "##...##");
  VecParams c;
  c.close = 1;
  EXPECT_EQ(loops_of(mark_of(bars), c), 2u);
  c.close = 2;
  EXPECT_EQ(loops_of(mark_of(bars), c), 1u);
  // Thinning by one pixel removes a hairline.
  VecParams thin;
  thin.ink = -1;
  EXPECT_EQ(prepare_mark_bitmap(mark_of({"#######"}), thin).ink_count, 0u);
}

TEST(MarkVectorise, BothEnginesGiveClosedContoursInFontUnits) {
  // A 20 × 20 pixel square with a 6 × 6 hole, at 2 units a pixel, y up.
  std::vector<std::string> rows(20, std::string(20, '#'));
  for (int y = 7; y < 13; ++y)
    for (int x = 7; x < 13; ++x) rows[std::size_t(y)][std::size_t(x)] = '.';
  const MarkPlacement place = [](Point p) { return Point{100 + 2 * p.x, 500 - 2 * p.y}; };
  for (VectorizeEngine engine : {VectorizeEngine::Precise, VectorizeEngine::Classic}) {
    SCOPED_TRACE(int(engine));
    VecParams v;
    v.engine = engine;
    v.smooth = 1.6;
    v.corner = 33;
    const std::vector<Contour> cs = vectorise_marks(mark_of(rows), v, place, 2.0);
    ASSERT_EQ(cs.size(), 2u);
    // The outer boundary comes out clockwise in font units, the hole anticlockwise.
    EXPECT_LT(contour_area(cs[0]), 0);
    EXPECT_GT(contour_area(cs[1]), 0);
    EXPECT_NEAR(-contour_area(cs[0]) - contour_area(cs[1]), 4 * (400 - 36), 60);
    for (const Contour& c : cs) EXPECT_TRUE(c.closed);
  }
}

Contour polygon(const std::vector<Point>& pts) {
  Contour c;
  c.closed = true;
  for (Point p : pts) c.nodes.push_back({p.x, p.y, NodeKind::Line});
  return c;
}

TEST(MarkVectorise, StraighteningAndDegenerateContours) {
  std::vector<Contour> cs = {polygon({{0, 10}, {100, 13}, {100, 80}})};
  straighten_lines(cs, 1);
  EXPECT_EQ(cs[0].nodes[0].y, 10);
  straighten_lines(cs, 3);
  EXPECT_EQ(cs[0].nodes[0].y, 12);  // round(11.5), half away from zero
  EXPECT_EQ(cs[0].nodes[1].y, 12);

  std::vector<Contour> small = {polygon({{0, 0}, {10, 0}}), polygon({{0, 0}, {1, 0}, {0, 1}}),
                                polygon({{0, 0}, {2, 0}, {0, 2}})};
  drop_degenerate_scan_contours(small);
  ASSERT_EQ(small.size(), 1u);
  EXPECT_DOUBLE_EQ(std::abs(contour_area(small[0])), 2);
}

}  // namespace
}  // namespace quillora
