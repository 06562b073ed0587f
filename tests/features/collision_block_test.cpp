/*
 * Pins down the text collision_feature_block writes for a font's collision fixes, the glyph names
 * has_i_component accepts, and what strip_collision_block takes out of stored code. Fonts are
 * built by name with letters_font, then given fixes or stored code directly. Generated text is
 * compared whole, as lines joined with line feeds, so a change in indentation, rule order or blank
 * lines fails a test. Which languages the block declares depends on whether a ligature holds an i.
 */
#include <gtest/gtest.h>

#include "core/features/auto_features.h"
#include "feature_fonts.h"
#include "core/spacing/collision_fixes.h"

namespace quillora {
namespace {

using test::letters_font;
using test::lines;

const std::vector<std::string> kDefaultSystems = {"languagesystem DFLT dflt;", "languagesystem latn dflt;"};
// The five languages after latn dflt are declared as soon as one ligature holds an i, because the
// liga feature then treats each of them apart.
const std::vector<std::string> kAllSystems = {
    "languagesystem DFLT dflt;", "languagesystem latn dflt;", "languagesystem latn TRK;", "languagesystem latn AZE;",
    "languagesystem latn CRT;",  "languagesystem latn KAZ;",  "languagesystem latn TAT;"};

// The left list is taken by value, so appending to it leaves the shared constants as they were.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CollisionBlock, LigaturesWithAndWithoutIAndAnAlternate) {
  Font f = letters_font({"f", "i", "T", "h", "r", "a", "f_i", "T_h", "r.short"});
  f.fixes = {{"f", "i", FixKind::Ligature}, {"T", "h", FixKind::Ligature}, {"r", "a", FixKind::Alternate}};
  // The fixes name f i first, yet T h leads here, so the rules do not follow the order of the
  // fixes. The second lookup repeats the first without f_i.
  std::vector<std::string> expected = kAllSystems + std::vector<std::string>{
      "",
      "feature liga {",
      "    lookup liga_collisions {",
      "        sub T h by T_h;",
      "        sub f i by f_i;",
      "    } liga_collisions;",
      "    # i et ı sont deux lettres dans ces langues : pas de ligature avec i",
      "    lookup liga_collisions_dotless {",
      "        sub T h by T_h;",
      "    } liga_collisions_dotless;",
      "    script latn;"};
  // exclude_dflt stops a language from inheriting liga_collisions, which would bring f_i back. It
  // would lose T_h as well, so the dotless lookup is named under each language.
  for (const char* language : {"TRK", "AZE", "CRT", "KAZ", "TAT"}) {
    expected.push_back(std::string("    language ") + language + " exclude_dflt;");
    expected.push_back("    lookup liga_collisions_dotless;");
  }
  expected = expected + std::vector<std::string>{"} liga;", "", "feature calt {", "    sub r' [a] by r.short;", "} calt;"};
  EXPECT_EQ(collision_feature_block(f), lines(expected));
}

TEST(CollisionBlock, EdgeCases) {
  Font f = letters_font({"f", "i", "l", "T", "h", "r", "a", "o", "f_f", "f_f_i", "f_i", "f_l", "T_h", "r.short"});
  // Each call replaces both the fixes and the stored code of the one shared font, so no case sees
  // what an earlier one left.
  const auto block = [&](std::vector<Fix> fixes, std::string stored = "") {
    f.fixes = std::move(fixes);
    f.features = std::move(stored);
    return collision_feature_block(f);
  };
  // Nothing qualifies: no fixes, missing glyphs, a missing ligature or alternate glyph.
  EXPECT_EQ(block({}), "");
  // x is not in the font, there is no h_a to join h and a, and no a.short to stand in for a.
  EXPECT_EQ(block({{"x", "i", FixKind::Ligature}, {"h", "a", FixKind::Ligature}, {"a", "r", FixKind::Alternate}}), "");
  // Only alternates: two seconds for one first glyph, in fix order, repeats kept.
  EXPECT_EQ(block({{"r", "o", FixKind::Alternate}, {"r", "a", FixKind::Alternate}, {"r", "o", FixKind::Alternate}}),
            lines(kDefaultSystems + std::vector<std::string>{"", "feature calt {", "    sub r' [o a o] by r.short;", "} calt;"}));
  // No i: no comment, no dotless lookup, no special languages.
  EXPECT_EQ(block({{"T", "h", FixKind::Ligature}}),
            lines(kDefaultSystems + std::vector<std::string>{"", "feature liga {", "    lookup liga_collisions {",
                                                             "        sub T h by T_h;", "    } liga_collisions;",
                                                             "} liga;"}));
  // Every ligature holds an i; the three-part f_f i comes first; code that
  // already has latn dflt outside the block gets the other lines only.
  const std::string stored = "languagesystem latn dflt;\n# quillora:collisions début (bloc généré depuis l'onglet "
                             "Collisions, ne pas modifier)\nlanguagesystem DFLT dflt;\n# quillora:collisions fin\n";
  // latn dflt stands outside the stored block and is not declared twice. DFLT dflt stands only
  // between the markers, in text about to be replaced, so it is still written.
  std::vector<std::string> expected{"languagesystem DFLT dflt;", "languagesystem latn TRK;", "languagesystem latn AZE;",
                                    "languagesystem latn CRT;",  "languagesystem latn KAZ;", "languagesystem latn TAT;"};
  expected = expected + test::liga_with_i_only({"sub f_f i by f_f_i;", "sub f i by f_i;"});
  EXPECT_EQ(block({{"f", "i", FixKind::Ligature}, {"f_f", "i", FixKind::Ligature}}, stored), lines(expected));
}

TEST(CollisionBlock, NamesTheSyntaxCannotCarryAreLeftOutAndKeywordsEscaped) {
  Font f = letters_font({"a", "b", "a b", "a_a b", "sub", "a_sub", "by", "by.short"});
  // The glyph a_a b exists, so it is the space in a b that rules out the first fix. sub and by are
  // keywords and take a backslash; a_sub and by.short merely contain them and stay plain.
  f.fixes = {{"a", "a b", FixKind::Ligature}, {"a", "sub", FixKind::Ligature}, {"by", "a", FixKind::Alternate}};
  EXPECT_EQ(collision_feature_block(f),
            lines(kDefaultSystems + std::vector<std::string>{"", "feature liga {", "    lookup liga_collisions {",
                                                             "        sub a \\sub by a_sub;", "    } liga_collisions;",
                                                             "} liga;", "", "feature calt {",
                                                             "    sub \\by' [a] by by.short;", "} calt;"}));
}

TEST(CollisionBlock, HasIComponent) {
  // An i counts when it is a whole part between underscores, with a suffix such as .sc set aside.
  // Empty parts, as in f__i, do not matter; fi is a single part and no match.
  for (const char* yes : {"f_i", "i", "i.sc", "f__i", "_i"}) EXPECT_TRUE(has_i_component(yes)) << yes;
  for (const char* no : {"fi", "dotlessi", "idieresis", "f_I", ""}) EXPECT_FALSE(has_i_component(no)) << no;
}

TEST(CollisionBlock, StripCollisionBlock) {
  const std::string current_begin =
      "# quillora:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)";
  const std::string older_begin =
      "# inkhollow:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)";
  // The line feed after the end marker goes with the block, but only that one: a blank line
  // following it survives, as the second case shows.
  const struct {
    std::string stored;
    std::string stripped;
  } cases[] = {
      {"a\n" + current_begin + "\nx\n# quillora:collisions fin\nb", "a\nb"},
      {current_begin + "\nx\n# quillora:collisions fin\n\nb", "\nb"},
      // The earlier product's block goes first, the current one stays.
      {current_begin + "\nx\n# quillora:collisions fin\n" + older_begin + "\ny\n# inkhollow:collisions fin\nz",
       current_begin + "\nx\n# quillora:collisions fin\nz"},
      // An end before the start, or no end: unchanged.
      {"# quillora:collisions fin\n" + current_begin + "\nx", "# quillora:collisions fin\n" + current_begin + "\nx"},
      {current_begin + "\nx", current_begin + "\nx"},
  };
  for (const auto& c : cases) {
    Font f;
    f.features = c.stored;
    EXPECT_EQ(strip_collision_block(f), c.stripped) << c.stored;
  }
}

}  // namespace
}  // namespace quillora
