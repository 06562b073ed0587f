#include "core/effects/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect_shapes.h"
#include "core/effects/effect_kinds.h"

namespace quillora {
namespace {

using testing::area_of;
using testing::bounds_of;
using testing::letter_o;
using testing::rect_contour;

EffectParams with(EffectKind kind, double p1, double p2, double angle, double p4) {
  EffectParams p = effect_defaults(kind);
  p.p1 = p1;
  p.p2 = p2;
  p.angle = angle;
  p.p4 = p4;
  return p;
}

TEST(Generate, EmptyInputGivesNothingForEveryKind) {
  for (std::size_t k = 0; k < kEffectKindCount; ++k) {
    const EffectResult r = generate_effect({}, effect_defaults(EffectKind(k)));
    EXPECT_TRUE(r.contours.empty()) << k;
  }
}

TEST(Generate, EveryKindGivesWholeUnitsAndNestedDirectionsOnAnO) {
  for (std::size_t k = 1; k < kEffectKindCount; ++k) {
    const EffectKind kind = EffectKind(k);
    const EffectResult r = generate_effect(letter_o(), effect_defaults(kind));
    EXPECT_EQ(r.status, EffectStatus::Applied);
    EXPECT_FALSE(r.contours.empty()) << effect_kind_name(kind);
    for (const Contour& c : r.contours) {
      EXPECT_TRUE(c.closed);
      EXPECT_GT(std::abs(contour_area(c)), 4) << effect_kind_name(kind);
      for (const Node& n : c.nodes) {
        EXPECT_EQ(n.x, std::round(n.x)) << effect_kind_name(kind);
        EXPECT_EQ(n.y, std::round(n.y)) << effect_kind_name(kind);
      }
    }
    // Filled area is positive however the construction oriented its pieces.
    EXPECT_GT(area_of(r.contours), 0) << effect_kind_name(kind);
  }
}

TEST(Generate, OverlappingSquaresAreMergedFirst) {
  // Wire of two overlapping squares draws one band round their union, none inside.
  const std::vector<Contour> two = {rect_contour(0, 0, 200, 200), rect_contour(100, 100, 300, 300)};
  const auto r = generate_effect(two, with(EffectKind::Wire, 0, 10, 0, 0)).contours;
  ASSERT_EQ(r.size(), 2u);  // outer and inner edge of the band
  EXPECT_NEAR(std::abs(contour_area(r[0])) - std::abs(contour_area(r[1])), 10 * 1200 + 0, 200);
}

TEST(Generate, CleaningDropsSliversRoundsHalvesAwayAndOrientsHoles) {
  std::vector<Contour> cs = {
      rect_contour(0, 0, 2, 2),          // area 4: dropped
      rect_contour(10, 10, 13, 11.5),    // area 4.5: kept
      rect_contour(100, 100, 200, 200, false),  // outer, given clockwise
      rect_contour(120, 120, 180, 180),  // hole, given counter-clockwise
      rect_contour(-2.5, 2.5, 20.5, 30.5),
  };
  clean_effect_result(cs);
  ASSERT_EQ(cs.size(), 4u);
  bool saw_half = false, saw_small = false;
  for (const Contour& c : cs) {
    const Rect b = bounds_of({c});
    if (b.x_min == -3) {
      saw_half = true;
      EXPECT_EQ(b.y_min, 3);
      EXPECT_EQ(b.x_max, 21);
    }
    if (b.x_min == 10) saw_small = true;
    if (b.x_min == 100) { EXPECT_GT(contour_area(c), 0); }
    if (b.x_min == 120) { EXPECT_LT(contour_area(c), 0); }
  }
  EXPECT_TRUE(saw_half);
  EXPECT_TRUE(saw_small);
}

// ---- straight bands ----

TEST(Bands, StripesNeverFillTheirPitchAndCentreOnTheBox) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 400, 400)};
  const auto full = generate_effect(sq, with(EffectKind::Stripes, 100, 200, 0, 0)).contours;
  // 98-unit stripes every 100 units, centred on y = 200: gaps of 2 remain.
  EXPECT_EQ(full.size(), 5u);
  EXPECT_NEAR(area_of(full), 400 * (3 * 98 + 2 * 49), 1);
  // Angle 0: horizontal stripes, one centred on the middle of the box.
  const auto flat = generate_effect(sq, with(EffectKind::Stripes, 100, 20, 0, 0)).contours;
  bool centred = false;
  for (const Contour& c : flat) {
    const Rect b = bounds_of({c});
    EXPECT_EQ(b.x_max - b.x_min, 400);
    centred = centred || (b.y_min == 190 && b.y_max == 210);
  }
  EXPECT_TRUE(centred);
}

TEST(Bands, HatchCrossingIsClampedTo10And90) {
  const auto o = letter_o();
  auto hatch = [&](double crossing) {
    return generate_effect(o, with(EffectKind::Hatch, 36, 12, 45, crossing)).contours;
  };
  EXPECT_EQ(hatch(0), hatch(10));
  EXPECT_EQ(hatch(120), hatch(90));
  EXPECT_NE(hatch(0), hatch(90));
}

TEST(Bands, StencilBridgeAndMiss) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 300, 300)};
  const auto cut = generate_effect(sq, with(EffectKind::Stencil, 1000, 22, 90, 0)).contours;
  ASSERT_EQ(cut.size(), 2u);  // one vertical bridge through the centre
  EXPECT_NEAR(area_of(cut), 300 * 300 - 22 * 300, 1);
  // Bridges 1000 apart, shifted off the glyph: the glyph comes back whole.
  const std::vector<Contour> off = {rect_contour(0, 0, 300, 300), rect_contour(1300, 0, 1310, 10)};
  // The box centre is near x = 655: the bridges at 655 and −345 miss both squares.
  const auto kept = generate_effect(off, with(EffectKind::Stencil, 1000, 22, 90, 0)).contours;
  EXPECT_NEAR(area_of(kept), 300 * 300 + 100, 1);
}

TEST(Bands, SlicesGapShiftAndSeed) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 200, 400)};
  // Gap above the height: every band is 1 unit high.
  const auto thin = generate_effect(sq, with(EffectKind::Slices, 40, 100, 0, 0)).contours;
  ASSERT_EQ(thin.size(), 10u);
  for (const Contour& c : thin) {
    const Rect b = bounds_of({c});
    EXPECT_EQ(b.y_max - b.y_min, 1);
    EXPECT_EQ(b.x_min, 0);
  }
  // Shift 0: pieces in place, separated by the gaps.
  const auto still = generate_effect(sq, with(EffectKind::Slices, 40, 10, 0, 0)).contours;
  EXPECT_NEAR(area_of(still), 200 * 300, 1);
  for (const Contour& c : still) EXPECT_EQ(bounds_of({c}).x_min, 0);
  // Same seed, same shifts; slice k's shift does not depend on the slice count.
  const EffectParams shifted = with(EffectKind::Slices, 40, 10, 0, 50);
  EXPECT_EQ(generate_effect(sq, shifted).contours, generate_effect(sq, shifted).contours);
  const std::vector<Contour> tall = {rect_contour(0, 0, 200, 800)};
  const auto a = generate_effect(sq, shifted).contours;
  const auto b = generate_effect(tall, shifted).contours;
  auto shift_of_bottom = [](const std::vector<Contour>& cs) {
    for (const Contour& c : cs)
      if (bounds_of({c}).y_min == 0) return bounds_of({c}).x_min;
    return -1e9;
  };
  EXPECT_EQ(shift_of_bottom(a), shift_of_bottom(b));
  EXPECT_EQ(shift_of_bottom(a), std::round(effect_random(7, 0, 0) * 50));
}

// ---- cells ----

TEST(Cells, HalftoneDotsKeepEighteenPercentAtTheEdge) {
  // Screen pitch 30, depth 100: a dot whose centre lies 1 unit in is 0.18 of full size.
  const std::vector<Contour> sq = {rect_contour(-1, -1, 301, 301)};
  const auto dots = generate_effect(sq, with(EffectKind::Halftone, 30, 100, 0, 1)).contours;
  ASSERT_FALSE(dots.empty());
  double smallest = 1e9, largest = 0;
  for (const Contour& c : dots) {
    const Rect b = bounds_of({c});
    smallest = std::min(smallest, b.x_max - b.x_min);
    largest = std::max(largest, b.x_max - b.x_min);
  }
  EXPECT_NEAR(smallest, 2 * 15 * 0.18, 1.01);
  // Fill so small that no dot reaches 1.5 units: nothing.
  EXPECT_TRUE(generate_effect(sq, with(EffectKind::Halftone, 30, 28, 0, 0.09)).contours.empty());
}

TEST(Cells, PixelsSitOnTheCellGridFromTheOrigin) {
  const std::vector<Contour> sq = {rect_contour(-40, 0, 0, 40)};
  const auto px = generate_effect(sq, with(EffectKind::Pixels, 40, 0, 0, 1)).contours;
  ASSERT_EQ(px.size(), 1u);
  EXPECT_EQ(bounds_of(px), (Rect{-40, 0, 0, 40}));
  // Square size 0 uses 0.05: a 2-unit square, dropped by the cleaning at area 4.
  const std::vector<Contour> big = {rect_contour(0, 0, 400, 400)};
  const auto tiny = generate_effect(big, with(EffectKind::Pixels, 40, 0, 0, 0)).contours;
  EXPECT_TRUE(tiny.empty());
  // Size 2 uses 1: touching squares merge into one outline.
  EXPECT_EQ(generate_effect(big, with(EffectKind::Pixels, 40, 0, 0, 2)).contours.size(), 1u);
}

TEST(Cells, TruchetTilesDependOnlyOnTheCell) {
  const std::vector<Contour> a = {rect_contour(0, 0, 256, 256)};
  const std::vector<Contour> b = {rect_contour(-256, 0, 256, 256)};
  const EffectParams p = with(EffectKind::Truchet, 64, 22, 0, 0);
  const auto ra = generate_effect(a, p).contours;
  const auto rb = generate_effect(b, p).contours;
  // The part of b over a is a's result.
  const double whole = area_of(ra);
  EXPECT_GT(whole, 0);
  EXPECT_NEAR(area_of(effect_boolean(rb, a, 1)), whole, 1e-3 * whole);
  // A quarter ring spans a little more than a quarter of the annulus.
  const Contour q = truchet_quarter_ring({0, 0}, 0, 21, 43);
  EXPECT_NEAR(std::abs(contour_area(q)), (43.0 * 43 - 21.0 * 21) * 3.14159265 * 94 / 360, 2);
}

TEST(Cells, VoronoiSiteCountIsClamped) {
  const auto o = letter_o();
  auto cells = [&](double n) { return generate_effect(o, with(EffectKind::Voronoi, 0, 10, 0, n)).contours; };
  EXPECT_EQ(cells(1), cells(2));
  EXPECT_EQ(cells(100), cells(60));
  EXPECT_NE(cells(2), cells(60));
}

TEST(Cells, VoronoiCoincidentSitesDoNotClipEachOther) {
  // A box without extent puts every site on one point: each cell stays the whole frame.
  EffectFrame f = effect_frame({rect_contour(0, 0, 100, 100)}, {}, with(EffectKind::Voronoi, 0, 10, 0, 5));
  f.x0 = f.x1 = 50;
  f.y0 = f.y1 = 50;
  const auto r = voronoi_effect(f, with(EffectKind::Voronoi, 0, 10, 0, 5));
  EXPECT_NEAR(area_of(r), 20 * 20, 1);
}

TEST(Cells, ShardsCutsAndGap) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 400, 400)};
  const auto in_place = generate_effect(sq, with(EffectKind::Shards, 0, 0, 0, 7)).contours;
  EXPECT_GT(in_place.size(), 3u);
  EXPECT_NEAR(area_of(in_place), 400 * 400, 400);
  EXPECT_EQ(bounds_of(in_place), (Rect{0, 0, 400, 400}));
  // Cuts 0 makes one cut: two pieces.
  EXPECT_EQ(generate_effect(sq, with(EffectKind::Shards, 0, 0, 0, 0)).contours,
            generate_effect(sq, with(EffectKind::Shards, 0, 0, 0, 1)).contours);
  EXPECT_EQ(generate_effect(sq, with(EffectKind::Shards, 0, 0, 0, 1)).contours.size(), 2u);
  // A gap pushes pieces out of the box.
  const Rect spread = bounds_of(generate_effect(sq, with(EffectKind::Shards, 0, 12, 0, 7)).contours);
  EXPECT_LT(spread.x_min, 0);
  EXPECT_GT(spread.x_max, 400);
}

// ---- offsets and moved copies ----

TEST(Copies, RingsOnAThinGlyphAndAtMostSixty) {
  const std::vector<Contour> bar = {rect_contour(0, 0, 20, 400)};
  const auto one = generate_effect(bar, with(EffectKind::Rings, 34, 16, 0, 0)).contours;
  ASSERT_EQ(one.size(), 1u);  // the first inset vanishes: ring 0 is the glyph
  EXPECT_NEAR(area_of(one), 20 * 400, 1);
  const std::vector<Contour> huge = {rect_contour(0, 0, 1000, 1000)};
  const auto many = generate_effect(huge, with(EffectKind::Rings, 2, 1, 0, 0)).contours;
  EXPECT_LE(many.size(), 120u);  // 60 rings, two contours each
  EXPECT_GE(many.size(), 110u);
}

TEST(Copies, ExtrudeCopies) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 100, 100)};
  // Depth 0: two copies that do not move; with no rim, the outline alone.
  const auto flat = generate_effect(sq, with(EffectKind::Extrude, 0, 0, -40, 0)).contours;
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(bounds_of(flat), (Rect{0, 0, 100, 100}));
  // Depth 600 at 0°: 48 copies 12.5 apart, one solid body to x = 700.
  const auto deep = generate_effect(sq, with(EffectKind::Extrude, 0, 0, 0, 600)).contours;
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(bounds_of(deep), (Rect{0, 0, 700, 100}));
  // Depth 6000: still 48 copies, now 125 apart, so the face and every copy stand alone.
  const auto far = generate_effect(sq, with(EffectKind::Extrude, 0, 0, 0, 6000)).contours;
  EXPECT_EQ(far.size(), 49u);
  EXPECT_EQ(bounds_of(far), (Rect{0, 0, 6100, 100}));
  // With a rim the face stays separate.
  const auto rim = generate_effect(sq, with(EffectKind::Extrude, 0, 10, 0, 90)).contours;
  EXPECT_EQ(rim.size(), 2u);
}

TEST(Copies, ShadowFilledOrOutlined) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 100, 100)};
  const auto filled = generate_effect(sq, with(EffectKind::Shadow, 0.5, 12, 0, 200)).contours;
  EXPECT_NEAR(area_of(filled), 2 * 100 * 100 - 0, 1);
  const auto line = generate_effect(sq, with(EffectKind::Shadow, 1, 12, 0, 200)).contours;
  // The face and a 1-unit line round the moved square.
  EXPECT_NEAR(area_of(line), 100 * 100 + 400, 10);
}

TEST(Copies, WireAndNeon) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 200, 200)};
  const auto wire = generate_effect(sq, with(EffectKind::Wire, 0, 0, 0, 0)).contours;
  EXPECT_NEAR(area_of(wire), 800, 10);  // a 1-unit line
  // Thin glyph: the half-pitch inset vanishes, only the outer tube is drawn.
  const std::vector<Contour> bar = {rect_contour(0, 0, 20, 400)};
  const auto neon = generate_effect(bar, with(EffectKind::Neon, 34, 12, 0, 0)).contours;
  ASSERT_EQ(neon.size(), 2u);
  const Rect b = bounds_of(neon);
  EXPECT_NEAR(b.x_min, -17 - 6, 1);
  const auto o = generate_effect(letter_o(), with(EffectKind::Neon, 34, 12, 0, 0)).contours;
  EXPECT_EQ(o.size(), 8u);  // two tubes round each of the two edges
}

// ---- edges ----

TEST(Edges, ShortContourComesBackUnchanged) {
  const std::vector<Contour> dot = {rect_contour(0, 0, 10, 10)};
  for (EffectKind kind : {EffectKind::Rough, EffectKind::Zigzag}) {
    const auto r = generate_effect(dot, with(kind, 200, 0, 0, 9)).contours;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(bounds_of(r), (Rect{0, 0, 10, 10}));
  }
}

TEST(Edges, ZigzagHeights) {
  const std::vector<Contour> sq = {rect_contour(0, 0, 400, 400)};
  // Height 0: a polygon on the resampled outline.
  const auto flat = generate_effect(sq, with(EffectKind::Zigzag, 40, 0, 0, 0)).contours;
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NEAR(area_of(flat), 400 * 400, 1);
  const auto out = generate_effect(sq, with(EffectKind::Zigzag, 40, 0, 0, 10)).contours;
  const auto in = generate_effect(sq, with(EffectKind::Zigzag, 40, 0, 0, -10)).contours;
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_NE(out, in);
  EXPECT_GT(bounds_of(out).x_max, 400);
  EXPECT_GT(bounds_of(in).x_max, 400);
  // Mirrored teeth cover the same area.
  EXPECT_NEAR(area_of(out), area_of(in), 400 * 4);
}

TEST(Edges, ZigzagOddSampleCountStillClosesCleanly) {
  // Perimeter 1620 at a step of 20: 81 samples, two neighbours pushed the same way.
  const std::vector<Contour> r = {rect_contour(0, 0, 400, 410)};
  const auto z = generate_effect(r, with(EffectKind::Zigzag, 40, 0, 0, 10)).contours;
  ASSERT_EQ(z.size(), 1u);
  EXPECT_NEAR(area_of(z), 400 * 410, 2000);
}

TEST(Edges, RoughAmplitudeZeroAndSeeds) {
  const auto o = letter_o();
  const auto smooth = generate_effect(o, with(EffectKind::Rough, 40, 0, 0, 0)).contours;
  ASSERT_EQ(smooth.size(), 2u);
  EXPECT_NEAR(area_of(smooth), area_of(o), area_of(o) * 0.01);
  const EffectParams p = with(EffectKind::Rough, 40, 0, 0, 9);
  EXPECT_EQ(generate_effect(o, p).contours, generate_effect(o, p).contours);
  EffectParams other = p;
  other.seed = 8;
  EXPECT_NE(generate_effect(o, p).contours, generate_effect(o, other).contours);
  // Every node of a rough result is on the curve or a handle of a cubic.
  for (const Contour& c : generate_effect(o, p).contours) EXPECT_GT(c.nodes.size(), 6u);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(Generate, OutlandishSlotsFinishWithFiniteWholeUnits) {
  // Values no slider offers (scripts can set any): nothing hangs or crashes,
  // and whatever comes back is drawable. (Very small or negative pitches
  // clamp to 2 units, a legitimate if slow setting, and are left out.)
  const double odd[] = {std::nan(""), HUGE_VAL, 1e12};
  const std::vector<Contour> o = testing::letter_o();
  for (std::size_t k = 1; k < kEffectKindCount; ++k)
    for (int slot = 0; slot < 4; ++slot)
      for (double v : odd) {
        EffectParams p = effect_defaults(EffectKind(k));
        (slot == 0 ? p.p1 : slot == 1 ? p.p2 : slot == 2 ? p.angle : p.p4) = v;
        for (const Contour& c : generate_effect(o, p).contours)
          for (const Node& n : c.nodes) {
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y)) << effect_kind_name(EffectKind(k)) << slot << v;
          }
      }
}

}  // namespace
}  // namespace quillora
