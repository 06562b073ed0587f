/*
 * Checks metric keys, short formulas such as "=H+10" that tie a glyph's sidebearings or width to
 * another glyph. The tests follow a key from text to parsed form, to its value in a master, to the
 * list of mismatches, and finally to the update that corrects them in repeated rounds. A key that
 * cannot be parsed or evaluated yields an empty optional and is passed over. The function behind
 * "auto" keys is installed globally, so a test that sets it must clear it again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/model/outline.h"
#include "core/outline/metric_keys.h"
#include "outline_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A glyph whose "m01" outline spans x from `left` to `width - right`.
Glyph spaced(std::string name, double left, double right, double width = 600) {
  // For left 50, right 60 and width 600 the square is stretched to run from x = 50 to 540. Nodes 0
  // and 3 form its left edge, 1 and 2 its right.
  Glyph g = new_glyph(std::move(name));
  Layer& layer = g.layers["m01"];
  layer.width = width;
  Contour c = square(0, 0, 100);
  c.nodes[1].x = c.nodes[2].x = width - right;
  c.nodes[0].x = c.nodes[3].x = left;
  layer.contours.push_back(c);
  return g;
}

Layer& layer_of(Font& font, std::string_view name) {
  // The name must be in the font, because the index is dereferenced unchecked.
  return edit_glyph(font, *glyph_index(font, name)).layers["m01"];
}

std::pair<double, double> sides_of(const Font& font, std::string_view name) {
  // Needs a glyph with an outline; without one there are no sidebearings to dereference.
  return *sidebearings(font, glyph_by_name(font, name)->layers.at("m01"), "m01");
}

struct ParseCase {
  const char* text;
  std::optional<MetricKey> key;
};

TEST(MetricKeys, ParseTable) {
  using Op = MetricKeyOperation;
  // One leading "=" is taken off, so "==H" names "=H". After the first operator there must be
  // exactly one finite number, which may carry its own sign. An operator with no name before it is
  // part of the name, as in "+5". The word auto matches in either case but keeps its spelling. The
  // trailing flags of the key are opposite side and auto.
  const ParseCase cases[] = {
      {"H", std::nullopt},
      {"=", std::nullopt},
      {"=|", std::nullopt},
      {"  =|  ", std::nullopt},
      {"==H", MetricKey{"=H"}},
      {"  =  H \t", MetricKey{"H"}},
      {"=H+10", MetricKey{"H", Op::Add, 10}},
      {"=H - 5", MetricKey{"H", Op::Subtract, 5}},
      {"=|n*0.9", MetricKey{"n", Op::Multiply, 0.9, true}},
      {"=H+-10", MetricKey{"H", Op::Add, -10}},
      {"=H-+2.5e1", MetricKey{"H", Op::Subtract, 25}},
      {"=H+ten", std::nullopt},
      {"=H+10*2", std::nullopt},
      {"=H+", std::nullopt},
      {"=H+inf", std::nullopt},
      {"=H+ +1", MetricKey{"H", Op::Add, 1}},
      {"=+5", MetricKey{"+5"}},
      {"=auto", MetricKey{"auto", Op::None, 0, false, true}},
      {"=|AuTo", MetricKey{"AuTo", Op::None, 0, true, true}},
      {"=autos", MetricKey{"autos"}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parse_metric_key(c.text), c.key) << c.text;
}

TEST(MetricKeys, ValueOfSideKeys) {
  Font font = font_with({spaced("H", 50, 60), spaced("o", 30, 40), new_glyph("empty"), spaced("n", 10, 10)});
  // Glyph 2 is "empty": it gets a width but no outline, so its sides still have no value.
  edit_glyph(font, 2).layers["m01"].width = 500;
  const Glyph& n = *glyph_by_name(font, "n");
  auto value = [&](const char* text, bool left) {
    // The parse result is dereferenced, so the texts below must be valid keys.
    return metric_key_value(font, "m01", n, *parse_metric_key(text), left);
  };
  EXPECT_EQ(value("=H", true), 50);
  EXPECT_EQ(value("=H", false), 60);
  EXPECT_EQ(value("=|o", true), 40);  // o's right side
  EXPECT_EQ(value("=|o", false), 30);
  EXPECT_EQ(value("=H+10", true), 60);
  EXPECT_EQ(value("=o*1.25", true), 38);  // 37.5 rounds away from zero
  EXPECT_EQ(value("=o*-1.25", true), -38);
  EXPECT_EQ(value("=o*1e308", true), std::nullopt);  // 30 × 1e308 overflows
  EXPECT_EQ(value("=nothing", true), std::nullopt);
  EXPECT_EQ(value("=empty", true), std::nullopt);
  EXPECT_EQ(metric_key_value(font, "m02", n, *parse_metric_key("=H"), true), std::nullopt);
}

TEST(MetricKeys, CheckRoundsBeforeComparingAndKeepsSideOrder) {
  Font font = font_with({spaced("H", 40, 50), spaced("a", 40.4, 50), spaced("b", 40.6, 70, 700)});
  for (const char* name : {"a", "b"}) {
    // The keys are set width first to show that the report has its own order: left, right, width.
    layer_of(font, name).width_key = "=H";
    layer_of(font, name).rsb_key = "=H";
    layer_of(font, name).lsb_key = "=H";
  }
  layer_of(font, "a").width = 600;
  // Each entry gives the key's value, then the measured one, both rounded. For a, 40.4 rounds to
  // 40 and agrees with H; for b, 40.6 becomes 41 and does not.
  const std::vector<MetricKeyMismatch> expected = {
      {"b", "gauche", 40, 41}, {"b", "droite", 50, 70}, {"b", "chasse", 600, 700}};
  EXPECT_EQ(evaluate_metric_keys(font, "m01"), expected);
  EXPECT_EQ(evaluate_metric_keys(font, "m01", "b"), expected);
  EXPECT_TRUE(evaluate_metric_keys(font, "m01", "a").empty());
  EXPECT_TRUE(evaluate_metric_keys(font, "m02").empty());
}

TEST(MetricKeys, KeysThatYieldNothingAreNeverReported) {
  Font font = font_with({spaced("H", 40, 50), spaced("a", 0, 0), new_glyph("space"), spaced("b", 0, 0)});
  layer_of(font, "space").width = 200;
  layer_of(font, "a").lsb_key = "=missing";
  layer_of(font, "a").rsb_key = "=space";  // no outline
  layer_of(font, "a").width_key = "=auto";
  layer_of(font, "b").lsb_key = "=H+ten";  // not a key
  layer_of(font, "b").width_key = "=H*1e308";  // overflows
  // An empty glyph's side key is skipped; its width key still counts.
  layer_of(font, "space").lsb_key = "=H";
  layer_of(font, "space").width_key = "=H*0.5";
  // H is 600 wide, so the key asks for 300 where the glyph has 200.
  const std::vector<MetricKeyMismatch> expected = {{"space", "chasse", 300, 200}};
  EXPECT_EQ(evaluate_metric_keys(font, "m01"), expected);
}

// Returns the spacing parameters themselves as left and right side, so a result shows which
// parameters arrived. The glyph "none" plays the case where nothing can be measured.
std::optional<std::pair<double, double>> fixed_auto(const Font&, const Glyph& glyph, std::string_view,
                                                    const SpacingParams& params) {
  if (glyph.name == "none") return std::nullopt;
  return std::pair{params.space, params.depth};
}

TEST(MetricKeys, AutoKeysAskTheSpacingMeasurement) {
  Font font = font_with({spaced("a", 0, 0), spaced("none", 0, 0)});
  const auto key = *parse_metric_key("=|auto+1");
  EXPECT_EQ(metric_key_value(font, "m01", *font.glyphs[0], key, true), std::nullopt);  // nothing installed
  set_auto_sidebearings(fixed_auto);
  // Without spacing of its own the font uses default parameters: 60 + 1 on the left, 15 + 1 on the
  // right.
  EXPECT_EQ(metric_key_value(font, "m01", *font.glyphs[0], key, true), 61);   // opposite flag ignored
  EXPECT_EQ(metric_key_value(font, "m01", *font.glyphs[0], key, false), 16);
  // Parameters stored in the font replace the defaults, so the left side becomes 80 + 1.
  font.spacing = SpacingParams{80, 20};
  EXPECT_EQ(metric_key_value(font, "m01", *font.glyphs[0], key, true), 81);
  EXPECT_EQ(metric_key_value(font, "m01", *font.glyphs[1], key, true), std::nullopt);
  // Clears the global function; the first check of this test relies on none being installed.
  set_auto_sidebearings(nullptr);
}

TEST(MetricKeys, UpdateSettlesAChainAndKeepsTheOtherSide) {
  // a is keyed to b, b to c, c's width to a's: a takes b's old value in the
  // first round and the settled one in the second, which widens a again, so
  // c's width follows in the third round; the fourth finds nothing.
  Font font = font_with({spaced("a", 5, 15), spaced("b", 10, 20), spaced("c", 20, 30)});
  layer_of(font, "a").lsb_key = "=b";
  layer_of(font, "b").lsb_key = "=c+10";
  // This reads c's left side, 20, which b's right side already equals. It stays true because
  // changing c's width leaves c's left side alone.
  layer_of(font, "b").rsb_key = "=|c";
  layer_of(font, "c").width_key = "=a*2";
  // Corrections per round are 3 + 2 + 1. Setting a left side moves the outline and widens the
  // glyph: a goes from 600 to 605, then 625, and c follows with 1200, 1210 and 1250.
  EXPECT_EQ(update_metrics_from_keys(font, "m01"), 6u);
  EXPECT_EQ(sides_of(font, "a"), std::pair(30.0, 15.0));
  EXPECT_EQ(sides_of(font, "b"), std::pair(30.0, 20.0));
  EXPECT_EQ(glyph_by_name(font, "c")->layers.at("m01").width, 1250);
  EXPECT_TRUE(evaluate_metric_keys(font, "m01").empty());
  EXPECT_EQ(update_metrics_from_keys(font, "m01"), 0u);
}

TEST(MetricKeys, ACycleStopsAfterSixRounds) {
  Font font = font_with({spaced("a", 0, 0), spaced("b", 0, 0)});
  layer_of(font, "a").lsb_key = "=b+10";
  layer_of(font, "b").lsb_key = "=a+10";
  // Two corrections in each of six rounds; the limit is what ends the loop, since each fix puts
  // the other glyph's key out again.
  EXPECT_EQ(update_metrics_from_keys(font, "m01"), 12u);
  // Each round checks both before correcting either: both gain 10 a round.
  EXPECT_EQ(sides_of(font, "a").first, 60);
  // If a were corrected before b was checked, b would reach 20 in the first round and the two
  // would differ.
  EXPECT_EQ(sides_of(font, "b").first, 60);
}

}  // namespace
