// The brush law, the stamping of a stroke and its building blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/siphash.h"
#include "core/outline/convex_hull.h"
#include "core/stroke/stamp.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

using test::preset;

// Pins the numeric behaviour of the stroke pipeline with hand-worked values, from single functions
// up to whole strokes. The first tests cover pressure to width and the quantities derived from a
// brush; the next ones take the hash, the hull and the nib polygon separately. The sample tests
// then cover resampling and smoothing, and the last ones run stamp_stroke, which joins these steps
// into polygons appended to a Path. Samples are written as {angle, x, y, pressure}, where an
// absent angle leaves the brush's own in force.
TEST(BrushLaw, WidthFromPressure) {
  const Brush p = preset("Pinceau");
  const double inf = std::numeric_limits<double>::infinity();
  Brush gamma0 = p;
  gamma0.gamma = 0;
  Brush zero = p;
  zero.min = zero.max = 0;
  struct Case {
    Brush brush;
    double pressure;
    double width;
  } cases[] = {
      {p, std::nan(""), 130}, {p, inf, 130}, {p, -inf, 130}, {p, -3, 8}, {p, 7, 130},
      {gamma0, 0.5, 8 + 122 * std::pow(0.5, 0.1)}, {zero, 0.3, 1}, {zero, 1, 1},
  };
  // Non-finite pressures, even -inf, count as full pressure, while finite ones are clamped to
  // 0..1, so -3 gives the minimum 8 and 7 the maximum 130. A gamma of 0 acts as 0.1, which makes
  // pressure 0.5 about 121.8 wide. No width falls below 1.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(brush_width_at(c.brush, c.pressure), c.width) << c.pressure;
}

TEST(BrushLaw, DerivedQuantities) {
  Brush six = preset("Feutre");
  six.min = six.max = 6;
  Brush strong = preset("Pinceau"), weak = preset("Pinceau");
  // Out-of-range smoothing is clamped to 0..1: 1.7 gives the full radius, 0.6 * 130 = 78, and -1
  // gives 0.
  strong.smoothing = 1.7;
  weak.smoothing = -1;
  Brush thin;
  thin.min = 0.2;
  thin.max = 0.5;
  EXPECT_DOUBLE_EQ(brush_smoothing_radius(preset("Pinceau")), 46.8);
  EXPECT_DOUBLE_EQ(brush_smoothing_radius(strong), 78);
  EXPECT_EQ(brush_smoothing_radius(weak), 0);
  EXPECT_EQ(brush_stamp_spacing(preset("Marqueur plat")), 50);
  EXPECT_DOUBLE_EQ(brush_stamp_spacing(preset("Crayon")), 34.0 / 3);
  // A third of 6 would be 2, but the spacing has a floor of 5.
  EXPECT_EQ(brush_stamp_spacing(six), 5);
  EXPECT_EQ(brush_thinnest_stroke(preset("Plume biseautée")), 14);
  EXPECT_EQ(brush_thinnest_stroke(preset("Pinceau")), 8);
  EXPECT_EQ(brush_thinnest_stroke(thin), 1);
  Brush nan_max = preset("Feutre");
  nan_max.max = std::nan("");
  // A NaN maximum must not spread into the result.
  EXPECT_EQ(brush_widest(nan_max), 56);
}

TEST(SipHash13, KnownAnswersWithZeroKeys) {
  const auto siphash13 = [](std::string_view bytes) {
    SipHash13 h;
    h.write_bytes(bytes);
    return h.finish();
  };
  // Values of CPython's siphash13 string hash with a zero key (PYTHONHASHSEED=0).
  EXPECT_EQ(siphash13("a"), 4644417185603328019ULL);
  EXPECT_EQ(siphash13("abcdefgh"), 4574395652268504554ULL);
  EXPECT_EQ(siphash13("Quillora stroke key 0123456789"), 16900372601263290534ULL);
  SipHash13 pieces;
  // The split leaves 7 of 15 bytes short of a full word, so the second write must first complete
  // the pending word.
  pieces.write_bytes("Quillora stroke");
  pieces.write_bytes(" key 0123456789");
  EXPECT_EQ(pieces.finish(), siphash13("Quillora stroke key 0123456789"));
  // Words and single bytes written at any offset hash as their little-endian bytes.
  SipHash13 mixed;
  // The single byte pushes the next word to offset 1, so it straddles two 8-byte blocks; the later
  // word starts at offset 10.
  mixed.write_u8(0x61);
  mixed.write_u64(0x0807060504030201ULL);
  mixed.write_u8(0x62);
  mixed.write_u64(0x1817161514131211ULL);
  // The literal is split before "b" because \x08b would be read as one longer hex escape.
  EXPECT_EQ(mixed.finish(), siphash13(std::string_view("a\x01\x02\x03\x04\x05\x06\x07\x08"
                                                       "b\x11\x12\x13\x14\x15\x16\x17\x18", 18)));
}

TEST(ConvexHull, ChainCases) {
  using P = std::vector<Point>;
  EXPECT_EQ(geom::convex_hull(P{{0, 0}, {1, 1}, {2, 2}}), (P{{0, 0}, {2, 2}}));
  EXPECT_EQ(geom::convex_hull(P{{1, 1}}), (P{{1, 1}}));
  // Points closer than the tolerance merge, so the hull can shrink to one point.
  EXPECT_EQ(geom::convex_hull(P{{0, 0}, {0, 0}, {1e-12, 0}}), (P{{0, 0}}));
  // Counter-clockwise from the smallest point; inner points dropped.
  EXPECT_EQ(geom::convex_hull(P{{2, 2}, {0, 2}, {1, 1}, {2, 0}, {0, 0}}), (P{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
}

TEST(NibStamp, VertexCountsAndBroadRectangles) {
  const Brush round = preset("Feutre");
  struct Case {
    double width;
    std::size_t vertices;
    double radius;
  } cases[] = {{2, 8, 1}, {0, 8, 0.5}, {30, 8, 15}, {60, 16, 30}, {400, 20, 200}};
  for (const Case& c : cases) {
    const auto pts = nib_stamp({std::nullopt, 10, 20, 1}, c.width, round);
    ASSERT_EQ(pts.size(), c.vertices) << c.width;
    // A width of 0 still yields radius 0.5: the round nib is at least 1 wide.
    EXPECT_NEAR(std::hypot(pts[0].x - 10, pts[0].y - 20), c.radius, 1e-9);
  }
  Brush broad = preset("Plume biseautée");
  broad.angle = 0;
  broad.edge = 0;
  auto r = nib_stamp({std::nullopt, 0, 0, 1}, 100, broad);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[0].x, -50, 1e-9);  // long side horizontal, 1 unit thick
  EXPECT_NEAR(r[0].y, -0.5, 1e-9);
  EXPECT_NEAR(r[2].y, 0.5, 1e-9);
  r = nib_stamp({90.0, 0, 0, 1}, 100, broad);  // the sample's angle wins
  // The corner at (50, -0.5) turns by 90 degrees to (0.5, 50).
  EXPECT_NEAR(r[1].y, 50, 1e-9);
  // Unlike the round nib, a broad nib of width 0 collapses onto its sample.
  r = nib_stamp({std::nullopt, 3, 4, 1}, 0, broad);
  for (const Point& p : r) EXPECT_EQ(p, (Point{3, 4}));
}

TEST(StrokeSamples, AxialAnglesAverageTheShortWay) {
  // Nib angles repeat every 180 degrees, so 170 to 10 is a 20 degree step through 180, whose
  // middle is 0 and not 90.
  EXPECT_NEAR(axial_lerp(170, 10, 0.5), 0, 1e-9);
  std::vector<StrokeSample> two{{170.0, 0, 0, 1}, {10.0, 20, 0, 1}};
  const auto q = resample_stroke(two, 10);
  ASSERT_EQ(q.size(), 3u);
  // Shifting by 1 before the fmod folds a result just under 180 to just under 0, so rounding on
  // either side of the wrap passes.
  EXPECT_NEAR(std::fmod(*q[1].angle + 1, 180) - 1, 0, 1e-9);
}

TEST(StrokeSamples, SmoothingFollowsLikeAString) {
  // All samples within the radius of the first: only the first and last remain.
  std::vector<StrokeSample> near{{}, {}, {}, {}};
  near[1].x = 1;
  near[2].x = 2;
  near[3].x = 3;
  const auto kept = smooth_stroke_samples(near, 10);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.back().x, 3);
  // Angles seen once are kept when later samples have none; the final sample
  // takes the last input's (absent) angle.
  std::vector<StrokeSample> mixed{{30.0, 0, 0, 1}, {std::nullopt, 20, 0, 1}, {std::nullopt, 40, 0, 1},
                                  {std::nullopt, 60, 0, 1}};
  const auto smoothed = smooth_stroke_samples(mixed, 5);
  // The follower trails 5 behind each input: 0, 15, 35, 55, then the last input at 60 closes the
  // stroke.
  ASSERT_EQ(smoothed.size(), 5u);
  for (std::size_t i = 0; i + 1 < smoothed.size(); ++i) {
    ASSERT_TRUE(smoothed[i].angle) << i;
    EXPECT_NEAR(*smoothed[i].angle, 30, 1e-9) << i;
  }
  EXPECT_FALSE(smoothed.back().angle);
  EXPECT_EQ(smooth_stroke_samples(mixed, 0), mixed);
}

// Hull count and vertex count of each appended polygon.
std::vector<std::size_t> polygon_sizes(const Path& path) {
  std::vector<std::size_t> sizes;
  for (const PathElement& e : path.elements) {
    // Each polygon must open with a Move, since a Line adds to the latest count; Close adds no
    // vertex.
    if (e.verb == PathVerb::Move) sizes.push_back(1);
    else if (e.verb == PathVerb::Line) ++sizes.back();
  }
  return sizes;
}

TEST(StampStroke, SingleFeutreSampleIsOneNineteenGon) {
  Path path;
  stamp_stroke(preset("Feutre"), {{std::nullopt, 0, 0, 1}}, path);
  // With no second sample to pair with, the lone stamp is itself the polygon.
  EXPECT_EQ(polygon_sizes(path), std::vector<std::size_t>{19});
  Path none;
  stamp_stroke(preset("Feutre"), {}, none);
  EXPECT_TRUE(none.empty());
}

TEST(StampStroke, CrayonStampsEveryThirdOfItsWidthAndTapers) {
  const Brush crayon = preset("Crayon");
  std::vector<StrokeSample> two{{std::nullopt, 0, 0, 1}, {std::nullopt, 100, 0, 1}};
  const auto q = resample_stroke(two, brush_stamp_spacing(crayon));
  ASSERT_EQ(q.size(), 10u);  // 0, 8 steps of 11.33, and the end 9.33 past the last
  EXPECT_NEAR(q[8].x, 8 * 34.0 / 3, 1e-9);
  EXPECT_EQ(q[9].x, 100);
  // The stroke runs along the x axis from 0, so x doubles as the distance travelled.
  std::vector<double> d;
  for (const StrokeSample& s : q) d.push_back(s.x);
  const auto w = stamp_widths(q, d, 100, crayon);
  EXPECT_DOUBLE_EQ(w.front(), std::max(34 * 0.08, 1.0));
  EXPECT_DOUBLE_EQ(w.back(), std::max(34 * 0.08, 1.0));
  // Sample 4 lies 45.33 along, past the 20 unit taper, so the min gives 1 and the full width 34;
  // the ends drop to 8 %, 2.72.
  EXPECT_DOUBLE_EQ(w[4], 34 * std::min(1.0, 4 * 34.0 / 3 / 20));
  Path path;
  stamp_stroke(crayon, two, path);
  // stamp_stroke gets the two raw samples and resamples them itself: 10 stamps make 9 pairs.
  EXPECT_EQ(polygon_sizes(path).size(), 9u);  // one hull per consecutive pair
}

}  // namespace
}  // namespace quillora
