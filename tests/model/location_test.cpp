/*
 * Checks location keys, axis arithmetic, the choice of the nearest master and glyph substitution
 * rules against tables of expected results. Keys are formatted, parsed and then sent both ways
 * with random values. Axis values pass through an optional design map to the normalised range from
 * -1 to 1, on which the master distances build. Applying rules rewrites the font it is given and
 * empties its rule list, so the rule tests build a new font for each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/model/location.h"
#include "model_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

// Tags come out sorted, opsz before wght though the first case lists them the other way. Negative
// zero loses its sign, and whole values beyond the signed 64-bit range stop at its ends, as 1e300
// does.
TEST(LocationKey, Format) {
  struct Case {
    Location location;
    std::string key;
  };
  const Case cases[] = {
      {{{"wght", 700}, {"opsz", 12.5}}, "{opsz=12.5,wght=700}"},
      {{}, "{}"},
      {{{"wght", -0.0}}, "{wght=0}"},
      {{{"wght", -100}}, "{wght=-100}"},
      {{{"wdth", 0.0000001}}, "{wdth=0.0000001}"},
      {{{"wdth", 650.25}}, "{wdth=650.25}"},
      {{{"x", 1e300}}, "{x=9223372036854775807}"},
      {{{"x", -1e300}}, "{x=-9223372036854775808}"},
      {{{"x", std::numeric_limits<double>::quiet_NaN()}}, "{x=NaN}"},
      {{{"x", std::numeric_limits<double>::infinity()}}, "{x=inf}"},
      {{{"x", -std::numeric_limits<double>::infinity()}}, "{x=-inf}"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_location_key(c.location), c.key);
  EXPECT_EQ(format_location_number(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(format_location_number(5e-324), "0." + std::string(323, '0') + "5");
}

// The opening brace must come first, while spaces around names and numbers inside are dropped and
// empty entries skipped. One entry without an equals sign or a readable decimal number rejects the
// whole key. A repeated name keeps its last value, and numbers outside the range of a double
// become infinity or 0.
TEST(LocationKey, Parse) {
  struct Case {
    std::string key;
    std::optional<Location> location;
  };
  const Case cases[] = {
      {" {wght=700}", std::nullopt},
      {"{wght = 700 , wdth=75}", Location{{"wdth", 75}, {"wght", 700}}},
      {"{wght=700,,}", Location{{"wght", 700}}},
      {"{,wght=700}", Location{{"wght", 700}}},
      {"{wght}", std::nullopt},
      {"{wght=bold}", std::nullopt},
      {"{wght=1e3}", Location{{"wght", 1000}}},
      {"{wght=+5}", Location{{"wght", 5}}},
      {"{wght=.5}", Location{{"wght", 0.5}}},
      {"{wght=Infinity}", Location{{"wght", std::numeric_limits<double>::infinity()}}},
      {"{wght=-INF}", Location{{"wght", -std::numeric_limits<double>::infinity()}}},
      {"{wght=1e999}", Location{{"wght", std::numeric_limits<double>::infinity()}}},
      {"{wght=1e-999}", Location{{"wght", 0}}},
      {"{wght=0x10}", std::nullopt},
      {"{wght=}", std::nullopt},
      {"{=5}", Location{{"", 5}}},
      {"{wght=1,wght=2}", Location{{"wght", 2}}},
      {"{}", Location{}},
      {"m01", std::nullopt},
      {"{", std::nullopt},
      {"}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_location_key(c.key), c.location) << c.key;
  // NaN differs from itself, so this result can't be compared in the table above.
  auto nan = parse_location_key("{wght=nan}");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->at("wght")));
}

TEST(LocationKey, RoundTripsWithoutExponents) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-12, 12);
  for (int i = 0; i < 2000; ++i) {
    double v = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
    // Whole numbers get their share of the cases; one rounded to -0.0 still passes, since it
    // equals the 0 read back.
    if (i % 5 == 0) v = std::round(v);
    Location loc{{"wght", v}, {"opsz", v / 3}};
    std::string key = format_location_key(loc);
    // Neither tag contains an e, so a hit here can come from a number alone.
    EXPECT_EQ(key.find_first_of("eE"), std::string::npos) << key;
    EXPECT_EQ(parse_location_key(key), loc) << key;
  }
}

TEST(Axes, UserToDesign) {
  Axis axis = new_axis("wght", "Weight", 100, 400, 900);
  EXPECT_EQ(axis_user_to_design(axis, 250), 250);
  axis.map = {{400, 80}};
  EXPECT_EQ(axis_user_to_design(axis, 250), 250);  // one pair: no effect
  axis.map = {{900, 200}, {100, 20}, {400, 80}};   // unsorted
  // The pairs are ordered by user value before use: 250 lies halfway from 100 to 400, so the
  // result is halfway from 20 to 80.
  EXPECT_EQ(axis_user_to_design(axis, 250), 50);
  EXPECT_EQ(axis_user_to_design(axis, 50), 20);
  EXPECT_EQ(axis_user_to_design(axis, 1000), 200);
  EXPECT_EQ(axis_user_to_design(axis, 650), 140);
  axis.map = {{100, 20}, {100, 50}, {400, 80}};  // a step: t = 0
  // The span between the equal user values has no width to divide by, so the earlier pair's 20
  // comes out.
  EXPECT_EQ(axis_user_to_design(axis, 100), 20);
}

// Each side of the default is scaled by its own length: 250 gives (250 - 400) / 300 = -0.5 and 650
// gives 250 / 500 = 0.5. With a map the same is done in design values, where 250 becomes 50 and
// (50 - 80) / 60 = -0.5. Limits out of order or a NaN give 0.
TEST(Axes, Normalize) {
  struct Case {
    Axis axis;
    double value;
    double normalized;
  };
  Axis plain = new_axis("wght", "Weight", 100, 400, 900);
  Axis mapped = plain;
  mapped.map = {{100, 20}, {400, 80}, {900, 200}};
  Axis at_min = new_axis("wdth", "Width", 100, 100, 200);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {plain, 250, -0.5},
      {plain, 650, 0.5},
      {plain, 1000, 1},
      {plain, 0, -1},
      {plain, 400, 0},
      {mapped, 250, -0.5},
      {at_min, 50, 0},
      {at_min, 150, 0.5},
      {new_axis("a", "", 900, 400, 100), 250, 0},  // min above max
      {new_axis("a", "", nan, 400, 900), 250, 0},
      {new_axis("a", "", 100, 400, nan), 650, 0},
      {new_axis("a", "", 100, nan, 900), 650, 0},
      {plain, nan, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalize_axis_value(c.axis, c.value), c.normalized)
        << c.axis.min << " " << c.axis.default_ << " " << c.axis.max << " at " << c.value;
}

TEST(Masters, NearestMaster) {
  Font font = new_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  font.masters[0].location["wght"] = 100;
  Master bold;
  bold.id = "m02";
  bold.location["wght"] = 900;
  font.masters.push_back(bold);
  // 400 normalises to 0: both masters lie at distance 1.
  EXPECT_EQ(nearest_master(font, {{"wght", 400}}).id, "m01");
  EXPECT_EQ(nearest_master(font, {{"wght", 700}}).id, "m02");
  // An axis the location leaves out counts as its default, which repeats the tie above; the
  // earlier master wins.
  EXPECT_EQ(nearest_master(font, {}).id, "m01");
  // The distance is squared and no root is taken: 650 is 0.5, bold is 1, and 0.5 * 0.5 = 0.25.
  EXPECT_EQ(location_distance(font.axes, bold, {{"wght", 650}}), 0.25);
}

TEST(Rules, ApplyAtLocation) {
  auto make = [] {
    Glyph a = new_glyph("a"), b = new_glyph("b"), c = new_glyph("c");
    a.layers["m01"].width = 1;
    b.layers["m01"].width = 2;
    c.layers["m01"].width = 3;
    c.layers["{wght=700}"].width = 33;
    Font font = font_with({a, b, c});
    font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
    // x names no glyph, so its pair has no effect; the other two make a show b's width 2 and b
    // show c's 3.
    font.rules.push_back({"heavy", "wght", 600, 900, {{"a", "b"}, {"b", "c"}, {"x", "a"}}});
    return font;
  };
  struct Case {
    Location at;
    double a, b;
  };
  // Both ends of 600 to 900 belong to the range, and an empty location stands at the default of
  // 400, outside it.
  const Case cases[] = {{{{"wght", 600}}, 2, 3}, {{{"wght", 599.9}}, 1, 2}, {{}, 1, 2}, {{{"wght", 900}}, 2, 3}};
  for (const Case& c : cases) {
    Font font = make();
    apply_rules_at_location(font, c.at);
    EXPECT_TRUE(font.rules.empty());
    EXPECT_EQ(font.glyphs[0]->layers.at("m01").width, c.a);
    EXPECT_EQ(font.glyphs[1]->layers.at("m01").width, c.b);
    EXPECT_EQ(font.glyphs[0]->name, "a");
  }
  Font font = make();
  apply_rules_at_location(font, {{"wght", 700}});
  EXPECT_EQ(font.glyphs[1]->layers.size(), 2u);  // every key of c's layers

  // The glyphs trade drawings: the one substituted stays, under the other
  // name, and what refers to either by name (components, kerning, groups)
  // follows, so that glyphs not substituted keep their looks.
  {
    Font swap = make();
    swap.rules[0].subs = {{"a", "b"}};
    Glyph user = new_glyph("user");
    user.layers["m01"].components = {Component{"a", {}, false}, Component{"c", {}, false}};
    swap.glyphs.push_back(user);
    swap.masters[0].kerning["a"]["c"] = -10;
    swap.masters[0].kerning["c"]["b"] = -20;
    swap.groups["public.kern1.x"] = {"b", "c"};
    reindex_glyphs(swap);
    apply_rules_at_location(swap, {{"wght", 700}});
    EXPECT_EQ(swap.glyphs[0]->layers.at("m01").width, 2);
    EXPECT_EQ(swap.glyphs[1]->layers.at("m01").width, 1);
    // The old drawing of a now lives under b, so a reference to a must become b to look the same;
    // c took no part and stays.
    EXPECT_EQ(swap.glyphs[3]->layers.at("m01").components[0].base, "b");
    EXPECT_EQ(swap.glyphs[3]->layers.at("m01").components[1].base, "c");
    EXPECT_EQ(swap.masters[0].kerning.at("b").at("c"), -10);
    EXPECT_EQ(swap.masters[0].kerning.at("c").at("a"), -20);
    // The old kerning row has to go, not just be copied to the new name.
    EXPECT_FALSE(swap.masters[0].kerning.count("a"));
    EXPECT_EQ(swap.groups.at("public.kern1.x"), (std::vector<std::string>{"a", "c"}));
  }

  Font other_axis = make();
  // A rule for an axis the font lacks changes no glyph, yet it is removed from the list like one
  // that was applied.
  other_axis.rules[0].axis = "wdth";
  apply_rules_at_location(other_axis, {{"wght", 700}});
  EXPECT_TRUE(other_axis.rules.empty());
  EXPECT_EQ(other_axis.glyphs[0]->layers.at("m01").width, 1);

  Font no_axes = make();
  no_axes.axes.clear();
  apply_rules_at_location(no_axes, {{"wght", 700}});
  EXPECT_TRUE(no_axes.rules.empty());
  EXPECT_EQ(no_axes.glyphs[0]->layers.at("m01").width, 1);
}

// A set holds where all its conditions do, a rule where one of its sets does;
// a set naming an axis the font lacks never holds.
TEST(Rules, EveryConditionOfEverySet) {
  // The rule's own axis range and its conditions together make up the first set: wght 600 to 900
  // with wdth 100 to 125.
  Rule rule{.name = "r", .axis = "wght", .min = 600, .max = 900, .subs = {{"a", "b"}}};
  rule.conditions = {{"wdth", 100, 125}};
  // Read as 0, the missing opsz would fit 0 to 100 and make the cases expected to be false hold as
  // well.
  rule.other_sets = {{{"wdth", 50, 60}}, {{"opsz", 0, 100}}};
  std::vector<Axis> axes = {new_axis("wght", "Weight", 100, 400, 900), new_axis("wdth", "Width", 50, 100, 125)};
  struct Case {
    Location at;
    bool holds;
  };
  const Case cases[] = {{{{"wght", 700}}, true},                  // width at its default, 100
                        {{{"wght", 700}, {"wdth", 99}}, false},   // the first set's second condition fails
                        {{{"wght", 300}, {"wdth", 125}}, false},  // and its first
                        {{{"wght", 300}, {"wdth", 55}}, true},    // the second set
                        {{{"wght", 900}, {"wdth", 60}}, true},
                        {{{"wght", 500}, {"wdth", 80}}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(rule_holds(rule, axes, c.at), c.holds) << format_location_key(c.at);
    Font font = font_with({new_glyph("a"), new_glyph("b")});
    edit_glyph(font, 0).layers["m01"].width = 1;
    edit_glyph(font, 1).layers["m01"].width = 2;
    font.axes = axes;
    font.rules = {rule};
    apply_rules_at_location(font, c.at);
    EXPECT_EQ(font.glyphs[0]->layers.at("m01").width, c.holds ? 2 : 1) << format_location_key(c.at);
  }
  // The sets as one list, and back: the first condition leads the rule.
  const auto sets = rule_condition_sets(rule);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0], (std::vector<RuleCondition>{{"wght", 600, 900}, {"wdth", 100, 125}}));
  Rule copy{.name = "r", .subs = rule.subs};
  // The leading empty set is dropped, so the wght condition of the next one leads the rule and the
  // copy equals the original.
  set_rule_condition_sets(copy, {{}, sets[0], sets[1], sets[2]});
  EXPECT_EQ(copy, rule);
}
