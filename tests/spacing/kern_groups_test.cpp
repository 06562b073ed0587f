// Kerning group proposal: profiles, scripts and categories, composites,
// monospaced fonts, cancelling and stale plans.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "core/model/font.h"
#include "spacing_fixtures.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/spacing/kern_groups.h"

namespace quillora {
namespace {

using testing::Box;

Glyph composite(std::string name, double width, std::initializer_list<const char*> bases) {
  Glyph g = new_glyph(std::move(name));
  Layer& layer = g.layers["m01"];
  layer.width = width;
  for (const char* b : bases) layer.components.push_back(new_component_at(b, 0, 0));
  return g;
}

Font font_of(std::vector<Glyph> glyphs) {
  Font font = new_font();
  for (Glyph& g : glyphs) font.glyphs.emplace_back(std::move(g));
  reindex_glyphs(font);
  return font;
}

const KernGroupProposal* find(const KernGroupPlan& plan, std::string_view name) {
  for (const KernGroupProposal& p : plan.proposals)
    if (p.name == name) return &p;
  return nullptr;
}

// A small lower-case set; the widths differ so the font is not monospaced.
Font letters() {
  return font_of({
      testing::drawn("i", std::nullopt, 200, {{50, 0, 150, 500}, {50, 600, 150, 700}}),  // the dot is not measured
      testing::drawn("dotlessi", 0x131, 200, {{50, 0, 150, 500}}),
      testing::drawn("o", std::nullopt, 520, {{120, 0, 400, 500}}),
      testing::drawn("omicron", std::nullopt, 520, {{120, 0, 400, 500}}),  // same shape, Greek
      testing::drawn("e", std::nullopt, 480, {{120, 0, 360, 500}}),
      testing::drawn("acutecomb", std::nullopt, 0, {{-100, 550, 0, 650}}),
      composite("eacute", 480, {"e", "acutecomb"}),
      testing::drawn("v", std::nullopt, 450, {{0, 0, 450, 500}}),
      testing::drawn("one", std::nullopt, 300, {{100, 0, 200, 700}}),
      testing::drawn("seven", std::nullopt, 300, {{100, 0, 200, 700}}),
  });
}

TEST(KernGroupProposal, GroupsAlikeSidesWithinScriptAndCategory) {
  const Font font = letters();
  const KernGroupPlan plan = plan_kern_groups(font, "m01", 0.1);
  ASSERT_FALSE(plan.cancelled);
  for (std::string_view prefix : {"public.kern1.", "public.kern2."}) {
    const std::string side(prefix);
    const KernGroupProposal* i = find(plan, side + "i");
    ASSERT_TRUE(i) << side;
    EXPECT_EQ(i->members, (std::vector<std::string>{"i", "dotlessi"}));
    EXPECT_EQ(i->key_glyph, "i");
    // "e" and "o" match by profile (both 120 units from each side), and the
    // composite follows "e".
    const KernGroupProposal* o = find(plan, side + "o");
    ASSERT_TRUE(o) << side;
    EXPECT_EQ(o->members, (std::vector<std::string>{"o", "e", "eacute"}));
    EXPECT_EQ(o->followers, (std::vector<std::string>{"eacute"}));
    // Greek never joins Latin; figures are not proposed in a font without kerning.
    EXPECT_FALSE(find(plan, side + "omicron"));
    EXPECT_FALSE(find(plan, side + "one"));
    EXPECT_FALSE(find(plan, side + "v"));  // a singleton is dropped
  }

  Font kerned = font;
  set_kerning_pair(kerned, "m01", "v", "o", -20);
  const KernGroupPlan with_figures = plan_kern_groups(kerned, "m01", 0.1);
  const KernGroupProposal* one = find(with_figures, "public.kern1.one");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->members, (std::vector<std::string>{"one", "seven"}));

  Font applied = font;
  auto count = apply_kern_groups(applied, plan, Lang::Fr);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 10u);
  EXPECT_EQ(kerning_group_of(applied, "eacute", kKern2Prefix), "public.kern2.o");
  EXPECT_EQ(kerning_group_of(applied, "dotlessi", kKern1Prefix), "public.kern1.i");
}

TEST(KernGroupProposal, ThresholdsAndExistingGroups) {
  Font font = font_of({
      testing::drawn("n", std::nullopt, 500, {{50, 0, 450, 500}}),
      testing::drawn("m", std::nullopt, 600, {{52, 0, 548, 500}}),  // 2 units off on each side
      testing::drawn("u", std::nullopt, 700, {{50, 0, 650, 500}}),
      testing::drawn("h", std::nullopt, 800, {{50, 0, 750, 500}}),
  });
  // t = 0 takes identical profiles only; NaN behaves as 0.1.
  const KernGroupPlan exact = plan_kern_groups(font, "m01", 0);
  ASSERT_TRUE(find(exact, "public.kern2.n"));
  EXPECT_EQ(find(exact, "public.kern2.n")->members, (std::vector<std::string>{"n", "u", "h"}));
  const KernGroupPlan loose = plan_kern_groups(font, "m01", std::nan(""));
  ASSERT_TRUE(find(loose, "public.kern2.n"));
  EXPECT_EQ(find(loose, "public.kern2.n")->members.size(), 4u);

  // An existing group grows and keeps its members; a group named after a
  // glyph that is not in it keeps that glyph out.
  font.groups["public.kern2.stems"] = {"u"};
  font.groups["public.kern1.n"] = {"h"};
  const KernGroupPlan grown = plan_kern_groups(font, "m01", 0.1);
  const KernGroupProposal* stems = find(grown, "public.kern2.stems");
  ASSERT_TRUE(stems);
  EXPECT_EQ(stems->existing_members, (std::vector<std::string>{"u"}));
  EXPECT_EQ(stems->key_glyph, "u");
  EXPECT_EQ(stems->members, (std::vector<std::string>{"n", "m", "h"}));
  const KernGroupProposal* first_n = find(grown, "public.kern1.n");
  ASSERT_TRUE(first_n);
  EXPECT_EQ(first_n->members, (std::vector<std::string>{"n", "m", "u"}));  // joined by profile of "h"
}

TEST(KernGroupProposal, MonospacedFontGetsNothing) {
  const Font mono = font_of({
      testing::drawn("a", std::nullopt, 600, {{50, 0, 550, 500}}),
      testing::drawn("b", std::nullopt, 600, {{50, 0, 550, 700}}),
      testing::drawn("c", std::nullopt, 600, {{60, 0, 540, 500}}),
      testing::drawn("d", std::nullopt, 600, {{50, 0, 550, 700}}),
  });
  const KernGroupPlan plan = plan_kern_groups(mono, "m01", 0.1);
  EXPECT_TRUE(plan.proposals.empty());
  EXPECT_FALSE(plan.cancelled);
  // Three candidates skip the test.
  Font three = mono;
  three.glyphs.pop_back();
  reindex_glyphs(three);
  EXPECT_FALSE(plan_kern_groups(three, "m01", 0.1).proposals.empty());
}

TEST(KernGroupProposal, CancelIsItsOwnOutcomeAndStalePlansAreRefused) {
  Font font = letters();
  TaskProgress progress;
  progress.cancel = true;
  const KernGroupPlan cancelled = plan_kern_groups(font, "m01", 0.1, &progress);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_TRUE(cancelled.proposals.empty());

  TaskProgress counted;
  const KernGroupPlan plan = plan_kern_groups(font, "m01", 0.1, &counted);
  EXPECT_EQ(counted.total.load(), counted.done.load());
  EXPECT_EQ(counted.total.load(), 7u);  // the letters; marks and figures are not candidates

  set_kerning_pair(font, "m01", "o", "v", -10);
  const Font kept = font;
  auto applied = apply_kern_groups(font, plan, Lang::Fr);
  EXPECT_FALSE(applied);
  EXPECT_TRUE(same_saved_fields(kept, font));
}

TEST(KernScriptClass, ScriptsAndCategories) {
  struct Case {
    const char* name;
    std::uint32_t cp;
    std::optional<KernScriptClass> expected;
  };
  const Case cases[] = {
      {"A", 0x41, KernScriptClass{"latn", GlyphCategory::Upper}},
      {"omicron", 0x3BF, KernScriptClass{"grek", GlyphCategory::Lower}},
      {"one", 0x31, KernScriptClass{"zyyy", GlyphCategory::Figure}},
      {"alef-hb", 0x5D0, KernScriptClass{"hebr", GlyphCategory::Other}},
      {"ko-thai", 0xE01, KernScriptClass{"be", GlyphCategory::Other}},
      {"acutecomb", 0x301, std::nullopt},
      {"space", 0x20, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = kern_script_class(new_glyph(c.name, c.cp));
    if (!c.expected) {
      EXPECT_FALSE(got) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->script, c.expected->script) << c.name;
  }
  // Without a code point the name decides, cut at "." and then at "_".
  EXPECT_EQ(base_char_of_glyph(new_glyph("a.sc")), 0x61u);
  EXPECT_EQ(base_char_of_glyph(new_glyph("f_i")), 0x66u);
}

}  // namespace
}  // namespace quillora
