// Kerning compression: class pairs, exceptions, zero pairs, and the refusal of
// a plan computed before later edits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/spacing/kern_compression.h"

namespace quillora {
namespace {

Font font_with_glyphs(std::initializer_list<const char*> names) {
  Font font = new_font();
  for (const char* n : names) font.glyphs.emplace_back(new_glyph(n));
  reindex_glyphs(font);
  return font;
}

KerningMap& kerning(Font& font) { return font.masters[0].kerning; }

// Every glyph pair looks up what it did before, within t.
void expect_lookups_kept(const Font& before, const Font& after, double t) {
  for (const GlyphHandle& a : before.glyphs)
    for (const GlyphHandle& b : before.glyphs)
      EXPECT_LE(std::abs(pair_kerning(before, "m01", a->name, b->name) -
                         pair_kerning(after, "m01", a->name, b->name)),
                t)
          << a->name << " " << b->name;
}

TEST(KerningCompression, GlyphAgainstSecondSideGroupAndSecondRun) {
  Font font = font_with_glyphs({"A", "x", "y", "z"});
  font.groups["public.kern2.xyz"] = {"x", "y", "z"};
  kerning(font)["A"] = {{"x", -50}, {"y", -50}, {"z", -40}};
  const Font before = font;

  const KerningCompressionPlan plan = plan_kerning_compression(font, "m01", 0);
  EXPECT_EQ(plan.class_pairs, (std::vector<KernClassPair>{{"A", "public.kern2.xyz", -50}}));
  EXPECT_EQ(plan.removed, (std::vector<KernGlyphPair>{{"A", "x"}, {"A", "y"}}));
  EXPECT_EQ(plan.exceptions, (std::vector<KernException>{{"A", "z", -40, -50}}));
  EXPECT_TRUE(plan.zero_pairs.empty());
  EXPECT_EQ(plan.counts, (KerningCompression{3, 1, 1, 2, 2}));

  auto applied = apply_kerning_compression(font, "m01", plan, Lang::Fr);
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(*applied, plan.counts);
  EXPECT_EQ(kerning(font)["A"].size(), 2u);
  expect_lookups_kept(before, font, 0);

  // The second run finds the class pair as existing: nothing to add or remove.
  const Font once = font;
  const KerningCompression second = compress_master_kerning(font, "m01", 0);
  EXPECT_EQ(second, (KerningCompression{2, 0, 1, 0, 2}));
  EXPECT_TRUE(same_saved_fields(once, font));
}

TEST(KerningCompression, ZeroPairsKeepUnkernedCombinations) {
  // Both sides grouped; (a, o) and (b, o) kern, (a, e) and (b, e) do not.
  Font font = font_with_glyphs({"a", "b", "o", "e"});
  font.groups["public.kern1.ab"] = {"a", "b"};
  font.groups["public.kern2.oe"] = {"o", "e"};
  kerning(font)["a"] = {{"o", -30}};
  kerning(font)["b"] = {{"o", -30}};
  // Two covered against two zero pairs: left alone.
  EXPECT_TRUE(plan_kerning_compression(font, "m01", 0).class_pairs.empty());

  // Four covered against two zero pairs: compressed, (a, e) and (b, e) kept at 0.
  font.groups["public.kern2.oe"] = {"o", "p", "e"};
  font.glyphs.emplace_back(new_glyph("p"));
  reindex_glyphs(font);
  kerning(font)["a"]["p"] = -30;
  kerning(font)["b"]["p"] = -30;
  const Font before = font;
  const KerningCompressionPlan plan = plan_kerning_compression(font, "m01", 0);
  ASSERT_EQ(plan.class_pairs.size(), 1u);
  EXPECT_EQ(plan.zero_pairs, (std::vector<KernGlyphPair>{{"a", "e"}, {"b", "e"}}));
  EXPECT_EQ(plan.counts, (KerningCompression{4, 1, 2, 4, 3}));
  ASSERT_TRUE(apply_kerning_compression(font, "m01", plan, Lang::Fr));
  EXPECT_EQ(kerning(font)["a"].at("e"), 0);  // an explicit zero entry
  expect_lookups_kept(before, font, 0);
}

TEST(KerningCompression, CandidateChoiceAndOverridesAndNonGroupPairs) {
  Font font = font_with_glyphs({"A", "x", "y", "z", "P", "Q"});
  font.groups["public.kern2.xyz"] = {"x", "y", "z"};
  // Scores tie at 1 (t = 0): the pair with the class's first member wins.
  kerning(font)["A"] = {{"x", -10}, {"y", -70}, {"z", -40}};
  kerning(font)["P"] = {{"Q", -20}};  // no group on either side: left alone
  kerning(font)["public.kern1.none"] = {{"x", -5}};  // group-keyed: never a member
  KerningCompressionPlan plan = plan_kerning_compression(font, "m01", 0);
  ASSERT_EQ(plan.class_pairs.size(), 1u);
  EXPECT_EQ(plan.class_pairs[0].value, -10);
  EXPECT_EQ(plan.counts.removed + plan.counts.exceptions, 3u);

  // (A, x) is found through (A, group) before any class pair: never removed,
  // listed as an exception once its class is compressed.
  Font overridden = font_with_glyphs({"A", "B", "x", "y"});
  overridden.groups["public.kern1.AB"] = {"A", "B"};
  overridden.groups["public.kern2.xy"] = {"x", "y"};
  kerning(overridden)["A"] = {{"x", -50}, {"public.kern2.xy", -50}};
  kerning(overridden)["B"] = {{"x", -50}, {"y", -50}};
  plan = plan_kerning_compression(overridden, "m01", 0);
  EXPECT_EQ(plan.removed, (std::vector<KernGlyphPair>{{"B", "x"}, {"B", "y"}}));
  EXPECT_EQ(plan.exceptions, (std::vector<KernException>{{"A", "x", -50, -50}}));
  EXPECT_TRUE(plan.zero_pairs.empty());
}

TEST(KerningCompression, NonFinitePairIsLeftAlone) {
  Font font = font_with_glyphs({"A", "x", "y"});
  font.groups["public.kern2.xy"] = {"x", "y"};
  kerning(font)["A"] = {{"x", -50}, {"y", std::numeric_limits<double>::quiet_NaN()}};
  const KerningCompressionPlan plan = plan_kerning_compression(font, "m01", 0);
  for (const KernGlyphPair& r : plan.removed) EXPECT_NE(r.second, "y");
  for (const KernException& e : plan.exceptions) EXPECT_NE(e.second, "y");
  EXPECT_EQ(plan.counts.before, 2u);
}

TEST(KerningCompression, StalePlanIsRefusedAndChangesNothing) {
  Font font = font_with_glyphs({"A", "x", "y"});
  font.groups["public.kern2.xy"] = {"x", "y"};
  kerning(font)["A"] = {{"x", -50}, {"y", -50}};
  const KerningCompressionPlan plan = plan_kerning_compression(font, "m01", 0);

  struct Edit {
    const char* what;
    void (*apply)(Font&);
  };
  const Edit edits[] = {
      {"pair value", [](Font& f) { set_kerning_pair(f, "m01", "A", "x", -60); }},
      {"new pair", [](Font& f) { set_kerning_pair(f, "m01", "x", "A", -5); }},
      {"group member", [](Font& f) { set_kern_group(f, "A", kKern1Prefix, "A"); }},
  };
  for (const Edit& edit : edits) {
    Font edited = font;
    edit.apply(edited);
    const Font kept = edited;
    auto applied = apply_kerning_compression(edited, "m01", plan, Lang::En);
    ASSERT_FALSE(applied) << edit.what;
    EXPECT_EQ(applied.error(), "the kerning changed since the plan was computed: compute it again");
    EXPECT_TRUE(same_saved_fields(kept, edited)) << edit.what;
  }
  auto other_master = apply_kerning_compression(font, "m02", plan, Lang::Fr);
  ASSERT_FALSE(other_master);
  EXPECT_EQ(other_master.error(), "le crénage a changé depuis le calcul du plan\u00A0: recalculez-le");
}

TEST(KerningCompression, UnknownMasterGivesTheEmptyPlan) {
  Font font = font_with_glyphs({"A"});
  const KerningCompressionPlan plan = plan_kerning_compression(font, "nope", 5);
  EXPECT_EQ(plan.counts, KerningCompression{});
  const Font kept = font;
  ASSERT_TRUE(apply_kerning_compression(font, "nope", plan, Lang::Fr));
  EXPECT_TRUE(same_saved_fields(kept, font));
}

}  // namespace
}  // namespace quillora
