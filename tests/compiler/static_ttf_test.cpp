/*
 * Checks the cubic-to-quadratic conversion on its own, then the glyph preparation and the finished
 * font bytes. The font tests start from the fixture's small font, often with one value changed,
 * and pass it to prepare_tt_glyphs to inspect the glyph list or to build_static_ttf to inspect
 * bytes and error text. Glyphs are often looked up by position, so adding or reordering fixture
 * glyphs shifts the indices used here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "compiler/tables/tables.h"
#include "compiler/ttf/build_static.h"
#include "compiler/ttf/cu2qu.h"
#include "compiler/ttf/tt_glyph.h"
#include "compiler/static_ttf_fixture.h"

using namespace quillora::compiler;

TEST(Cu2qu, SplinesStayWithinTheTolerance) {
  const Cubic quarter{{{300, 0}, {300, 165.7}, {165.7, 300}, {0, 300}}};
  for (double tol : {1.0, 0.1, 0.01}) {
    auto spline = cubic_to_quadratic(quarter, tol);
    ASSERT_FALSE(spline.empty());
    // Sample the quadratic spline and compare with the circle the cubic draws.
    std::vector<Pt> on{quarter[0]};
    // The spline holds only off-curve control points; the on-curve point between two neighbours is
    // implied at their midpoint, as in TrueType outlines. Piece i therefore runs from on[i] to
    // on[i + 1] with spline[i] as its control, and on ends up one longer than spline.
    for (size_t i = 0; i + 1 < spline.size(); ++i) on.push_back({(spline[i].x + spline[i + 1].x) / 2, (spline[i].y + spline[i + 1].y) / 2});
    on.push_back(quarter[3]);
    // Distance of the spline's samples from the cubic, densely sampled.
    std::vector<Pt> dense;
    for (int i = 0; i <= 4000; ++i) {
      double t = i / 4000.0, u = 1 - t;
      dense.push_back({u * u * u * quarter[0].x + 3 * u * u * t * quarter[1].x + 3 * u * t * t * quarter[2].x + t * t * t * quarter[3].x,
                       u * u * u * quarter[0].y + 3 * u * u * t * quarter[1].y + 3 * u * t * t * quarter[2].y + t * t * t * quarter[3].y});
    }
    double worst = 0;
    for (size_t i = 0; i < spline.size(); ++i)
      for (double t = 0; t <= 1; t += 0.05) {
        double u = 1 - t;
        double x = u * u * on[i].x + 2 * u * t * spline[i].x + t * t * on[i + 1].x;
        double y = u * u * on[i].y + 2 * u * t * spline[i].y + t * t * on[i + 1].y;
        // Distance to the polyline through the samples (their chords stray by under 1e-5).
        double nearest = 1e9;
        for (size_t k = 0; k + 1 < dense.size(); ++k) {
          const Pt& p0 = dense[k];
          const Pt& p1 = dense[k + 1];
          double vx = p1.x - p0.x, vy = p1.y - p0.y;
          // The projection is clamped to 0..1 so that the nearest point lies on the chord itself
          // and not on its extension. The division needs neighbouring samples to differ, which
          // holds for this quarter arc.
          double f = std::clamp(((x - p0.x) * vx + (y - p0.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(x - p0.x - f * vx, y - p0.y - f * vy));
        }
        worst = std::max(worst, nearest);
      }
    // The fixed 0.01 is slack on top of the tolerance: for tol 0.1 the worst sample may stray by
    // just under 0.11.
    EXPECT_LT(worst, tol + 0.01) << tol;
  }
  // A straight cubic's end tangents never cross: two pieces, as fontmake makes it.
  const auto straight = cubic_to_quadratic({{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}, 1);
  ASSERT_EQ(straight.size(), 2u);
  // The halves run from 0 to 15 and from 15 to 30, with each control in the middle: 7.5 and 22.5,
  // whose midpoint gives back the joint at 15.
  EXPECT_DOUBLE_EQ(straight[0].x, 7.5);
  EXPECT_DOUBLE_EQ(straight[1].x, 22.5);
  // Corresponding segments of two masters get the same number of points.
  auto both = cubics_to_quadratic({quarter, Cubic{{{100, 0}, {100, 55}, {55, 100}, {0, 100}}}}, 1);
  EXPECT_EQ(both[0].size(), both[1].size());
}

TEST(StaticTtf, GlyphPreparation) {
  auto glyphs = prepare_tt_glyphs(fixtures::small_font(), {});
  ASSERT_TRUE(glyphs) << glyphs.error();
  std::vector<std::string> names;
  for (const auto& g : *glyphs) names.push_back(g.name);
  // .notdef is added in front, so space moves from input index 0 to 1. The skipped _part drops out
  // at input index 6, so from B on input and output indices agree again: B is 7 in both.
  EXPECT_EQ(names, (std::vector<std::string>{".notdef", "space", "A", "O", "acute", "Aacute", "Abar", "B", "smile"}));
  const TtGlyph& a = (*glyphs)[2];
  ASSERT_EQ(a.contours.size(), 1u);
  // Clockwise now, starting at the same point.
  EXPECT_EQ(a.contours[0][0].x, 50);
  // The fixture's square goes from (50, 0) to (550, 0) next. Reversed with its first point kept,
  // it goes to (50, 700) instead.
  EXPECT_EQ(a.contours[0][1].x, 50);
  EXPECT_EQ(a.contours[0][1].y, 700);
  EXPECT_EQ((*glyphs)[5].components.size(), 2u);   // Aacute stays a composite
  EXPECT_EQ((*glyphs)[6].contours.size(), 2u);     // Abar: outline and component become one simple glyph
  EXPECT_TRUE((*glyphs)[6].components.empty());
  EXPECT_EQ((*glyphs)[7].contours.size(), 1u);     // B: its skipped component is drawn in
  // The _part square starts at x 0 and B's component shifts it by 20.
  EXPECT_EQ((*glyphs)[7].contours[0][0].x, 20);
  // The composite's box covers its placed components: acute reaches 800, above A's 700, and its
  // vertical offset is 0.
  EXPECT_EQ((*glyphs)[5].box.y_max, 800);
  auto cmap = character_map(*glyphs);
  EXPECT_EQ(cmap.at(0x41), 2u);  // claimed by A first, B does not take it
  EXPECT_EQ(cmap.at(0x42), 7u);

  auto input = fixtures::small_font();
  // These indices count the input glyphs, which have no .notdef: 4 is Aacute and 3 is acute. This
  // line makes Aacute refer to itself; the next closes the loop through acute, which Aacute
  // already uses.
  input.glyphs[4].components.push_back({"Aacute"});  // Aacute → acute → Aacute
  input.glyphs[3].components.push_back({"Aacute"});
  auto cyclic = prepare_tt_glyphs(input, {});
  EXPECT_FALSE(cyclic);
}

TEST(StaticTtf, BytesAreReproducible) {
  BuildOptions o;
  // A fixed timestamp keeps the clock out of the comparison of the two builds.
  o.timestamp = 1700000000;
  auto a = build_static_ttf(fixtures::small_font(), o);
  auto b = build_static_ttf(fixtures::small_font(), o);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(*a, *b);
  // The first two bytes of the sfnt version 0x00010000, which marks a font with TrueType outlines.
  EXPECT_EQ((*a)[0], 0);
  EXPECT_EQ((*a)[1], 1);
}

TEST(StaticTtf, VerticalTablesOnlyWithTheThreeVheaValues) {
  // Reads the tags straight from the sfnt table directory: the big-endian table count is at bytes
  // 4 and 5, and 16-byte records start at byte 12, each beginning with its four-letter tag. The
  // second tag is thus at bytes 28 to 31. A failed build gives an empty set, which the last check
  // of this test would reject.
  const auto tags = [](const StaticFontInput& in) {
    auto bytes = build_static_ttf(in, {});
    std::set<std::string> out;
    if (!bytes) return out;
    const uint16_t count = static_cast<uint16_t>((*bytes)[4] << 8 | (*bytes)[5]);
    for (uint16_t i = 0; i < count; ++i) out.insert(std::string(bytes->begin() + 12 + 16 * i, bytes->begin() + 16 + 16 * i));
    return out;
  };
  StaticFontInput in = fixtures::small_font();
  in.vhea_ascender = 500;
  in.vhea_descender = -500;
  EXPECT_FALSE(tags(in).count("vhea"));  // the line gap is missing
  // Zero counts as a stated value: what matters is that the line gap is set, not its size.
  in.vhea_line_gap = 0;
  const auto with = tags(in);
  EXPECT_TRUE(with.count("vhea") && with.count("vmtx"));
}

// Values a table field cannot hold end the build with an error that names the
// glyph and the value; nothing is wrapped into a smaller number.
TEST(StaticTtf, ValuesBeyondTheirFieldsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(StaticFontInput&)> change;
    const char* message;
  };
  // The name must exist in the font, since the found iterator is dereferenced directly. The
  // reference stays valid only while the glyph vector is not resized.
  const auto glyph = [](StaticFontInput& in, const char* name) -> InputGlyph& {
    return *std::find_if(in.glyphs.begin(), in.glyphs.end(), [&](const InputGlyph& g) { return g.name == name; });
  };
  // Some values fit one by one and fail only once combined. Points at -30000 and 30000 are both in
  // range, but their difference of 60000 is not. Aacute's offset of 32000 fits, yet A's right edge
  // of 550 scaled by 1.9 adds 1045 and gives xMax 33045. The caret run is the rise of 1000 times
  // the tangent of 89.999 degrees, about 57295779.5.
  const std::vector<Case> cases = {
      {"a point beyond 16 bits", [&](auto& in) { glyph(in, "A").contours[0].points[1].x = 40127; },
       "glyphe A : coordonnée x 40127 hors des limites du format (-32768 à 32767)"},
      {"a point far beyond any integer", [&](auto& in) { glyph(in, "A").contours[0].points[2].y = 1e43; },
       "glyphe A : coordonnée y 1e+43 hors des limites du format (-32768 à 32767)"},
      {"a point that is not a number", [&](auto& in) { glyph(in, "A").contours[0].points[2].x = std::nan(""); },
       "glyphe A : coordonnée x nan hors des limites du format (-32768 à 32767)"},
      {"two points further apart than 16 bits",
       [&](auto& in) { glyph(in, "A").contours[0] = fixtures::square(-30000, 0, 30000, 700); },
       "glyphe A : écart x entre deux points 60000 hors des limites du format (-32768 à 32767)"},
      {"more points than endPtsOfContours counts",
       [&](auto& in) {
         auto& points = glyph(in, "A").contours[0].points;
         points.clear();
         // The coordinates cycle through 0 to 499 and 0 to 6, so they and their differences stay
         // in range and the point count is the only limit exceeded.
         for (int i = 0; i < 70000; ++i) points.push_back({static_cast<double>(i % 500), static_cast<double>(i % 7), PointType::Line});
       },
       "glyphe A : nombre de points 70000 hors des limites du format (0 à 65535)"},
      {"an advance beyond 16 bits", [&](auto& in) { glyph(in, "O").advance = 70000; },
       "glyphe O : avance 70000 hors des limites du format (0 à 65535)"},
      {"a negative advance", [&](auto& in) { glyph(in, "O").advance = -20; },
       "glyphe O : avance -20 hors des limites du format (0 à 65535)"},
      {"a composite scaled beyond its box",
       [&](auto& in) { glyph(in, "Aacute").components[0] = {"A", 1.9, 0, 0, 1.9, 32000, 0}; },
       "glyphe Aacute : xMax 33045 hors des limites du format (-32768 à 32767)"},
      {"a typographic ascender beyond 16 bits", [](auto& in) { in.typo_ascender = 40000; },
       "OS/2 sTypoAscender 40000 hors des limites du format (-32768 à 32767)"},
      {"an upright italic angle", [](auto& in) { in.italic_angle = -89.999; },
       "hhea caretSlopeRun (angle de l'italique) 57295779.5"},
      {"a version beyond 16.16", [](auto& in) { in.version_major = 40000; },
       "head fontRevision (version) 40000 hors des limites du format (-32768 à moins de 32768)"},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh copy, so no earlier change can cause the error being checked.
    StaticFontInput in = fixtures::small_font();
    c.change(in);
    auto bytes = build_static_ttf(in, {});
    ASSERT_FALSE(bytes) << c.what;
    // Only the start of the error is compared, up to the length of the expected text, so a message
    // may carry on after it.
    EXPECT_EQ(bytes.error().substr(0, std::string_view(c.message).size()), c.message) << c.what;
  }
  // In English the field is named in English too.
  StaticFontInput wide = fixtures::small_font();
  glyph(wide, "O").advance = 70000;
  BuildOptions english;
  english.lang = quillora::Lang::En;
  auto refused = build_static_ttf(wide, english);
  ASSERT_FALSE(refused);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(refused.error().rfind("glyph O: advance 70000", 0), 0u) << refused.error();
  // A component offset beyond 16 bits is drawn into the glyph, which fits.
  StaticFontInput in = fixtures::small_font();
  glyph(in, "acute").contours[0] = fixtures::square(30000, 720, 30100, 800);
  glyph(in, "Aacute").components[1].dx = -40000;
  auto glyphs = prepare_tt_glyphs(in, {});
  ASSERT_TRUE(glyphs) << glyphs.error();
  // The offset of -40000 is below -32768, so Aacute cannot stay a composite. Drawn in, acute's
  // 30000 to 30100 lands at -10000 to -9900, and together with A's 50 to 550 the box spans -10000
  // to 550.
  EXPECT_TRUE((*glyphs)[5].components.empty());
  EXPECT_EQ((*glyphs)[5].box.x_min, -10000);
  EXPECT_EQ((*glyphs)[5].box.x_max, 550);
}
