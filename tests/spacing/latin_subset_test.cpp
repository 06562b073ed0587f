// The whole chain on the Latin letters of an installed font: kerned
// automatically, grouped, compressed, and spaced by side classes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "core/glyphdata/font_repertoire.h"
#include "latin_subset.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/spacing/autokern.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"
#include "core/spacing/side_classes.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using testing::latin_subset;

// Runs once per font path and skips a path whose subset comes back empty, whether missing or not
// loadable. One Font is changed in place by each stage in turn, so the checks of a stage rest on
// the results of those before it. Copies taken between stages are the reference, first to bound
// what compression may change, then to show that a second run changes nothing.
class LatinSubset : public ::testing::TestWithParam<const char*> {};

TEST_P(LatinSubset, KernGroupCompressAndSpace) {
  auto loaded = latin_subset(GetParam());
  if (!loaded) GTEST_SKIP() << GetParam() << " is not installed";
  Font font = std::move(*loaded);
  const std::string master = font.masters[0].id;

  AutokernParams params;
  params.accented = true;
  auto kerned = autokern_master(font, master, params);
  ASSERT_TRUE(kerned) << kerned.error();
  ASSERT_GT(kerned->written, 50u);

  const KernGroupPlan plan = plan_kern_groups(font, master, 0.1);
  ASSERT_FALSE(plan.cancelled);
  ASSERT_FALSE(plan.proposals.empty());
  auto placed = apply_kern_groups(font, plan, Lang::Fr);
  ASSERT_TRUE(placed) << placed.error();
  // The subset starts with no groups, so these come from the plan. A member without a script class
  // adds nothing, hence a set of zero passes too.
  for (const auto& [name, members] : font.groups) {
    std::set<std::pair<std::string, GlyphCategory>> classes;
    for (const std::string& m : members)
      if (auto cls = kern_script_class(*font.glyphs[*glyph_index(font, m)]))
        classes.insert({cls->script, cls->category});
    EXPECT_LE(classes.size(), 1u) << name << " mixes scripts or categories";
  }

  const double t = 10;
  const Font before = font;
  const KerningCompressionPlan compression = plan_kerning_compression(font, master, t);
  EXPECT_GT(compression.counts.classes, 0u);
  auto counts = apply_kerning_compression(font, master, compression, Lang::Fr);
  ASSERT_TRUE(counts) << counts.error();
  // Classes and zero pairs add entries, removals take them away: 200 entries with 5 classes, 3
  // zero pairs and 60 removed leave 148.
  EXPECT_EQ(counts->after, counts->before + counts->classes + compression.zero_pairs.size() - counts->removed);
  std::size_t stored = 0;
  for (const auto& [first, seconds] : font.masters[0].kerning) stored += seconds.size();
  EXPECT_EQ(stored, counts->after);
  // Both orders of two glyphs are compared, as kerning depends on which comes first. With t at 10,
  // a pair at -42 may end between -52 and -32.
  for (const GlyphHandle& a : font.glyphs)
    for (const GlyphHandle& b : font.glyphs)
      ASSERT_LE(std::abs(pair_kerning(before, master, a->name, b->name) -
                         pair_kerning(font, master, a->name, b->name)),
                t)
          << a->name << " " << b->name;

  const Font once = font;
  const KerningCompression second = compress_master_kerning(font, master, t);
  EXPECT_EQ(second.classes, 0u);
  EXPECT_EQ(second.removed, 0u);
  EXPECT_TRUE(same_saved_fields(once, font));

  const SideClassSpacing spaced = space_by_side_classes(font, master, {}, {});
  EXPECT_GT(spaced.spaced, 20u);
  const Font respaced = font;
  // Sides already set to their class median give the same median again, so the values must match
  // exactly.
  EXPECT_EQ(space_by_side_classes(font, master, {}, {}).values, spaced.values);
  EXPECT_TRUE(same_saved_fields(respaced, font));
}

INSTANTIATE_TEST_SUITE_P(InstalledFonts, LatinSubset,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));

}  // namespace
}  // namespace quillora
