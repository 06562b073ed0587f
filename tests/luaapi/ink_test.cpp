// The ink measurements, letter rules and zones as script functions.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "api_fixture.h"
#include "core/rules/zones.h"

namespace quillora::lua {
namespace {

// The stem of n stands between x 50 and 130, so a cut at y = 100 gives one run 80 wide, while a
// cut at x = 900 misses the ink and gives an empty table. Aacute is drawn with components, and its
// cut at x = 10 still finds ink from 0 to 700. A layer the glyph lacks is no error: the cut is
// empty and the thickness nil.
TEST(ApiInk, MeasurementsOfTheFilledOutline) {
  const Font font = api_font();
  // The point given need not lie on an edge: (90, 250) is inside the stem and gets the edges at 50
  // and 130, (300, 250) is off the ink and gets nil, and (90, -10), just under the outline, picks
  // the foot from (50, 0) to (130, 0).
  EXPECT_EQ(output_of(font,
                      "local c = ink_cut('n', 'm01', {y = 100})\n"
                      "print(#c, c[1].a, c[1].b, c[1].width, #ink_cut('n', 'm01', {x = 900}))\n"
                      "local v = ink_cut('Aacute', 'm01', {x = 10})\nprint(#v, v[1].a, v[1].b)\n"
                      "local t = ink_thickness('n', 'm01', 90, 250)\n"
                      "print(t.value, t.angle, t.a.x, t.b.x, ink_thickness('n', 'm01', 300, 250))\n"
                      "local k = ink_corners('A', 'm01')\n"
                      "print(#k, k[1].contour, k[1].x, k[1].y, k[1].angle, k[2].dir_in, k[2].dir_out)\n"
                      "local e = ink_stroke_end('n', 'm01', 90, -10)\n"
                      "print(e.a.x, e.a.y, e.b.x, e.b.y, e.width, e.angle, e.skew)\n"
                      "print(#ink_cut('A', '{wght=500}', {y = 10}), ink_thickness('A', '{wght=500}', 1, 1))"),
            "1\t50\t130\t80\t0\n"
            "1\t0\t700\n"
            "80\t0\t50\t130\tnil\n"
            "4\t1\t0\t0\t90\t0\t90\n"
            "50\t0\t130\t0\t80\t0\t0\n"
            "0\tnil\n");
}

TEST(ApiInk, LetterRulesAndZones) {
  const Font font = api_font();
  // The expected text comes from measure_zones, so the script is held to the C++ result and no
  // figures are fixed here.
  const auto zones = measure_zones(font, "m01");
  std::string want_zones;
  for (const AlignmentZone& z : zones) want_zones += fmt::format("{} {} {} {}\n", z.name, z.flat, z.round, z.n_flat);
  std::string zone_script = "local z = zones('m01')\n";
  // Each name is spliced in as a field of z, so it has to be a plain Lua identifier.
  // math.tointeger gives nil for a number with a fraction.
  for (const AlignmentZone& z : zones)
    zone_script += fmt::format("print('{0}', math.tointeger(z.{0}.flat), math.tointeger(z.{0}.round), z.{0}.n_flat)\n",
                               z.name);
  std::string printed = output_of(font, zone_script);
  // print puts tabs between its arguments, while the expected lines have spaces.
  for (char& c : printed)
    if (c == '\t') c = ' ';
  EXPECT_EQ(printed, want_zones);
  EXPECT_EQ(output_of(font, "local r = rule_check('m01')\nprint(r.lower, #r.stems, #r.shapes, #zone_check('m01'))"),
            "80\t0\t0\t0\n");
  // The stem widens about its centre at 90: (84 - 80) / 2 = 2, so the edges go from 50 and 130 to
  // 48 and 132.
  const ScriptOutcome moved = run_on(font, "local s = rule_stems('m01', {lower = 84})\nprint(s.done, s.ok, s.skipped)");
  ASSERT_TRUE(moved.ok()) << moved.message;
  EXPECT_EQ(moved.output, "1\t0\t0\n");
  ASSERT_TRUE(moved.font);
  const auto& n = moved.font->glyphs[*glyph_index(*moved.font, "n")]->layers.at("m01").contours[0].nodes;
  EXPECT_EQ(n[0].x, 48);
  EXPECT_EQ(n[1].x, 132);
  // This run starts again from the unmoved font. With no target given, the stem already fits and
  // done stays 0.
  const ScriptOutcome same = run_on(font, "print(rule_stems('m01').done)");
  EXPECT_EQ(same.output, "0\n");
}

// Each entry holds a call, then its French and its English message. The glyph and master named
// exist, so the argument alone causes the refusal. Both x and y, or neither, end in the same
// message.
TEST(ApiInk, ArgumentsAreCheckedBeforeTheFont) {
  expect_refusals(api_font(),
                  {
                      {"ink_cut('A', 'm01', {x = 1, y = 2})", "ink_cut : donnez soit x, soit y", "ink_cut: give either x or y"},
                      {"ink_cut('A', 'm01', {})", "ink_cut : donnez soit x, soit y", "ink_cut: give either x or y"},
                      {"ink_cut('A', 'm01', {z = 1})", "ink_cut : champ « z » inconnu (x, y)",
                       "ink_cut: unknown field \"z\" (x, y)"},
                      {"ink_thickness('A', 'm01', 1 / 0, 0)", "ink_thickness x : valeur non finie (inf)",
                       "ink_thickness x: non-finite value (inf)"},
                      {"ink_corners('A', 'm01', 180)", "ink_corners angle : 180 hors de 1 à 179",
                       "ink_corners angle: 180 outside 1 to 179"},
                      {"ink_corners('A', 'm01', 0)", "ink_corners angle : 0 hors de 1 à 179",
                       "ink_corners angle: 0 outside 1 to 179"},
                      {"rule_check('m01', {stem_tol = 5, extra = 1})",
                       "rule_check : champ « extra » inconnu (stem_tol, min_shape)",
                       "rule_check: unknown field \"extra\" (stem_tol, min_shape)"},
                      {"rule_check('m01', {min_shape = 1.5})", "rule_check min_shape : 1.5 hors de 0 à 1",
                       "rule_check min_shape: 1.5 outside 0 to 1"},
                      {"rule_stems('m01', {lower = 0})", "rule_stems lower : 0 hors de 1 à 1000",
                       "rule_stems lower: 0 outside 1 to 1000"},
                      {"zone_check('m01', 2000)", "zone_check tolerance : 2000 hors de 0 à 1000",
                       "zone_check tolerance: 2000 outside 0 to 1000"},
                  });
}

}  // namespace
}  // namespace quillora::lua
