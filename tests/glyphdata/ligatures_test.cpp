/*
 * Builds f-ligatures and numbered alternates in small fonts made of rectangles, and checks which
 * of them are offered as candidates. A ligature is a row of components, each shifted by the summed
 * widths of the letters before it, worked out separately in each master. Both builders change the
 * font in place and skip names they cannot serve, so the tests call them repeatedly and check the
 * glyph order and the index afterwards.
 */
#include <gtest/gtest.h>

#include "core/glyphdata/ligatures.h"
#include "core/model/glyph_set.h"
#include "repertoire_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

TEST(Ligatures, FiFromTheLettersSideBySide) {
  Font font = font_with({drawn_box("f", 0x66, 0, 0, 300, 700, 320), drawn_box("i", 0x69, 0, 0, 200, 700, 260)});
  const std::vector<std::string> names = {"f_i", "f_i", "f_t", "fi"};
  // The repeated f_i is built once, and neither f_t nor fi yields a glyph, so four names give a
  // count of one.
  EXPECT_EQ(build_f_ligatures(font, names), 1u);
  const Glyph* fi = glyph_by_name(font, "f_i");
  ASSERT_TRUE(fi);
  EXPECT_TRUE(fi->unicodes.empty());
  const Layer& layer = fi->layers.at("m01");
  ASSERT_EQ(layer.components.size(), 2u);
  EXPECT_EQ(layer.components[0].xform, translation(0, 0));
  EXPECT_EQ(layer.components[1].base, "i");
  // The i starts where the f ends, at the advance width 320 and not at the edge of its outline,
  // 300. The total width is 320 + 260 = 580.
  EXPECT_EQ(layer.components[1].xform, translation(320, 0));
  EXPECT_FALSE(layer.components[1].aligned);
  EXPECT_EQ(layer.width, 580);
  // A ligature already in the font is left alone, so a second run adds nothing.
  EXPECT_EQ(build_f_ligatures(font, names), 0u);
  EXPECT_EQ(font.glyphs.size(), 3u);
}

TEST(Ligatures, LetterMissingInAMasterCountsZeroWide) {
  Font font = new_font();
  create_master(font, "Bold", "m01");
  font.glyphs.emplace_back(drawn_box("f", 0x66, 0, 0, 300, 700, 320));  // m01 only
  font.glyphs.emplace_back(drawn_box("l", 0x6C, 0, 0, 100, 700, 150, {"m01", "m02"}));
  // The glyphs were appended straight to the list, so the index by name has to be rebuilt before
  // anything looks them up.
  reindex_glyphs(font);
  const std::vector<std::string> names = {"f_f_l"};
  ASSERT_EQ(build_f_ligatures(font, names), 1u);
  const Layer& bold = layer_of(font, "f_f_l", "m02");
  // In m02 both f's count 0, so l sits at 0 and the width is its own 150. In m01 they count 320
  // each, which puts l at 640.
  EXPECT_EQ(bold.components[2].xform.dx, 0);
  EXPECT_EQ(bold.width, 150);
  EXPECT_EQ(layer_of(font, "f_f_l", "m01").components[2].xform.dx, 640);
}

TEST(Ligatures, AlternatesTakeTheNextFreeNumberRightAfterTheSource) {
  Glyph a = drawn_box("a", 0x61, 0, 0, 400, 500, 500);
  a.note = "keep";
  a.modules = {{1, 2}};
  a.liquid = {LiquidStroke{{{1, 2, 3}}}};
  a.layers["m01"].anchors = {{"top", 1, 2}};
  Font font = font_with({a, new_glyph("b", 0x62)});
  const std::vector<std::string> once = {"a", "missing"};
  EXPECT_EQ(create_glyph_alternates(font, once), (std::vector<std::string>{"a.alt1"}));
  EXPECT_EQ(create_glyph_alternates(font, once), (std::vector<std::string>{"a.alt2"}));
  // Each alternate goes directly behind its source, so the newer a.alt2 pushes a.alt1 one place
  // down. The unknown name "missing" is skipped without an error.
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"a", "a.alt2", "a.alt1", "b"}));
  const Glyph& alt = *glyph_by_name(font, "a.alt1");
  // The copy keeps the note and the layers with their anchors, but drops the code point, since two
  // glyphs would otherwise claim the same character, and also the modules and liquid strokes.
  EXPECT_TRUE(alt.unicodes.empty());
  EXPECT_TRUE(alt.modules.empty());
  EXPECT_TRUE(alt.liquid.empty());
  EXPECT_EQ(alt.note, "keep");
  EXPECT_EQ(alt.layers, font.glyphs[0]->layers);
  const std::vector<std::string> of_alt = {"a.alt1"};
  // The suffix is added to the full source name and numbering starts again for it, hence alt1.alt1
  // and not alt3.
  EXPECT_EQ(create_glyph_alternates(font, of_alt), (std::vector<std::string>{"a.alt1.alt1"}));
  EXPECT_EQ(*glyph_index(font, "b"), 4u);  // the index follows the moved glyphs
}

TEST(Ligatures, CandidateLists) {
  Font font = font_with({drawn_box("f", 0x66, 0, 0, 300, 700, 320), drawn_box("i", 0x69, 0, 0, 200, 700, 260),
                         drawn_box("e", 0x65, 0, 0, 400, 500, 500), new_glyph("e.alt1"), new_glyph("l", 0x6C)});
  // A ligature is offered only when its letters are drawn in the given master: the empty l rules
  // out f_f_l, while f alone is enough for f_f.
  EXPECT_EQ(ligature_candidates(font, "m01"), (std::vector<std::string>{"f_f", "f_i", "f_f_i"}));
  // "e" has an alt1; "l" is not drawn; "i" is no candidate.
  EXPECT_EQ(alternate_candidates(font, "m01"), (std::vector<std::string>{"f"}));
  // The font has no layers under m02, so no letter counts as drawn there.
  EXPECT_TRUE(ligature_candidates(font, "m02").empty());
  EXPECT_EQ(alternate_candidate_names().size(), 47u);
  EXPECT_EQ(ligature_recipes().size(), 5u);
}

}  // namespace
