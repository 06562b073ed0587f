#include <gtest/gtest.h>

#include "cff_paths.h"
#include "compiler/tables/cff.h"

namespace quillora::compiler {
namespace {

void append_path(CffPath& to, const CffPath& from) { to.insert(to.end(), from.begin(), from.end()); }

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
  for (Case c : {Case{5, 0}, Case{8, 1}, Case{300, 1}, Case{301, 0}})
    EXPECT_EQ(glyph_stems(rect_path(0, 0, 400, c.height)).horizontal.size(), c.stems) << c.height;
  // Edges shorter than 12 make no stem.
  EXPECT_TRUE(glyph_stems(rect_path(0, 0, 11, 100)).horizontal.empty());
  // Curved edges make none either.
  const CffPath curved = {{ufo::PathVerb::Move, {{{0, 0}}}},
                          {ufo::PathVerb::Cubic, {{{30, -10}, {70, -10}, {100, 0}}}},
                          {ufo::PathVerb::Line, {{{100, 50}}}},
                          {ufo::PathVerb::Cubic, {{{70, 60}, {30, 60}, {0, 50}}}},
                          {ufo::PathVerb::Close, {}}};
  EXPECT_TRUE(glyph_stems(curved).horizontal.empty());
}

TEST(GlyphStems, NearDuplicatesAndLimit) {
  CffPath two;
  append_path(two, rect_path(0, 100, 50, 180));
  append_path(two, rect_path(200, 101, 250, 182));
  EXPECT_EQ(glyph_stems(two).horizontal.size(), 1u);
  CffPath many;
  for (int i = 0; i < 60; ++i) append_path(many, rect_path(0, i * 40, 100, i * 40 + 20));
  const auto stems = glyph_stems(many).horizontal;
  ASSERT_EQ(stems.size(), kMaxGlyphStems);
  EXPECT_EQ(stems.back().position, 47 * 40);
}

TEST(StemSnap, FrequencyOrder) {
  EXPECT_EQ(stem_snap_widths({{80, 10}, {82, 10}, {90, 3}}), (std::vector<std::int32_t>{80, 82, 90}));
  std::map<std::int32_t, std::size_t> counts;
  for (int w = 1; w <= 20; ++w) counts[w * 10] = w;
  const auto widths = stem_snap_widths(counts);
  ASSERT_EQ(widths.size(), 12u);
  EXPECT_EQ(widths.front(), 90);  // the 12 most frequent: 90 … 200
  EXPECT_TRUE(stem_snap_widths({}).empty());
}

// A new font's metrics, with the bottom of its "o" when it has one.
ZoneMetrics font_with_o(std::optional<double> o_bottom) { return {500, 700, 800, -200, o_bottom}; }

TEST(CffPrivateValues, ZonesFromMetricsAndOvershoot) {
  ZoneMetrics f = font_with_o(-10);
  CffHints h = cff_private_values(f, {});
  EXPECT_EQ(h.blue_values, (std::vector<Zone>{{-10, 0}, {500, 510}, {700, 710}, {800, 810}}));
  EXPECT_EQ(h.other_blues, (std::vector<Zone>{{-210, -200}}));
  f.ascender = 715;
  EXPECT_EQ(cff_private_values(f, {}).blue_values.size(), 3u);
  for (auto [bottom, overshoot] : {std::pair{-12.4, 12}, {-75.0, 10}, {0.0, 10}})
    EXPECT_EQ(cff_private_values(font_with_o(bottom), {}).blue_values[0].bottom, -overshoot) << bottom;
  EXPECT_EQ(cff_private_values(font_with_o(std::nullopt), {}).blue_values[0].bottom, -10);
}

TEST(CffPrivateValues, StandardWidthsPreferTheSmallerOnATie) {
  std::vector<CffGlyph> glyphs;
  for (int i = 0; i < 10; ++i) glyphs.push_back({"a", rect_path(0, 0, 200, 80)});
  for (int i = 0; i < 10; ++i) glyphs.push_back({"b", rect_path(0, 0, 200, 82)});
  const CffHints h = cff_private_values(font_with_o(std::nullopt), glyphs);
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
  stated.blue_fuzz = 0;
  const CffHints h = cff_private_values(font_with_o(-10), glyphs, stated);
  EXPECT_EQ(h.blue_values, (std::vector<Zone>{{-12, 0}, {500, 512}, {700, 712}}));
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
  const CffHints m = cff_private_values(font_with_o(-10), glyphs, stems_only);
  EXPECT_EQ(m.blue_values.front(), (Zone{-10, 0}));
  EXPECT_EQ(m.std_vw, 90);
  // Snap widths stated out of order are written in increasing order, the
  // first stated still the standard width.
  StatedHints unsorted;
  unsorted.stem_snap_h = std::vector<double>{80, 40, 60.6};
  unsorted.stem_snap_v = std::vector<double>{90, 70};
  const CffHints u = cff_private_values(font_with_o(-10), glyphs, unsorted);
  EXPECT_EQ(u.stem_snap_h, (std::vector<std::int32_t>{40, 61, 80}));
  EXPECT_EQ(u.stem_snap_v, (std::vector<std::int32_t>{70, 90}));
  EXPECT_EQ(u.std_hw, 80);
  EXPECT_EQ(u.std_vw, 90);
}

// The stems are measured on the outline its caller merged, where it does.
TEST(GlyphStems, MeasuredOnTheMergedOutline) {
  CffPath crossed = rect_path(0, 0, 400, 80);
  append_path(crossed, rect_path(0, 40, 400, 120));
  EXPECT_EQ(glyph_stems(crossed).horizontal, (std::vector<Stem>{{0, 80}, {40, 40}}));
  const OverlapMerger merge = [](const CffPath&) -> std::optional<CffPath> { return rect_path(0, 0, 400, 120); };
  EXPECT_EQ(glyph_stems(crossed, merge).horizontal, (std::vector<Stem>{{0, 120}}));
}

}  // namespace
}  // namespace quillora::compiler
