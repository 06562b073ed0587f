#include <functional>

#include <gtest/gtest.h>

#include "core/features/feature_assembly.h"
#include "feature_fonts.h"

namespace quillora {
namespace {

using test::letters_font;
using test::lines;

const std::string kCollisionsBegin =
    "# quillora:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)";
const std::string kAutoBegin = "# quillora:auto début (bloc généré d'après les noms des glyphes, ne pas modifier)";

// f_i answers a collision, a.sc is a small capital.
Font fixed_font(std::string user, bool automatic = true) {
  Font f = letters_font({"f", "i", "f_i", "a", "a.sc"});
  f.fixes = {{"f", "i", FixKind::Ligature}};
  f.features = std::move(user);
  f.auto_features = automatic;
  return f;
}

std::string expected_collisions() {
  std::vector<std::string> out{kCollisionsBegin,          "languagesystem DFLT dflt;", "languagesystem latn dflt;",
                               "languagesystem latn TRK;", "languagesystem latn AZE;",  "languagesystem latn CRT;",
                               "languagesystem latn KAZ;", "languagesystem latn TAT;"};
  for (auto& line : test::liga_with_i_only({"sub f i by f_i;"})) out.push_back(line);
  out.push_back("# quillora:collisions fin");
  return lines(out);
}

// The automatic block sees the collisions block's language systems, and f_i
// belongs to the collisions.
const std::string kAutoPart =
    kAutoBegin + "\n\nfeature smcp {\n    sub a by a.sc;\n} smcp;\n# quillora:auto fin";

TEST(FeatureAssembly, BlocksStandInFrontOfTheUserCode) {
  Font f = fixed_font("feature kern { pos a a -10; } kern;");
  assemble_feature_code(f);
  EXPECT_EQ(f.features, expected_collisions() + "\n" + kAutoPart + "\nfeature kern { pos a a -10; } kern;");
  EXPECT_EQ(user_feature_code(f), "feature kern { pos a a -10; } kern;");
  const std::string once = f.features;
  assemble_feature_code(f);
  EXPECT_EQ(f.features, once);
  // An empty user's part leaves the text ending in the last end marker and a line feed.
  Font empty = fixed_font("");
  assemble_feature_code(empty);
  EXPECT_EQ(empty.features, expected_collisions() + "\n" + kAutoPart + "\n");
  EXPECT_EQ(user_feature_code(empty), "");
  // With the flag off the automatic block left from earlier goes.
  f.auto_features = false;
  assemble_feature_code(f);
  EXPECT_EQ(f.features, expected_collisions() + "\nfeature kern { pos a a -10; } kern;");
}

TEST(FeatureAssembly, NothingGeneratedLeavesTheUserCodeAlone) {
  for (bool automatic : {false, true}) {
    Font f = letters_font({"a", "b"});
    f.auto_features = automatic;
    f.features = "feature liga { sub a b by a; } liga;\n";
    assemble_feature_code(f);
    EXPECT_EQ(f.features, "feature liga { sub a b by a; } liga;\n");
  }
  Font off = fixed_font("# mine", false);
  off.fixes.clear();
  assemble_feature_code(off);
  EXPECT_EQ(off.features, "# mine");
}

TEST(FeatureAssembly, MarkersMissingMisplacedOrOlder) {
  const struct {
    const char* what;
    std::string stored;
    std::string user;
  } cases[] = {
      {"end marker alone", "a\n# quillora:auto fin\nb", "a\n# quillora:auto fin\nb"},
      {"end marker first", "# quillora:auto fin\n" + kAutoBegin + "\nx", "# quillora:auto fin\n" + kAutoBegin + "\nx"},
      {"markers inside the user's code", "a\n" + kAutoBegin + "\nold\n# quillora:auto fin\nb", "a\nb"},
      {"markers not at a line start", "a " + kAutoBegin + " old # quillora:auto fin\nb", "a b"},
      {"the earlier product's collisions block",
       "# inkhollow:collisions début (bloc généré depuis l'onglet Collisions, ne pas modifier)\nold\n"
       "# inkhollow:collisions fin\nmine",
       "mine"},
  };
  for (const auto& c : cases) {
    Font f = fixed_font(c.stored);
    EXPECT_EQ(user_feature_code(f), c.user) << c.what;
    assemble_feature_code(f);
    EXPECT_EQ(f.features, expected_collisions() + "\n" + kAutoPart + "\n" + c.user) << c.what;
  }
}

TEST(FeatureAssembly, CacheReusesTheBlockOnlyWhileItsInputsStay) {
  Font f = fixed_font("# mine");
  AutoFeatureCache cache;
  assemble_feature_code(f, cache);
  const std::string first = f.features;
  // An outline edit: the same text from the cache.
  edit_glyph(f, 3).layers["m01"].width = 321;
  assemble_feature_code(f, cache);
  EXPECT_EQ(f.features, first);
  // A rename, a code point, an export flag, a fix, an axis, the user's code:
  // each shows in the block as a fresh assembly makes it.
  const std::vector<std::function<void(Font&)>> edits = {
      [](Font& g) { edit_glyph(g, 4).name = "a.smcp"; },
      [](Font& g) { edit_glyph(g, 4).unicodes = {0x3B1}; },
      [](Font& g) { edit_glyph(g, 4).export_ = false; },
      [](Font& g) { g.fixes.clear(); },
      [](Font& g) { g.axes.push_back(new_axis("wght", "Weight", 100, 400, 900)); },
      // Only the code around the block changes: the STAT table is left out.
      [](Font& g) {
        g.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
        g.features += "\n# table STAT";
      },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    Font edited = f;
    edits[i](edited);
    reindex_glyphs(edited);
    Font fresh = edited;
    assemble_feature_code(fresh);
    assemble_feature_code(edited, cache);
    EXPECT_EQ(edited.features, fresh.features) << i;
    EXPECT_NE(edited.features, first) << i;
  }
}

TEST(FeatureCheck, LocatesTheFirstError) {
  // Blank text and text with includes are not examined.
  for (const char* text : {"", "  \n\t\n", "include(other.fea);\nfeature x {{{"}) EXPECT_FALSE(check_feature_code(text, Lang::Fr)) << text;
  EXPECT_FALSE(check_feature_code("feature liga {\n    sub a b by c;\n} liga;\n", Lang::Fr));
  // Warnings never fail: a range in a class, said without a glyph map.
  EXPECT_FALSE(check_feature_code("@R = [a-c];\n", Lang::Fr));
  const auto first = check_feature_code("feature liga { sub a by ; } liga;", Lang::Fr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rfind("ligne 1 : ", 0), 0u) << *first;
  EXPECT_TRUE(first->ends_with(" — « feature liga { sub a by ; } liga; »")) << *first;
  // The error on the third line, its text trimmed and without its carriage return.
  const auto third = check_feature_code("# a\r\n# b\r\n   feature liga { sub a by ; } liga;  \r\n", Lang::Fr);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->rfind("ligne 3 : ", 0), 0u) << *third;
  EXPECT_TRUE(third->ends_with(" — « feature liga { sub a by ; } liga; »")) << *third;
  // An error at the very end of a text ending in a line feed: one past the
  // last line, without a quoted line.
  const auto end = check_feature_code("feature liga {\n    sub a by b;\n", Lang::Fr);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->rfind("ligne 3 : ", 0), 0u) << *end;
  EXPECT_EQ(end->find(" — «"), std::string::npos) << *end;
}

}  // namespace
}  // namespace quillora
