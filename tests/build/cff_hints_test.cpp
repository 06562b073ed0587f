/*
 * Checks how hints for the CFF table are derived from outlines and metrics. Stems are first found
 * in single outlines, then widths with their counts are reduced to snap lists, and last the two
 * are combined with alignment zones into the private values of one master. Fonts and paths are
 * built from plain rectangles, so that the expected positions and widths can be read off their
 * coordinates. The last test adds values stated by the source, which take the place of measured
 * ones.
 */
#include "core/fontbuild/cff_hints.h"

#include <gtest/gtest.h>

#include "build_fixtures.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

Path rect_path(double x0, double y0, double x1, double y1, bool ccw = true) {
  return contour_path(test::rect_contour(x0, y0, x1, y1, ccw));
}

// A stem is a position and a width: from y = 10 to y = 90 gives {10, 80}, from x = 20 to x = 120
// gives {20, 100}. Direction tells ink from counter, so the same rectangle drawn clockwise
// encloses no stem.
TEST(GlyphStems, RectangleDirection) {
  const GlyphStems ccw = glyph_stems(rect_path(20, 10, 120, 90));
  EXPECT_EQ(ccw.horizontal, (std::vector<Stem>{{10, 80}}));
  EXPECT_EQ(ccw.vertical, (std::vector<Stem>{{20, 100}}));
  const GlyphStems cw = glyph_stems(rect_path(20, 10, 120, 90, false));
  EXPECT_TRUE(cw.horizontal.empty());
  EXPECT_TRUE(cw.vertical.empty());
}

TEST(GlyphStems, DistancesLengthsAndCurves) {
  struct Case {
    double height;
    std::size_t stems;
  };
  // Heights of 8 and 300 still make a stem, 5 and 301 don't.
  for (Case c : {Case{5, 0}, Case{8, 1}, Case{300, 1}, Case{301, 0}})
    EXPECT_EQ(glyph_stems(rect_path(0, 0, 400, c.height)).horizontal.size(), c.stems) << c.height;
  // Edges shorter than 12 make no stem.
  EXPECT_TRUE(glyph_stems(rect_path(0, 0, 11, 100)).horizontal.empty());
  // Curved edges make none either.
  Path curved;
  // Top and bottom are cubics whose ends lie 50 apart, a distance that would count as a stem if
  // the edges were straight.
  curved.move_to({0, 0});
  curved.cubic_to({30, -10}, {70, -10}, {100, 0});
  curved.line_to({100, 50});
  curved.cubic_to({70, 60}, {30, 60}, {0, 50});
  curved.close();
  EXPECT_TRUE(glyph_stems(curved).horizontal.empty());
}

TEST(GlyphStems, NearDuplicatesAndLimit) {
  Path two;
  append_path(two, rect_path(0, 100, 50, 180));
  // The horizontal stems are {100, 80} and {101, 81}; being one unit apart in both values, they
  // are kept as one.
  append_path(two, rect_path(200, 101, 250, 182));
  EXPECT_EQ(glyph_stems(two).horizontal.size(), 1u);
  Path many;
  // Sixty bars, 20 high, start at 0, 40, 80 and so on. The limit keeps the lowest ones, the last
  // being number 47 at 1880.
  for (int i = 0; i < 60; ++i) append_path(many, rect_path(0, i * 40, 100, i * 40 + 20));
  const auto stems = glyph_stems(many).horizontal;
  ASSERT_EQ(stems.size(), kMaxGlyphStems);
  EXPECT_EQ(stems.back().position, 47 * 40);
}

TEST(StemSnap, FrequencyOrder) {
  EXPECT_EQ(stem_snap_widths({{80, 10}, {82, 10}, {90, 3}}), (std::vector<std::int32_t>{80, 82, 90}));
  std::map<std::int32_t, std::size_t> counts;
  // Width 10 is counted once, width 20 twice, up to width 200 twenty times. The twelve highest
  // counts are chosen first and then listed by increasing width.
  for (int w = 1; w <= 20; ++w) counts[w * 10] = w;
  const auto widths = stem_snap_widths(counts);
  ASSERT_EQ(widths.size(), 12u);
  EXPECT_EQ(widths.front(), 90);  // the 12 most frequent: 90 … 200
  EXPECT_TRUE(stem_snap_widths({}).empty());
}

// The bottom of the "o" is what the overshoot is measured from; the other metrics are the defaults
// of a new font.
Font font_with_o(double o_bottom) {
  Font f = new_font();
  Glyph o = new_glyph("o", 'o');
  o.layers["m01"] = test::rect_layer(500, 50, o_bottom, 450, 500);
  f.glyphs.push_back(o);
  reindex_glyphs(f);
  return f;
}

TEST(CffPrivateValues, ZonesFromMetricsAndOvershoot) {
  Font f = font_with_o(-10);
  CffHints h = cff_private_values(f, "m01", {});
  // The "o" reaches 10 below the baseline, and that overshoot is applied to each zone: downwards
  // at 0 and -200, upwards at 500, 700 and 800.
  EXPECT_EQ(h.blue_values, (std::vector<Zone>{{-10, 0}, {500, 510}, {700, 710}, {800, 810}}));
  EXPECT_EQ(h.other_blues, (std::vector<Zone>{{-210, -200}}));
  // A zone from 715 would start 5 units above the end of the one from 700 to 710, and three zones
  // remain.
  f.masters[0].ascender = 715;
  EXPECT_EQ(cff_private_values(f, "m01", {}).blue_values.size(), 3u);
  // A depth of 12.4 is rounded to 12. A bottom at 0 shows no overshoot and one at -75 is too deep
  // to be one, so both fall back to 10.
  for (auto [bottom, overshoot] : {std::pair{-12.4, 12}, {-75.0, 10}, {0.0, 10}})
    EXPECT_EQ(cff_private_values(font_with_o(bottom), "m01", {}).blue_values[0].bottom, -overshoot) << bottom;
  EXPECT_EQ(cff_private_values(new_font(), "m01", {}).blue_values[0].bottom, -10);
  // An unknown master id gives empty hints.
  const CffHints none = cff_private_values(f, "nope", {});
  EXPECT_TRUE(none.blue_values.empty() && !none.std_hw);
}

TEST(CffPrivateValues, StandardWidthsPreferTheSmallerOnATie) {
  std::vector<CffGlyph> glyphs;
  for (int i = 0; i < 10; ++i) glyphs.push_back({"a", rect_path(0, 0, 200, 80)});
  for (int i = 0; i < 10; ++i) glyphs.push_back({"b", rect_path(0, 0, 200, 82)});
  const CffHints h = cff_private_values(new_font(), "m01", glyphs);
  // Widths 80 and 82 are counted ten times each, and the smaller becomes the standard. The
  // vertical width is 200 in both shapes.
  EXPECT_EQ(h.std_hw, 80);
  EXPECT_EQ(h.stem_snap_h, (std::vector<std::int32_t>{80, 82}));
  EXPECT_EQ(h.std_vw, 200);
}

// Zones the source states are the zones, none measured beside them, with the
// scale their tallest allows when none is stated; stated snap widths are the
// snap lists and their first the standard width.
TEST(CffPrivateValues, StatedValuesWinOverMeasuredOnes) {
  std::vector<CffGlyph> glyphs;
  for (int i = 0; i < 10; ++i) glyphs.push_back({"a", rect_path(0, 0, 200, 80)});
  StatedHints stated;
  stated.blue_values = std::vector<double>{-12, 0, 500, 512, 700, 712};
  stated.family_other_blues = std::vector<double>{-250, -240, -300};  // the lone last number is passed over
  stated.stem_snap_h = std::vector<double>{40, 44};
  // Zero is a stated value, different from an optional left unset, and has to come through as 0.
  stated.blue_fuzz = 0;
  const CffHints h = cff_private_values(font_with_o(-10), "m01", glyphs, stated);
  EXPECT_EQ(h.blue_values, (std::vector<Zone>{{-12, 0}, {500, 512}, {700, 712}}));
  // The metrics would give a zone below the baseline, but stated blue values switch off measuring
  // for this list as well.
  EXPECT_TRUE(h.other_blues.empty());
  EXPECT_EQ(h.family_other_blues, (std::vector<Zone>{{-250, -240}}));
  EXPECT_EQ(h.stem_snap_h, (std::vector<std::int32_t>{40, 44}));
  EXPECT_EQ(h.std_hw, 40);
  EXPECT_EQ(h.std_vw, 200);  // no vertical snap stated: measured
  EXPECT_EQ(h.blue_fuzz, 0.0);
  EXPECT_EQ(h.blue_scale, 0.0625);  // unstated: 3 / 4 of the inverse of the tallest zone (12)
  // Only snap widths stated: the zones are measured.
  StatedHints stems_only;
  stems_only.stem_snap_v = std::vector<double>{90};
  const CffHints m = cff_private_values(font_with_o(-10), "m01", glyphs, stems_only);
  EXPECT_EQ(m.blue_values.front(), (Zone{-10, 0}));
  EXPECT_EQ(m.std_vw, 90);
  // Snap widths stated out of order are written in increasing order, the
  // first stated still the standard width.
  StatedHints unsorted;
  // Stated widths are rounded to whole units, 60.6 to 61, and sorted for the snap list; the
  // standard width is taken from the stated order, hence 80.
  unsorted.stem_snap_h = std::vector<double>{80, 40, 60.6};
  unsorted.stem_snap_v = std::vector<double>{90, 70};
  const CffHints u = cff_private_values(font_with_o(-10), "m01", glyphs, unsorted);
  EXPECT_EQ(u.stem_snap_h, (std::vector<std::int32_t>{40, 61, 80}));
  EXPECT_EQ(u.stem_snap_v, (std::vector<std::int32_t>{70, 90}));
  EXPECT_EQ(u.std_hw, 80);
  EXPECT_EQ(u.std_vw, 90);
}

}  // namespace
}  // namespace quillora
