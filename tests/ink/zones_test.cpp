// Alignment zones measured from the drawn letters, and the zone check.
#include <gtest/gtest.h>

#include <algorithm>

#include "ink_fixtures.h"
#include "core/rules/zones.h"

namespace quillora {
namespace {

using namespace ink_shapes;

// An "o" whose curve extremes lie at `top` and `bottom`.
Glyph letter_o(double top = 510, double bottom = -10) {
  // The defaults give a radius of 260 around y = 250, and a hole of radius 180 leaves a stroke of
  // 80. The hole is reversed so that it winds against the outer circle and reads as a counter.
  const double r = (top - bottom) / 2, cy = (top + bottom) / 2;
  Contour hole = circle(300, cy, r - 80);
  reverse_contour(hole);
  return drawn("o", {circle(300, cy, r), hole});
}

// The units per em are set after the font is built, so the coordinates are not rescaled: they are
// taken as already being in those units.
Font font_of(std::vector<Glyph> glyphs, std::uint16_t upm = 1000) {
  Font font = font_with(std::move(glyphs));
  font.info.upm = upm;
  return font;
}

// The pointer refers into the vector passed in, so that vector must outlive it. Null means the
// zone was not measured, which the tests use to assert its absence.
const AlignmentZone* zone(const std::vector<AlignmentZone>& zones, std::string_view name) {
  for (const AlignmentZone& z : zones)
    if (z.name == name) return &z;
  return nullptr;
}

TEST(AlignmentZones, RoundOnlyZonesTakeTheirFlatHeightFromTheOvershoot) {
  // With no flat letter, the flat height is taken 8 inside the round one: 510 − 8 = 502 for the
  // x-height and −10 + 8 = −2 for the baseline. The last two fields count flat and round glyphs.
  const auto zones = measure_zones(font_of({letter_o()}), "m01");
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0], (AlignmentZone{"baseline", 0, -10, 0, 1}));  // −2, snapped
  EXPECT_EQ(zones[1], (AlignmentZone{"x", 502, 510, 0, 1}));
}

TEST(AlignmentZones, FlatHeightsAreMeasuredInThousandthsAndGivenBackInFontUnits) {
  // Without round letters, the round height is the flat one plus 8 thousandths of the em. On 2048
  // units that is about 16, so 1434 gives 1450. The snapped baseline still takes its round height
  // from the measured −2, hence −10 and not −8. At upm 0 both 0.5 and 0.508 round to 1.
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    std::uint16_t upm;
    const char* zone;
    AlignmentZone expected;
  } cases[] = {
      {"2048 units per em", {drawn("H", slab(0, 0, 768, 1434))}, 2048, "cap", {"cap", 1434, 1450, 1, 0}},
      {"baseline 2 below snaps", {drawn("n", slab(50, -2, 452, 500))}, 1000, "baseline", {"baseline", 0, -10, 1, 0}},
      {"baseline 4 below stays", {drawn("n", slab(50, -4, 452, 500))}, 1000, "baseline", {"baseline", -4, -12, 1, 0}},
      {"median of two", {drawn("x", slab(50, 0, 452, 498)), drawn("z", slab(50, 0, 452, 502))}, 1000, "x",
       {"x", 500, 508, 2, 0}},
      {"upm 0 as 1", {drawn("n", {rect(0, 0, 0.4, 0.5)})}, 0, "x", {"x", 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const auto zones = measure_zones(font_of(c.glyphs, c.upm), "m01");
    const AlignmentZone* z = zone(zones, c.zone);
    ASSERT_TRUE(z) << c.what;
    EXPECT_EQ(*z, c.expected) << c.what;
  }
}

TEST(AlignmentZones, OnlyNamedLettersAndClosedContoursTakePart) {
  Contour open = rect(0, 0, 400, 700);
  open.closed = false;
  // Each of the first five glyphs reaches 690 or 700, so a cap zone would appear if one of them
  // were let in. The p's top at 500 supplies the x zone.
  Font font = font_of({drawn("Q", {rect(0, 0, 400, 690)}), drawn("f", {rect(0, 0, 400, 690)}),
                       drawn("A.alt", {rect(0, 0, 400, 690)}), drawn("uni0041", {rect(0, 0, 400, 690)}),
                       drawn("H", {open}), drawn("p", {rect(0, -90, 400, 500)})});
  const auto zones = measure_zones(font, "m01");
  EXPECT_FALSE(zone(zones, "cap")) << "an open H gives no edge, the others are not letters of the table";
  EXPECT_FALSE(zone(zones, "descender")) << "a p reaching only −90";
  EXPECT_TRUE(zone(zones, "x"));
  EXPECT_TRUE(measure_zones(font, "no such master").empty());
  // Roles are looked up by glyph name: "zero" has its top on the figures zone, and "t" has no role
  // at all.
  EXPECT_EQ(zone_role("zero")->top, ZoneId::Figures);
  EXPECT_FALSE(zone_role("t"));
}

// Three letters on the zones baseline 0 and x 500, and an "n" whose foot and
// top are off by the amounts given.
Font n_off_by(double foot, double top) {
  // Three letters hold each median in place: 0, 0, 0 and the foot still give 0, and likewise 500
  // at the top. The amounts passed in are therefore exactly the n's deviations.
  return font_of({drawn("x", slab(50, 0, 452, 500)), drawn("z", slab(50, 0, 452, 500)),
                  drawn("v", slab(50, 0, 452, 500)), drawn("n", slab(50, foot, 452, 500 + top))});
}

TEST(ZoneCheck, RowsCarryTheCommonShiftWhenTopAndFootAgree) {
  struct Row {
    std::string_view zone;
    double delta;
    std::optional<double> shift;
  };
  // The tolerance is compared before rounding and must be exceeded: 5 passes, while 5.4 is
  // reported as 5. A shift needs both edges off in the same direction and within 4 of each other,
  // and is their rounded mean. So 6.9 and 3, 3.9 apart, give 4.95 and hence 5, while 7.5 and 3,
  // 4.5 apart, give none.
  struct Case {
    const char* what;
    double foot, top, tolerance;
    std::vector<Row> rows;
  } cases[] = {
      {"5 off is not reported", 0, 5, 5, {}},
      {"5.4 off is, as 5", 0, 5.4, 5, {{"x", 5, std::nullopt}}},
      {"same direction", 7, 6, 5, {{"baseline", 7, 7}, {"x", 6, 7}}},
      {"opposite directions", -7, 6, 5, {{"baseline", -7, std::nullopt}, {"x", 6, std::nullopt}}},
      {"within the pair tolerance of 4", 6.9, 3, 2, {{"baseline", 7, 5}, {"x", 3, 5}}},
      {"past it", 7.5, 3, 2, {{"baseline", 8, std::nullopt}, {"x", 3, std::nullopt}}},
  };
  for (const Case& c : cases) {
    const ZoneCheck check = check_zones(n_off_by(c.foot, c.top), "m01", c.tolerance);
    ASSERT_EQ(check.deviations.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const ZoneDeviation& d = check.deviations[i];
      EXPECT_EQ(d.glyph, "n") << c.what;
      EXPECT_EQ(d.edge, "flat") << c.what;
      EXPECT_EQ(d.zone, c.rows[i].zone) << c.what;
      EXPECT_EQ(d.delta, c.rows[i].delta) << c.what;
      EXPECT_EQ(d.shift, c.rows[i].shift) << c.what;
    }
  }
}

TEST(ZoneCheck, ZonesOfTwoGlyphsReportNothing) {
  // The tops 500 and 540 have the median 520, so both letters are 20 off with a tolerance of 5.
  // They go unreported because two glyphs are too few to say which one is wrong.
  const Font font = font_of({drawn("x", {rect(50, 0, 450, 500)}), drawn("n", {rect(50, 0, 450, 540)})});
  const ZoneCheck check = check_zones(font, "m01", 5);
  EXPECT_EQ(zone(check.measured_zones, "x")->n_flat, 2u);
  EXPECT_TRUE(check.deviations.empty());
}

}  // namespace
}  // namespace quillora
