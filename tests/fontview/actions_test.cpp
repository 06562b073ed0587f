// The Font view's edits carried out on the application: undo steps, status
// texts, selection and the scripted words.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app_fixture.h"
#include "app/fontview/actions.h"
#include "app/fontview/view_state.h"
#include "core/glyphdata/langues/languages.h"

namespace quillora {
namespace {

// U+00A0 as its UTF-8 bytes, spelled as escapes so it can't be mistaken for a plain space in the
// expected texts. French status texts carry it between a count and its noun, and before a colon.
constexpr const char* kNbsp = "\xC2\xA0";

// Each test starts on a new document of four glyphs with no undo steps. steps() counts the
// recorded steps, which is how the tests tell a command that changed the font from one that only
// set a status text.
class FontViewActions : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(4), std::nullopt);  // g0 … g3 on a … d
  }
  size_t steps() const { return doc(*state).undo.size(); }
  std::string name(size_t g) { return doc(s()).font->glyphs[g]->name; }
};

TEST_F(FontViewActions, AddingGlyphsSkipsWhatIsPresentAndSelectsTheNewOnes) {
  // A search and a filter are set first, so that the checks below see both cleared; left in place
  // they could hide the glyph just added.
  doc(s()).font_view.search = "zz";
  doc(s()).font_view.filter = GlyphFilter{4, 0};
  // "a" is already there, on U+0061, so only eacute is created: hence the singular text and a
  // selection of one.
  add_glyphs_to_font(s(), {{"a", 0x61}, {"eacute", 0xE9}});
  EXPECT_EQ(s().status_text, std::string("1") + kNbsp + "glyphe ajouté");
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(doc(s()).undo.back().label, "Ajouter des glyphes");
  ASSERT_EQ(doc(s()).font_view.selection.size(), 1u);
  EXPECT_EQ(name(*doc(s()).font_view.selection.begin()), "eacute");
  EXPECT_TRUE(doc(s()).font_view.search.empty());
  EXPECT_EQ(doc(s()).font_view.filter, GlyphFilter{});
  // Nothing new: a message, no step, the selection kept.
  add_glyphs_to_font(s(), {{"g0", std::nullopt}});
  add_glyphs_to_font(s(), {});
  // Only the second call's text can be seen here; the step count below covers both calls.
  EXPECT_EQ(s().status_text, "Ces glyphes sont déjà dans la fonte.");
  EXPECT_EQ(steps(), 1u);
  undo_command(s());
  EXPECT_EQ(doc(s()).font->glyphs.size(), 4u);
}

TEST_F(FontViewActions, ALanguageAddedTwiceRecordsOneStep) {
  const Language& french = *language_by_name("français");
  add_language_to_font(s(), french);
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(doc(*state).undo.back().label, std::string("Ajouter une langue") + kNbsp + ": français");
  EXPECT_NE(s().status_text.find("glyphes ajoutés"), std::string::npos) << s().status_text;
  // The second time nothing is missing, so no step is recorded and the status reports what is left
  // to draw instead of what was added.
  add_language_to_font(s(), french);
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(s().status_text.rfind(std::string("français") + kNbsp + ": ", 0), 0u) << s().status_text;
  EXPECT_NE(s().status_text.find("à dessiner"), std::string::npos) << s().status_text;

  std::ostringstream out;
  language_scenario_command(s(), {"add", "german"}, out);
  // A missing name is handled like an unknown one: the message quotes an empty name.
  language_scenario_command(s(), {"add"}, out);
  EXPECT_NE(out.str().find("language add allemand (german) : "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("language : langue inconnue «  »\n"), std::string::npos) << out.str();
}

TEST_F(FontViewActions, MissingCharactersGivenToExistingGlyphsCreateNone) {
  // Every letter of English exists under its production name, without code points.
  auto f = std::make_shared<Font>();
  for (char c = 'a'; c <= 'z'; ++c) f->glyphs.emplace_back(new_glyph(std::string(1, c)));
  for (char c = 'A'; c <= 'Z'; ++c) f->glyphs.emplace_back(new_glyph(std::string(1, c)));
  // The glyphs were put into the list directly, so the indexes are rebuilt before anything looks a
  // glyph up.
  reindex_glyphs(*f);
  make_active_document(s(), f, std::nullopt);
  // A selection to lose: the command creates no glyph, so it ends up empty instead of staying on
  // glyph 3.
  doc(s()).font_view.selection = {3};
  add_language_to_font(s(), *language_by_name("english"));
  // rfind with position 0 only matches at the start, so this is a prefix test; what follows
  // "composite" is left open.
  EXPECT_EQ(s().status_text.rfind(std::string("anglais") + kNbsp + ": 0" + kNbsp + "glyphe ajouté, 0" + kNbsp +
                                      "composite",
                                  0),
            0u)
      << s().status_text;
  EXPECT_TRUE(doc(s()).font_view.selection.empty());
}

TEST_F(FontViewActions, FontWordsSetSortListAndColumns) {
  font_list_command(s(), {"set", "g1", "width", "612"});
  EXPECT_DOUBLE_EQ(doc(s()).font->glyphs[1]->layers.begin()->second.width, 612);
  EXPECT_EQ(doc(*state).undo.back().label, "Chasse · g1");  // the history names the glyph of a layer step
  font_list_command(s(), {"set", "g1", "width", "abc"});
  EXPECT_EQ(s().status_text, "Nombre attendu.");
  EXPECT_EQ(steps(), 1u);
  font_list_command(s(), {"set", "g1", "width", "612.3"});  // within 0.5: no step
  EXPECT_EQ(steps(), 1u);
  font_list_command(s(), {"set", "g2", "export", "off"});
  EXPECT_FALSE(doc(s()).font->glyphs[2]->export_);
  EXPECT_EQ(doc(*state).undo.back().label, "Export · g2");
  font_list_command(s(), {"set", "g2", "export", "off"});  // already off: no step
  EXPECT_EQ(steps(), 2u);
  // The word "no" counts as on: g2, switched off above, is exported again.
  font_list_command(s(), {"set", "g2", "export", "no"});
  EXPECT_TRUE(doc(s()).font->glyphs[2]->export_);
  // Spaces around the note are dropped, those inside it are kept.
  font_list_command(s(), {"set", "g0", "note", " à revoir "});
  EXPECT_EQ(doc(s()).font->glyphs[0]->note, "à revoir");
  EXPECT_EQ(doc(*state).undo.back().label, "Note · g0");

  font_list_command(s(), {"list"});
  EXPECT_TRUE(s().settings.font_list);
  font_list_command(s(), {"list", "off"});
  EXPECT_FALSE(s().settings.font_list);
  font_list_command(s(), {"sort", "width", "desc"});
  EXPECT_EQ(doc(s()).font_view.sort, (ListSort{ListColumn::Width, SortDirection::Descending}));
  // Column keys match exactly, so "Width" names no column, and the descending sort set above falls
  // back to none.
  font_list_command(s(), {"sort", "Width"});
  EXPECT_EQ(doc(s()).font_view.sort.direction, SortDirection::None);
  font_list_command(s(), {"cols", "width", "hide"});
  // Hiding twice leaves one entry, and the name column refuses to be hidden, so the settings end
  // with "width" alone.
  font_list_command(s(), {"cols", "width", "hide"});
  font_list_command(s(), {"cols", "name", "hide"});
  EXPECT_EQ(s().settings.list_hidden, std::vector<std::string>{"width"});
}

TEST_F(FontViewActions, AMenuActionOnAnUnselectedCellActsOnThatGlyphOnly) {
  // A reference into the document, so the checks below see what the menu actions do to the
  // selection.
  FontViewState& v = doc(s()).font_view;
  v.selection = {0, 1};
  // Glyph 3 is outside the selection {0, 1}, so it becomes the selection by itself before the
  // action runs. Without this call "del" would take g0 and g1.
  select_for_menu_action(v, 3);
  run_cell_menu_action(s(), "del");
  ASSERT_EQ(doc(s()).font->glyphs.size(), 3u);
  EXPECT_EQ(name(2), "g2");
  EXPECT_TRUE(v.selection.empty());
  // Marks: one step for all selected glyphs, none when nothing changes.
  v.selection = {0, 2};
  run_cell_menu_action(s(), "m3");
  EXPECT_EQ(doc(s()).font->glyphs[0]->mark, 3);
  EXPECT_EQ(doc(s()).font->glyphs[2]->mark, 3);
  // The deletion and the first marking are already in the history, so later counts are compared
  // with this one.
  const size_t after = steps();
  run_cell_menu_action(s(), "m3");
  EXPECT_EQ(steps(), after);
  run_cell_menu_action(s(), "mx");
  EXPECT_EQ(doc(s()).font->glyphs[0]->mark, std::nullopt);
  EXPECT_EQ(steps(), after + 1);
  // Duplicates land after their sources, named .001.
  v.selection = {0};
  // The copy of glyph 0 goes in at index 1 and pushes g1 to index 2.
  run_cell_menu_action(s(), "dup");
  EXPECT_EQ(name(1), "g0.001");
}

TEST_F(FontViewActions, SelectionFollowsNamesThroughDeleteAndUndo) {
  FontViewState& v = doc(s()).font_view;
  v.selection = {3};
  follow_glyph_names(v, *doc(s()).font, s().edit_generation);
  // g1 goes by another road (the glyph list changes under the view).
  v.selection = {1};
  // The selection holds indexes, which shift when glyphs come and go; the names are noted before
  // the deletion so that the selection can be found again.
  remember_glyph_names(v, *doc(s()).font);
  run_cell_menu_action(s(), "del");
  v.selection = {2};  // g3 now at 2
  // This call ties the selection to the name g3 while the list is g0, g2, g3. The undo puts g1
  // back, and the next call finds g3 at index 3, where index 2 would now mean g2.
  follow_glyph_names(v, *doc(s()).font, s().edit_generation);
  undo_command(s());
  follow_glyph_names(v, *doc(s()).font, s().edit_generation);
  EXPECT_EQ(v.selection, std::set<size_t>{3});
  EXPECT_EQ(name(3), "g3");
}

}  // namespace
}  // namespace quillora
