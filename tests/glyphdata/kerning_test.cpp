/*
 * Fixes how a kerning value is looked up when glyph and group pairs compete, and how glyphs move
 * between the groups of one side. Most tests start from kerned_font, which has one group per side
 * and no pairs, and add what they need. Pairs live in each master while groups belong to the whole
 * font, so a change of group leaves the stored pairs alone. Lookup through a prepared
 * kerning_context must agree with the direct one.
 */
#include <gtest/gtest.h>

#include "core/model/kerning.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// A and Aacute share a first-side group, V and W a second-side one, so the pair A V can be matched
// in four ways: by glyph or by group on either side.
Font kerned_font() {
  Font font = new_font();
  font.groups["public.kern1.A"] = {"A", "Aacute"};
  font.groups["public.kern2.V"] = {"V", "W"};
  return font;
}

TEST(KerningPairs, LookupPrecedence) {
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, const char*, double>> pairs;
    double expected;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"group pair", {{"public.kern1.A", "public.kern2.V", -10}}, -10},
      {"group with glyph beats group pair", {{"public.kern1.A", "public.kern2.V", -10}, {"public.kern1.A", "V", -20}}, -20},
      {"glyph with group beats group with glyph",
       {{"public.kern1.A", "public.kern2.V", -10}, {"public.kern1.A", "V", -20}, {"A", "public.kern2.V", -30}}, -30},
      {"glyph pair beats all",
       {{"public.kern1.A", "public.kern2.V", -10}, {"public.kern1.A", "V", -20}, {"A", "public.kern2.V", -30}, {"A", "V", -40}},
       -40},
      {"an explicit zero silences the groups", {{"public.kern1.A", "public.kern2.V", -10}, {"A", "V", 0}}, 0},
      {"second-side group never stands first", {{"public.kern2.V", "public.kern2.V", -10}}, 0},
  };
  for (const Case& c : cases) {
    // A fresh font for each case keeps the pairs of one case from deciding the next.
    Font font = kerned_font();
    for (const auto& [first, second, value] : c.pairs) font.masters[0].kerning[first][second] = value;
    EXPECT_EQ(pair_kerning(font, "m01", "A", "V"), c.expected) << c.what;
    EXPECT_EQ(pair_kerning(kerning_context(font, "m01"), "A", "V"), c.expected) << c.what;
    // An unknown master gives 0 instead of falling back to the first master.
    EXPECT_EQ(pair_kerning(font, "m07", "A", "V"), 0) << c.what;
  }
  Font font = kerned_font();
  font.masters[0].kerning["public.kern1.A"]["public.kern2.V"] = -10;
  // Neither glyph has a pair of its own, so the -10 is reached through both groups.
  EXPECT_EQ(pair_kerning(font, "m01", "Aacute", "W"), -10);
  EXPECT_EQ(pair_kerning(font, "m01", "B", "C"), 0);
}

TEST(KerningPairs, GlyphInTwoGroupsOfASideTakesTheFirstByName) {
  Font font = kerned_font();
  font.groups["public.kern1.0"] = {"A"};
  font.masters[0].kerning["public.kern1.0"]["V"] = -5;
  font.masters[0].kerning["public.kern1.A"]["V"] = -50;
  // The group public.kern1.0 sorts before public.kern1.A, so its -5 is used and the -50 is never
  // reached.
  EXPECT_EQ(pair_kerning(font, "m01", "A", "V"), -5);
  EXPECT_EQ(pair_kerning(kerning_context(font, "m01"), "A", "V"), -5);
  EXPECT_EQ(pair_kerning(kerning_context(font, "m07"), "A", "V"), 0);
  // Moving A to group B takes it out of both first-side groups it was in, not just the one used
  // for lookup.
  set_kern_group(font, "A", kKern1Prefix, "B");
  EXPECT_FALSE(font.groups.contains("public.kern1.0"));  // left empty
  EXPECT_EQ(font.groups.at("public.kern1.A"), (std::vector<std::string>{"Aacute"}));
  EXPECT_EQ(font.groups.at("public.kern1.B"), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(font.masters[0].kerning.contains("public.kern1.0"));  // pairs stay
}

TEST(KerningPairs, SetKernGroup) {
  Font font = kerned_font();
  set_kern_group(font, "A", kKern1Prefix, "A");  // its own group: moves to the end
  EXPECT_EQ(font.groups.at("public.kern1.A"), (std::vector<std::string>{"Aacute", "A"}));
  set_kern_group(font, "V", kKern1Prefix, "");  // the other side is not touched
  EXPECT_EQ(font.groups.at("public.kern2.V"), (std::vector<std::string>{"V", "W"}));
  set_kern_group(font, "A", kKern1Prefix, "");
  // An empty group name only removes. Once its last member has left, the group itself is deleted.
  set_kern_group(font, "Aacute", kKern1Prefix, "");
  EXPECT_FALSE(font.groups.contains("public.kern1.A"));
  font.groups["plain"] = {"V"};
  set_kern_group(font, "V", kKern2Prefix, "");
  set_kern_group(font, "W", kKern2Prefix, "W");
  // V was removed and W moved to its own group, which emptied public.kern2.V. That leaves plain
  // and public.kern2.W.
  EXPECT_EQ(font.groups.size(), 2u);
  EXPECT_EQ(font.groups.at("plain"), (std::vector<std::string>{"V"}));
  EXPECT_EQ(font.groups.at("public.kern2.W"), (std::vector<std::string>{"W"}));
  // A prefix naming no side touches nothing, unprefixed groups included.
  const auto groups = font.groups;
  // V is a member of plain, so a loose prefix match, such as the empty prefix matching every name,
  // would remove it there and be noticed.
  for (std::string_view prefix : {"", "public.kern", "public.kern1"}) set_kern_group(font, "V", prefix, "X");
  EXPECT_EQ(font.groups, groups);
}

TEST(KerningPairs, KeyTestsAndShortNames) {
  EXPECT_EQ(short_group_name("public.kern1.O"), "O");
  EXPECT_EQ(short_group_name("public.kern2.O"), "O");
  EXPECT_EQ(short_group_name("public.kern1."), "");
  EXPECT_EQ(short_group_name("public.kern1"), "public.kern1");
  EXPECT_EQ(short_group_name("O"), "O");
  // A side prefix includes the final dot, so public.kern1 alone belongs to neither side, yet it
  // still counts as a group key.
  EXPECT_FALSE(is_side_group("public.kern1", kKern1Prefix));
  EXPECT_FALSE(is_side_group("public.kern1", kKern2Prefix));
  EXPECT_TRUE(is_group_key("public.kern1"));
  EXPECT_FALSE(is_group_key("public.ker"));

  Font font = kerned_font();
  font.groups["public.kern1.0"] = {"O"};
  font.groups["other"] = {"x"};
  const auto first = side_groups(font, kKern1Prefix);
  ASSERT_EQ(first.size(), 2u);
  // Groups come back under their short names and in name order, 0 before A. The unprefixed group
  // other belongs to neither side.
  EXPECT_EQ(first[0].first, "0");
  EXPECT_EQ(first[1].first, "A");
  EXPECT_EQ(first[1].second, (std::vector<std::string>{"A", "Aacute"}));
  EXPECT_EQ(side_groups(font, kKern2Prefix).size(), 1u);
}

}  // namespace
