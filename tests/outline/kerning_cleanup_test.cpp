/*
 * Runs clean_up_kerning on a five-glyph font with small kerning groups and checks both the counts
 * it returns and the pairs it leaves. The four counts are, in order, zero values, pairs with a
 * missing glyph or an empty or unknown group, values under the threshold, and glyph pairs that
 * repeat their group pair. Each test writes the first master's kerning through a reference before
 * the call.
 */
#include <gtest/gtest.h>

#include "core/outline/kerning_cleanup.h"
#include "outline_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

Font kerned_font() {
  Font font = font_with({new_glyph("A"), new_glyph("Agrave"), new_glyph("V"), new_glyph("W"), new_glyph("T")});
  font.groups["public.kern1.A"] = {"A", "Agrave"};
  font.groups["public.kern2.V"] = {"V"};
  font.groups["public.kern2.empty"] = {};
  return font;
}

KerningMap& kerning(Font& font) { return font.masters[0].kerning; }

TEST(KerningCleanup, TheExampleKeepsOnlyTheGroupPair) {
  Font font = kerned_font();
  kerning(font) = {{"A", {{"V", -80}, {"W", 0}}},
                   {"Agrave", {{"V", -80}}},
                   {"public.kern1.A", {{"public.kern2.V", -80}}}};
  // A/W is the zero; A/V and Agrave/V both repeat the group pair's -80.
  EXPECT_EQ(clean_up_kerning(font, "m01", 0), (KernCleanCounts{1, 0, 0, 2}));
  EXPECT_EQ(kerning(font), (KerningMap{{"public.kern1.A", {{"public.kern2.V", -80}}}}));
}

TEST(KerningCleanup, EachPairCountsUnderTheFirstRuleThatApplies) {
  Font font = kerned_font();
  kerning(font) = {
      {"A", {{"V", -70}, {"T", -4}, {"ghost", 0.0}, {"public.kern2.empty", -50}}},
      {"Agrave", {{"V", -75}, {"T", -5}}},            // group pair differs: kept
      {"T", {{"V", -60}}},                            // T has no first-side group: kept
      {"gone", {{"V", -30}}},                         // missing before below threshold
      {"public.kern1", {{"V", -40}}},                 // no group of that name
      {"public.kern1.A", {{"public.kern2.V", -80}, {"W", -2}}},
  };
  // ghost counts as zero, not as missing, since zero is tested first. Size is compared strictly:
  // at threshold 5, -4 and -2 go but -5 stays.
  EXPECT_EQ(clean_up_kerning(font, "m01", 5), (KernCleanCounts{1, 3, 2, 0}));
  EXPECT_EQ(kerning(font), (KerningMap{{"A", {{"V", -70}}},
                                       {"Agrave", {{"V", -75}, {"T", -5}}},
                                       {"T", {{"V", -60}}},
                                       {"public.kern1.A", {{"public.kern2.V", -80}}}}));
}

TEST(KerningCleanup, ThresholdsOfZeroOrLessRemoveNothingForSize) {
  for (double threshold : {0.0, -3.0}) {
    Font font = kerned_font();
    kerning(font) = {{"T", {{"W", -1}, {"A", 0.5}}}};
    EXPECT_EQ(clean_up_kerning(font, "m01", threshold), KernCleanCounts{});
    EXPECT_EQ(kerning(font).at("T").size(), 2u);
  }
}

TEST(KerningCleanup, AnUnknownMasterChangesNothing) {
  Font font = kerned_font();
  // Under "m01" this zero pair would be removed.
  kerning(font) = {{"A", {{"W", 0}}}};
  EXPECT_EQ(clean_up_kerning(font, "m09", 10), KernCleanCounts{});
  EXPECT_EQ(kerning(font).at("A").at("W"), 0);
}

}  // namespace
