// Spacing by side classes: medians per kind and class, overrides, accented
// letters that follow their base, and a second run that moves nothing.
#include <gtest/gtest.h>

#include "core/model/font.h"
#include "spacing_fixtures.h"
#include "core/model/glyph_set.h"
#include "core/spacing/side_classes.h"

namespace quillora {
namespace {

using testing::Box;
using testing::drawn;

// Builds a small font whose side gaps are known, left then right: n 40 and 40, h 50 and 50, o 30
// and 30, e 30 and 50, a 35 and 45. The tests space it under "m01" and compare node positions and
// widths with medians worked out by hand. Spacing edits the font in place, so each case starts
// from a fresh one and keeps a copy where it must prove that nothing moved.
Font lowercase() {
  Font font = new_font();
  std::vector<Glyph> glyphs = {
      drawn("n", 'n', 500, {{40, 0, 460, 500}}),
      drawn("h", 'h', 500, {{50, 0, 450, 700}}),
      drawn("o", 'o', 500, {{30, 0, 470, 500}}),
      drawn("e", 'e', 480, {{30, 0, 430, 500}}),
      drawn("a", 'a', 500, {{35, 0, 455, 500}}),
      // Accented: measured without its accent, spaced as "e", never sampled.
      drawn("eacute", 0xE9, 520, {{60, 0, 460, 500}, {200.123, 600, 300, 700}}),
  };
  Glyph aacute = new_glyph("aacute", 0xE1);
  aacute.layers["m01"].width = 700;
  aacute.layers["m01"].components.push_back(new_component_at("a", 0, 0));
  glyphs.push_back(aacute);
  for (Glyph& g : glyphs) font.glyphs.emplace_back(std::move(g));
  reindex_glyphs(font);
  return font;
}

// The glyph must exist, as its index is dereferenced directly; a glyph without an "m01" layer
// makes at() throw.
const Layer& layer_of(const Font& font, std::string_view name) {
  return font.glyphs[*glyph_index(font, name)]->layers.at("m01");
}

TEST(SideClasses, MediansRespaceLettersAndAccentedOnes) {
  Font font = lowercase();
  const Font before = font;
  const SideClassSpacing spacing = space_by_side_classes(font, "m01", {}, {});
  // The only arm sample is the right of "e", 50. The stems of "n" and "h" give 40 40 50 50, whose
  // median is 45.
  EXPECT_EQ(spacing.values, (std::map<std::string, double>{
                                {"lower arm", 50}, {"lower round", 30}, {"lower stem", 45}}));
  EXPECT_EQ(spacing.spaced, 6u);

  EXPECT_EQ(layer_of(font, "n").contours[0].nodes[0].x, 45);
  // The outline stays 420 wide and gets 45 on both sides: 45 + 420 + 45 = 510.
  EXPECT_EQ(layer_of(font, "n").width, 510);
  const Layer& eacute = layer_of(font, "eacute");
  // The base letter is 400 wide and takes the sides of "e", 30 and 50, which makes the width 480.
  // The accent shifts by the same -30, from 200.123 to 170.123 before rounding.
  EXPECT_EQ(eacute.contours[0].nodes[0].x, 30);
  EXPECT_EQ(eacute.contours[1].nodes[0].x, 170.12);  // ends on hundredths
  EXPECT_EQ(eacute.width, 480);
  EXPECT_EQ(layer_of(font, "aacute"), layer_of(before, "aacute"));  // composites keep their spacing

  const Font once = font;
  const SideClassSpacing again = space_by_side_classes(font, "m01", {}, {});
  EXPECT_EQ(again.values, spacing.values);
  EXPECT_TRUE(same_saved_fields(once, font));
}

TEST(SideClasses, ClassAndValueOverrides) {
  Font font = lowercase();
  // "a" as stem on both sides: both its samples go under lower stem.
  const SideClassSpacing stems =
      space_by_side_classes(font, "m01", {{'a', {SideClass::Stem, SideClass::Stem}}}, {});
  EXPECT_EQ(stems.values.at("lower stem"), 43);  // median of 35 40 40 45 50 50 = 42.5
  EXPECT_EQ(stems.values.at("lower round"), 30);
  EXPECT_EQ(layer_of(font, "a").contours[0].nodes[0].x, 43);

  Font other = lowercase();
  const SideClassSpacing set =
      space_by_side_classes(other, "m01", {}, {{"lower round", 20}, {"upper stem", 99}});
  EXPECT_EQ(set.values.at("lower round"), 20);
  // An override for a class that no glyph here uses is left out of the values.
  EXPECT_FALSE(set.values.contains("upper stem"));
  EXPECT_EQ(layer_of(other, "o").contours[0].nodes[0].x, 20);
  EXPECT_EQ(layer_of(other, "o").width, 480);

  Font untouched = lowercase();
  const Font kept = untouched;
  // An unknown master gives an empty result and leaves the font as it was.
  const SideClassSpacing none = space_by_side_classes(untouched, "nope", {}, {});
  EXPECT_TRUE(none.values.empty());
  EXPECT_EQ(none.spaced, 0u);
  EXPECT_TRUE(same_saved_fields(kept, untouched));
}

TEST(SideClasses, ParseAndMedian) {
  // Case is ignored, even for the accented capital, and "fut" works without its accent. Spaces are
  // not trimmed: "stem " gives 4, as the unlisted "bowl" does.
  const std::pair<const char*, int> words[] = {{"Stem", 0}, {"F\u00DBT", 0}, {"fut", 0}, {"Rond", 1},
                                               {"round", 1}, {"bras", 2},    {"ARM", 2}, {"oblique", 3},
                                               {"bowl", 4},  {"stem ", 4}};
  for (const auto& [word, expected] : words) EXPECT_EQ(parse_side_class(word), expected) << word;
  EXPECT_EQ(median({50, 40}), 45);
  // The input needs no sorting beforehand: 60 40 41 is ranked as 40 41 60.
  EXPECT_EQ(median({60, 40, 41}), 41);
  EXPECT_EQ(DEFAULT_SIDE_CLASSES.size(), 68u);
}

}  // namespace
}  // namespace quillora
