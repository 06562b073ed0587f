// Grey scans cut into ink marks and lines, and a glyph's background picture
// vectorised through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/model/outline.h"
#include "core/scan/ink_segment.h"
#include "core/scan/mark_lines.h"
#include "core/scan/vectorise.h"

namespace quillora {
namespace {

// A white page of w × h with ink rectangles (x0, y0, x1, y1) in black.
struct Box {
  std::uint32_t x0, y0, x1, y1;
};
GreyScan page(std::uint32_t w, std::uint32_t h, const std::vector<Box>& ink, std::uint8_t paper = 255,
              std::uint8_t value = 0) {
  GreyScan s{std::vector<std::uint8_t>(std::size_t(w) * h, paper), w, h, false};
  for (const Box& b : ink)
    for (std::uint32_t y = b.y0; y < b.y1; ++y)
      for (std::uint32_t x = b.x0; x < b.x1; ++x) s.pixels[std::size_t(y) * w + x] = value;
  return s;
}

std::vector<Box> boxes_of(const std::vector<InkMark>& marks) {
  std::vector<Box> out;
  for (const InkMark& m : marks) out.push_back({m.x0, m.y0, m.x1, m.y1});
  return out;
}
bool operator==(const Box& a, const Box& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(OtsuThreshold, Cases) {
  struct Case {
    std::vector<std::uint8_t> pixels;
    int threshold;
  };
  const std::vector<Case> cases = {
      {{77, 77, 77, 77}, 128},        // one grey level
      {{10, 10, 200, 200}, 10},       // later equal scores do not move it
      {{0, 0, 0, 255}, 0},            //
      {{20, 30, 40, 220, 230, 240}, 40},
      {{}, 128},
  };
  for (const Case& c : cases) {
    GreyScan s{c.pixels, std::uint32_t(c.pixels.size()), 1, false};
    EXPECT_EQ(otsu_threshold(s), c.threshold) << c.pixels.size();
  }
}

TEST(SegmentMarks, ConnectivityThresholdAndInkSide) {
  EXPECT_TRUE(segment_marks(page(20, 20, {}), 128).empty());
  // Touching at a corner: one mark; one column apart: two.
  auto diagonal = segment_marks(page(20, 20, {{5, 5, 6, 6}, {6, 6, 7, 7}}), 128);
  ASSERT_EQ(diagonal.size(), 1u);
  EXPECT_EQ(diagonal[0].area, 2u);
  EXPECT_EQ(diagonal[0].mask, (std::vector<std::uint8_t>{1, 0, 0, 1}));
  EXPECT_EQ(segment_marks(page(20, 20, {{5, 5, 6, 6}, {7, 5, 8, 6}}), 128).size(), 2u);
  // The threshold belongs to the ink; on a dark page the ink is above it.
  EXPECT_EQ(segment_marks(page(20, 20, {{5, 5, 9, 9}}, 255, 128), 128).size(), 1u);
  EXPECT_TRUE(segment_marks(page(20, 20, {{5, 5, 9, 9}}, 255, 129), 128).empty());
  GreyScan dark = page(20, 20, {{5, 5, 9, 9}}, 100, 200);
  dark.light_ink = true;
  const auto light = segment_marks(dark, 128);
  ASSERT_EQ(light.size(), 1u);
  EXPECT_EQ(light[0].area, 16u);
  dark.light_ink = false;  // now the page is the ink
  ASSERT_EQ(segment_marks(dark, 128).size(), 1u);
  EXPECT_EQ(segment_marks(dark, 128)[0].area, 400u - 16);
}

TEST(SegmentMarks, SpecksAreDroppedAgainstTheMedianHeight) {
  // Three bars 40 high: a 4 × 4 speck goes, a 5 × 2 dash stays (5 × 8 is not below 40).
  const auto marks = segment_marks(
      page(300, 60, {{10, 10, 20, 50}, {30, 10, 40, 50}, {50, 10, 60, 50}, {200, 20, 204, 24}, {250, 30, 255, 32}}),
      128);
  EXPECT_EQ(boxes_of(marks),
            (std::vector<Box>{{10, 10, 20, 50}, {30, 10, 40, 50}, {50, 10, 60, 50}, {250, 30, 255, 32}}));
}

TEST(SegmentMarks, DotsJoinTheirLettersAndSmallPiecesTheirNeighbours) {
  // An i (stem 6 × 30, dot 6 × 6 four pixels above) among 30-high letters.
  const std::vector<Box> letters = {{10, 20, 26, 50}, {30, 20, 46, 50}, {70, 20, 86, 50}};
  std::vector<Box> ink = letters;
  ink.push_back({55, 20, 61, 50});
  ink.push_back({55, 10, 61, 16});
  auto marks = segment_marks(page(120, 60, ink), 128);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(boxes_of(marks)[2], (Box{55, 10, 61, 50}));
  EXPECT_EQ(marks[2].area, 6u * 30 + 36);

  // A fleck as far from the letter above as from the larger one below joins
  // the one that was kept first: the larger.
  EXPECT_EQ(boxes_of(segment_marks(page(40, 90, {{10, 0, 26, 30}, {10, 46, 26, 80}, {14, 36, 20, 40}}), 128)),
            (std::vector<Box>{{10, 0, 26, 30}, {10, 36, 26, 80}}));

  // Two slender pieces 4 × 10 side by side in a line 30 high: joined with a
  // gap of 2 (at most 0.6 of their width), apart with a gap of 3.
  for (std::uint32_t gap : {2u, 3u}) {
    std::vector<Box> pieces = letters;
    pieces.push_back({50, 40, 54, 50});
    pieces.push_back({54 + gap, 40, 58 + gap, 50});
    const auto found = segment_marks(page(120, 60, pieces), 128);
    EXPECT_EQ(found.size(), gap == 2 ? 4u : 5u) << gap;
  }
  // A piece of at least 0.6 of the line's height is never joined that way.
  std::vector<Box> tall = letters;
  tall.push_back({50, 32, 54, 50});
  tall.push_back({56, 32, 60, 50});
  EXPECT_EQ(segment_marks(page(120, 60, tall), 128).size(), 5u);
}

TEST(SegmentMarks, OrderedByLineThenLeftEdge) {
  // Two lines separated by blank rows, each drawn right to left.
  const auto marks = segment_marks(
      page(120, 100, {{80, 60, 90, 80}, {50, 60, 60, 80}, {80, 10, 90, 30}, {20, 10, 30, 30}, {50, 10, 60, 30}}),
      128);
  ASSERT_EQ(marks.size(), 5u);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  for (const InkMark& m : marks) order.emplace_back(m.line, m.x0);
  EXPECT_EQ(order, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 20}, {0, 50}, {0, 80}, {1, 50}, {1, 80}}));
}

InkMark box_mark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  InkMark m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  return m;
}

TEST(MarkLines, Cases) {
  struct Case {
    const char* what;
    std::vector<InkMark> marks;
    std::vector<MarkLine> lines;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one mark", {box_mark(0, 0, 5, 10)}, {{0}}},
      {"a word space narrower than 2.5 heights", {box_mark(30, 0, 40, 10), box_mark(0, 0, 10, 10)}, {{1, 0}}},
      {"a gutter wider than every blank row band: columns first",
       {box_mark(0, 0, 10, 10), box_mark(0, 15, 10, 25), box_mark(60, 0, 70, 10), box_mark(60, 15, 70, 25)},
       {{0}, {1}, {2}, {3}}},
      {"a blank row band as wide as the gutter: rows first",
       {box_mark(0, 0, 10, 10), box_mark(0, 40, 10, 50), box_mark(40, 0, 50, 10), box_mark(40, 40, 50, 50)},
       {{0}, {2}, {1}, {3}}},
      {"touching lines are told apart by overlap",
       {box_mark(0, 0, 10, 12), box_mark(20, 0, 30, 10), box_mark(0, 10, 10, 20), box_mark(20, 11, 30, 20)},
       {{0, 1}, {2, 3}}},
      {"equal overlap with two lines joins the first",
       {box_mark(0, 0, 10, 20), box_mark(20, 12, 30, 32), box_mark(40, 16, 44, 20)},
       {{0, 2}, {1}}},
      {"same left edge keeps top first", {box_mark(0, 2, 10, 9), box_mark(0, 0, 10, 10)}, {{1, 0}}},
      {"ten times taller never joins", {box_mark(0, 0, 10, 110), box_mark(20, 50, 24, 60)}, {{0}, {1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of_marks(c.marks), c.lines) << c.what;
  EXPECT_EQ(interval_gaps({{20, 30}, {0, 10}, {10, 12}, {5, 15}}),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{15, 5}}));
}

TEST(InkSegment, IntervalGapsOverNarrowAndWideSpansOfStarts) {
  // Starts within a span near the count are ordered by counting, wider ones
  // by sorting: both give the gaps of a plain walk over the sorted intervals.
  using Interval = std::pair<std::uint32_t, std::uint32_t>;
  auto plain = [](std::vector<Interval> v) {
    std::stable_sort(v.begin(), v.end(), [](const Interval& a, const Interval& b) { return a.first < b.first; });
    std::vector<Interval> gaps;
    std::uint32_t reach = v.front().second;
    for (std::size_t i = 1; i < v.size(); ++i) {
      if (reach < v[i].first) gaps.emplace_back(reach, v[i].first - reach);
      reach = std::max(reach, v[i].second);
    }
    return gaps;
  };
  std::mt19937 rng(3);
  for (std::uint32_t span : {50u, 3000u, 4000000000u}) {
    std::vector<Interval> v;
    for (int i = 0; i < 500; ++i) {
      const std::uint32_t start = 100 + std::uint32_t(rng() % span);
      v.emplace_back(start, start + std::uint32_t(rng() % 40));
    }
    EXPECT_EQ(interval_gaps(v), plain(v)) << span;
  }
}

ScanImage picture_of(const GreyScan& s, double x, double y, double scale) {
  ScanImage image;
  image.w = s.width;
  image.h = s.height;
  image.png = encode_grey_png({s.width, s.height, s.pixels}).value();
  image.x = x;
  image.y = y;
  image.scale = scale;
  return image;
}

Rect segment_bounds_of(const std::vector<Contour>& contours) {
  Rect r{1e9, 1e9, -1e9, -1e9};
  for (const Contour& c : contours)
    for (const Node& n : c.nodes) {
      r.x_min = std::min(r.x_min, n.x), r.y_min = std::min(r.y_min, n.y);
      r.x_max = std::max(r.x_max, n.x), r.y_max = std::max(r.y_max, n.y);
    }
  return r;
}

TEST(BackgroundVectorise, PlacesTheMarksWhereThePictureStands) {
  // A square ring with its box from pixel (10, 20) to (30, 40).
  GreyScan s = page(40, 48, {{10, 20, 30, 40}});
  for (std::uint32_t y = 26; y < 34; ++y)
    for (std::uint32_t x = 16; x < 24; ++x) s.pixels[std::size_t(y) * 40 + x] = 255;
  for (VectorizeEngine engine : {VectorizeEngine::Precise, VectorizeEngine::Classic}) {
    VecParams v;
    v.engine = engine;
    const auto contours = background_vectorise(picture_of(s, 0, 500, 2), false, 0, false, v);
    ASSERT_EQ(contours.size(), 2u) << int(engine);
    const bool outer_first = std::abs(contour_area(contours[0])) > std::abs(contour_area(contours[1]));
    const Contour& outer = contours[outer_first ? 0 : 1];
    const Contour& counter = contours[outer_first ? 1 : 0];
    const Rect r = segment_bounds_of(contours);
    EXPECT_NEAR(r.x_min, 20, 0.5);
    EXPECT_NEAR(r.y_max, 460, 0.5);
    EXPECT_NEAR(r.x_max, 60, 0.5);
    EXPECT_NEAR(r.y_min, 420, 0.5);
    // Upright: the outline clockwise (negative with y up), the counter anticlockwise.
    EXPECT_LT(contour_area(outer), 0);
    EXPECT_GT(contour_area(counter), 0);
    EXPECT_NEAR(contour_area(outer) + contour_area(counter), -(400.0 - 64) * 4, 40);
  }
}

TEST(BackgroundVectorise, ThresholdInkSideAndBadPictures) {
  const GreyScan grey = page(40, 40, {{10, 10, 30, 30}}, 255, 100);
  const ScanImage image = picture_of(grey, 0, 0, 1);
  EXPECT_EQ(background_vectorise(image, false, 0, false, {}).size(), 1u);  // Otsu finds the grey square
  EXPECT_TRUE(background_vectorise(image, true, 50, false, {}).empty());   // too dark a threshold
  EXPECT_EQ(background_vectorise(image, true, 100, false, {}).size(), 1u);

  const ScanImage negative = picture_of(page(40, 40, {{10, 10, 30, 30}}, 20, 230), 0, 0, 1);
  const auto light = background_vectorise(negative, false, 0, true, {});
  ASSERT_EQ(light.size(), 1u);
  EXPECT_NEAR(std::abs(contour_area(light[0])), 400, 4);

  ScanImage wrong_size = image;
  wrong_size.w = 41;
  EXPECT_TRUE(background_vectorise(wrong_size, false, 0, false, {}).empty());
  ScanImage garbage = image;
  garbage.png = {1, 2, 3};
  EXPECT_TRUE(background_vectorise(garbage, false, 0, false, {}).empty());
}

}  // namespace
}  // namespace quillora
