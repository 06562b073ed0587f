// Adding, copying and removing whole glyphs.
#include "command_fixture.h"

namespace quillora {
namespace {

class GlyphCommands : public CommandTest {
 protected:
  std::vector<std::string> names() { return glyph_names_at(all(), *doc(s()).font); }
  // The list of indices is built anew on each call, because the commands under test change the
  // number of glyphs.
  std::vector<std::size_t> all() {
    std::vector<std::size_t> v(doc(s()).font->glyphs.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = i;
    return v;
  }
  // The name must be in the font: the optional index is dereferenced without a test. Where absence
  // is possible, check glyph_index first.
  const Glyph& glyph(const std::string& name) { return *doc(s()).font->glyphs[*glyph_index(*doc(s()).font, name)]; }
  void add_char(const std::string& name, uint32_t cp, Layer l = layer_of({box_contour(0, 0, 100, 100)})) {
    const std::size_t g = add(name, std::move(l));
    font_->glyphs[g].edit().unicodes = {cp};
  }
};

TEST_F(GlyphCommands, DuplicatesLandAfterTheirSourcesUnderTheFirstFreeName) {
  // The glyph count at the time of the call is added to 0xE000, so the code points run from 0xE000
  // to 0xE006 without duplicates.
  for (const char* n : {"g0", "g1", "g2", "a", "g4", "g5", "a.001"}) add_char(n, 0xE000 + uint32_t(font_->glyphs.size()));
  open(View::Font);
  // Index 3 is a and index 5 is g5. They are not adjacent, so the first insertion shifts the place
  // of the second.
  doc(s()).font_view.selection = {3, 5};
  s().status_text = "avant";
  expect_one_undoable_step([&] { duplicate_glyphs(s()); },
                           [&] { EXPECT_TRUE(doc(s()).font_view.selection.empty()); });
  // a.001 is taken, so a gets a.002, while g5.001 is free. The copies stand right behind their
  // sources, not at the end of the font.
  EXPECT_EQ(names(), (std::vector<std::string>{"g0", "g1", "g2", "a", "a.002", "g4", "g5", "g5.001", "a.001"}));
  // The copy takes the layers but not the code point, which stays with the source alone.
  EXPECT_TRUE(glyph("a.002").unicodes.empty());
  EXPECT_EQ(glyph("a.002").layers, glyph("a").layers);
  // The command reports nothing, so the earlier text must survive.
  EXPECT_EQ(s().status_text, "avant");
}

TEST_F(GlyphCommands, AlternatesSkipSuffixedNamesAndTakeTheNextFreeNumber) {
  for (const char* n : {"a", "a.alt1", "b.ss01", "c"}) add(n, layer_of({box_contour(0, 0, 10, 10)}));
  open(View::Font);
  english();
  // The selection holds a, a.alt1 and b.ss01. The two suffixed names are skipped, and a gets
  // a.alt2 because a.alt1 exists.
  doc(s()).font_view.selection = {0, 1, 2};
  expect_one_undoable_step([&] { create_alternates_for_selection(s()); });
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "a.alt2", "a.alt1", "b.ss01", "c"}));
  EXPECT_EQ(s().status_text, "1" + kNbsp + "alternate created, to be modified so that it differs: a.alt2");
  // An unknown name is ignored without an undo step. The message is still written, with a count of
  // 0 and an empty list after the colon.
  expect_no_trace([&] { create_alternates(s(), {"absent"}); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "alternates created, to be modified so that they differ: ");
}

TEST_F(GlyphCommands, LigaturesSetTheirLettersSideBySide) {
  add("f", layer_of({box_contour(0, 0, 10, 10)}, 300));
  add("i", layer_of({box_contour(0, 0, 10, 10)}, 250));
  open(View::Font);
  // Only f_i can be made from the glyphs present; zz is dropped and does not enter the count.
  expect_one_undoable_step([&] { create_ligatures(s(), {"f_i", "zz"}); });
  EXPECT_EQ(names().back(), "f_i");
  const Layer& l = layer("f_i");
  ASSERT_EQ(l.components.size(), 2u);
  EXPECT_EQ(l.components[0].base, "f");
  EXPECT_EQ(l.components[0].xform.dx, 0);
  EXPECT_EQ(l.components[1].base, "i");
  // The second letter starts where the advance of the first ends, at 300, and the ligature's own
  // advance is the sum 300 + 250 = 550.
  EXPECT_EQ(l.components[1].xform.dx, 300);
  EXPECT_EQ(l.width, 550);
  EXPECT_EQ(s().status_text, "1" + kNbsp + "ligature ajoutée" + kNbsp + ": lettres côte à côte, la jonction reste à dessiner");
}

TEST_F(GlyphCommands, CompositesAreBuiltOnlyWhereARecipeAndEmptinessAllow) {
  add_char("e", 'e');
  add_char("acutecomb", 0x301, layer_of({box_contour(0, 600, 50, 700)}, 0));
  // The glyph has its code point but an empty layer, which leaves it open to being built from e
  // and acutecomb.
  add_char("eacute", 0xE9, layer_of({}));
  add_char("a", 'a');
  open(View::Font);
  english();
  // No selection is set here and eacute is built all the same, whereas the call with false further
  // down works on the selected glyph.
  expect_one_undoable_step([&] { build_composites(s(), true); });
  EXPECT_EQ(s().status_text, "1" + kNbsp + "composite built");
  EXPECT_FALSE(layer("eacute").components.empty());
  EXPECT_TRUE(layer("a").components.empty());
  doc(s()).font_view.selection = {3};  // a: no recipe
  s().lang = Lang::Fr;
  expect_no_trace([&] { build_composites(s(), false); });
  EXPECT_EQ(s().status_text, "0" + kNbsp + "composite construit");
}

TEST_F(GlyphCommands, AccentedLettersAreComposedFromTheirParts) {
  add_char("e", 'e');
  add_char("acutecomb", 0x301, layer_of({box_contour(0, 600, 50, 700)}, 0));
  open(View::Font);
  english();
  // The font has the parts for 0xE9 but not for 0x1E9B, so one letter is composed and the other is
  // passed over.
  expect_one_undoable_step([&] { compose_accented_letters(s(), {0xE9, 0x1E9B}); });
  EXPECT_EQ(s().status_text, "1" + kNbsp + "accented letter composed");
  EXPECT_EQ(doc(s()).undo.back().label, "Compose accented letters");
  // This must hold before the layer is read, hence ASSERT and not EXPECT.
  ASSERT_TRUE(glyph_index(*doc(s()).font, "eacute"));
  EXPECT_FALSE(layer("eacute").components.empty());
  EXPECT_TRUE(layer("eacute").components[0].aligned);
  expect_no_trace([&] { compose_accented_letters(s(), {}); });
}

TEST_F(GlyphCommands, DeletionTakesTheFontViewSelectionWhateverTheView) {
  for (const char* n : {"a", "b", "c"}) add(n, layer_of({}));
  open(View::Edit, "b");
  // Glyph b is open in the editor but nothing is selected in the font view, so nothing may be
  // deleted.
  expect_no_trace([&] { delete_glyphs_command(s()); });
  // Index 1 is b; index 9 is past the end and must be ignored.
  doc(s()).font_view.selection = {1, 9};
  expect_one_undoable_step([&] { delete_glyphs_command(s()); }, [&] {
    EXPECT_TRUE(doc(s()).font_view.selection.empty());
    // The editor tab of the deleted glyph has to close with it, or it would refer to a glyph no
    // longer in the font.
    EXPECT_TRUE(doc(s()).editor.tabs.empty());
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  // The step is named: the action and the glyph, or the count of glyphs.
  EXPECT_EQ(doc(s()).undo.back().label, "Supprimer \u00b7 b");
  // After the first deletion these indices mean a and c.
  doc(s()).font_view.selection = {0, 1};
  english();
  delete_glyphs_command(s());
  EXPECT_EQ(doc(s()).undo.back().label, "Delete \u00b7 2\u00a0glyphs");
}

TEST_F(GlyphCommands, InitialAndFinalFormsTurnTheAutomaticFeaturesOn) {
  add_char("a", 'a');
  open(View::Font);
  english();
  expect_one_undoable_step([&] { create_initial_final_forms(s()); });
  EXPECT_TRUE(doc(s()).font->auto_features);
  EXPECT_TRUE(glyph_index(*doc(s()).font, "a.init") && glyph_index(*doc(s()).font, "a.fina"));
  EXPECT_EQ(s().status_text, "2\u00A0initial and final forms created, wired into calt by the automatic features");
}

TEST_F(GlyphCommands, MarkGlyphsPointTheFontViewAtTheMarksEvenWhenNoneIsAdded) {
  add_char("acutecomb", 0x301);
  open(View::Font);
  doc(s()).font_view.selection = {0};
  s().dock_bottom_tab[0] = 1;  // Masters
  // The mark exists already, so the font and the undo list stay unchanged, but the view is still
  // redirected: filter, bottom tab, selection and status text are all set.
  expect_no_trace([&] { add_mark_glyphs(s(), {"acutecomb"}); });
  EXPECT_EQ(doc(s()).font_view.filter, (GlyphFilter{1, 5}));
  EXPECT_EQ(s().dock_bottom_tab[0], 0u);  // Categories
  EXPECT_TRUE(doc(s()).font_view.selection.empty());
  EXPECT_EQ(s().status_text, "Dessinez les signes (ou adoptez leurs fantômes)" + kNbsp +
                                 ": les lettres accentuées seront proposées ensuite.");
  // Only gravecomb is missing. The existing acutecomb does not prevent the step.
  expect_one_undoable_step([&] { add_mark_glyphs(s(), {"gravecomb", "acutecomb"}); });
  EXPECT_TRUE(glyph_index(*doc(s()).font, "gravecomb"));
}

}  // namespace
}  // namespace quillora
