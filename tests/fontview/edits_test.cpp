/*
 * Checks the planning side of the Font view's edits. A plan takes a font and a request and returns
 * what should change: a new layer, a note, a list of target glyphs, a refusal with its status
 * text, or nothing. The tests compare these results without an application, so undo steps are not
 * covered here. The rest covers texts in French and English, the language coverage lines against a
 * golden file, and the reading of typed glyph words.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/fontview/edits.h"
#include "fontview_fixtures.h"
#include "core/glyphdata/add_glyphs.h"

namespace quillora {
namespace {

using test::drawn_glyph;
using test::font_of;
using Kind = CellValueEdit::Kind;

constexpr const char* kNoBreakSpace = "\xC2\xA0";

// A 600-wide layer whose outline runs from x = 50 to 500.
Font one_box() { return font_of({drawn_glyph("H", 0x48, 600, 50, 500), drawn_glyph("space", 0x20, 250)}); }

// The glyph H is 600 wide with its box from 50 to 500, so its sidebearings are 50 and 100. A new
// left sidebearing moves the outline and keeps the right one: -12 shifts by -62 and gives a width
// of 538, 500 shifts by 450 and gives 1050. A new right sidebearing changes the width alone: 20
// instead of 100 gives 520.
TEST(CellValueEdit, TypedValuesTable) {
  struct Case {
    ListColumn column;
    const char* text;
    // Decides which fields count: width and first_x for Layer, fr and en for Refused. Elsewhere
    // they are fillers and not compared.
    Kind kind;
    double width;  // the new width, for a layer change
    // The left edge of the box after the edit; it stays at 50 unless the left sidebearing changes.
    double first_x;
    const char* fr;  // the status, for a refusal
    const char* en;
  };
  // The literal is cut after \x92 because a hex escape takes in all hex digits that follow, here
  // those of 32768. These strings are named variables because the table keeps only their c_str()
  // pointers.
  const std::string lsb_range_fr = std::string("Approche gauche") + kNoBreakSpace + ": entre \xE2\x88\x92" "32768 et 32767.";
  const std::string rsb_range_en = "Right sidebearing: between \xE2\x88\x92" "32768 and 32767.";
  const std::string width_range_fr = std::string("Chasse") + kNoBreakSpace + ": entre 0 et 65535.";
  // A decimal comma, an exponent, outer spaces, a plus sign and the U+2212 minus are accepted; an
  // inner space, "inf" and an empty text are not. Values are rounded: 12,6 becomes 13, while 600.4
  // becomes the present 600 and so changes nothing. The node count can't be edited.
  const Case cases[] = {
      {ListColumn::Lsb, "\xE2\x88\x92" "12", Kind::Layer, 538, -12, "", ""},
      {ListColumn::Width, "12,6", Kind::Layer, 13, 50, "", ""},
      {ListColumn::Width, " 1e3 ", Kind::Layer, 1000, 50, "", ""},
      {ListColumn::Width, "inf", Kind::Refused, 0, 0, "Nombre attendu.", "A number is expected."},
      {ListColumn::Width, "abc", Kind::Refused, 0, 0, "Nombre attendu.", "A number is expected."},
      {ListColumn::Width, "", Kind::Refused, 0, 0, "Nombre attendu.", "A number is expected."},
      {ListColumn::Width, "1 000", Kind::Refused, 0, 0, "Nombre attendu.", "A number is expected."},
      {ListColumn::Width, "70000", Kind::Refused, 0, 0, width_range_fr.c_str(), "Width: between 0 and 65535."},
      {ListColumn::Rsb, "-40000", Kind::Refused, 0, 0,
       "Approche droite\xC2\xA0: entre \xE2\x88\x92" "32768 et 32767.", rsb_range_en.c_str()},
      {ListColumn::Lsb, "40000", Kind::Refused, 0, 0, lsb_range_fr.c_str(),
       "Left sidebearing: between \xE2\x88\x92" "32768 and 32767."},
      {ListColumn::Width, "600.4", Kind::Nothing, 0, 0, "", ""},
      {ListColumn::Lsb, "50", Kind::Nothing, 0, 0, "", ""},
      {ListColumn::Lsb, "500", Kind::Layer, 1050, 500, "", ""},
      {ListColumn::Rsb, "+20", Kind::Layer, 520, 50, "", ""},
      {ListColumn::Nodes, "12", Kind::Nothing, 0, 0, "", ""},
  };
  const Font f = one_box();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool english : {false, true}) {
      CellValueEdit e = plan_cell_value_edit(f, "m01", 0, c.column, c.text, lang_of(english));
      // An assertion, not an expectation: the Layer checks below index into contours, which other
      // kinds of plan need not have.
      ASSERT_EQ(e.kind, c.kind);
      if (c.kind == Kind::Refused) { EXPECT_EQ(e.status, english ? c.en : c.fr); }
      if (c.kind == Kind::Layer) {
        EXPECT_DOUBLE_EQ(e.layer.width, c.width);
        EXPECT_DOUBLE_EQ(e.layer.contours[0].nodes[0].x, c.first_x);
      }
    }
  }
  // For a layer change the label is the column's title alone; the history adds the glyph, as in
  // "Chasse · g1".
  EXPECT_EQ(plan_cell_value_edit(f, "m01", 0, ListColumn::Lsb, "500", Lang::Fr).label, "Approche gauche");
  EXPECT_EQ(plan_cell_value_edit(f, "m01", 0, ListColumn::Width, "13", Lang::En).label, "Width");
}

TEST(CellValueEdit, KeysEmptyLayersAndNotes) {
  Font f = one_box();
  // With a key on the layer, the typed width is refused instead of replacing what the key says.
  edit_glyph(f, 0).layers["m01"].width_key = "=O";
  CellValueEdit keyed = plan_cell_value_edit(f, "m01", 0, ListColumn::Width, "700", Lang::En);
  EXPECT_EQ(keyed.kind, Kind::Refused);
  EXPECT_EQ(keyed.status, "This value follows a metric key: remove the key in the Metrics panel to edit it.");
  // Nothing to move on an empty layer, a layer that would grow out of range, a missing glyph.
  EXPECT_EQ(plan_cell_value_edit(f, "m01", 1, ListColumn::Lsb, "30", Lang::Fr).kind, Kind::Nothing);
  // Index 9 is past the two glyphs, and the next line asks for a master under which the glyph has
  // no layer. Both give Nothing.
  EXPECT_EQ(plan_cell_value_edit(f, "m01", 9, ListColumn::Width, "30", Lang::Fr).kind, Kind::Nothing);
  EXPECT_EQ(plan_cell_value_edit(f, "m02", 0, ListColumn::Lsb, "30", Lang::Fr).kind, Kind::Nothing);
  // 32767 is a valid sidebearing, but the outline starts at 0, so the width would grow to 40000 +
  // 32767 = 72767. The refusal therefore names the width, not the value typed.
  Font wide = font_of({drawn_glyph("W", 0x57, 40000, 0, 30000)});
  EXPECT_EQ(plan_cell_value_edit(wide, "m01", 0, ListColumn::Lsb, "32767", Lang::En).status,
            "Width: between 0 and 65535.");
  CellValueEdit note = plan_cell_value_edit(f, "m01", 0, ListColumn::Note, "  to check \n", Lang::Fr);
  EXPECT_EQ(note.kind, Kind::Note);
  EXPECT_EQ(note.note, "to check");
  EXPECT_EQ(note.label, "Note · H");
  // A blank text trims to the empty note the glyph already has.
  EXPECT_EQ(plan_cell_value_edit(f, "m01", 0, ListColumn::Note, "   ", Lang::Fr).kind, Kind::Nothing);
}

TEST(FontViewTexts, AddingGlyphsAndLanguages) {
  // French uses the singular for 0, English the plural.
  EXPECT_EQ(glyphs_added_text(0, Lang::Fr), std::string("0") + kNoBreakSpace + "glyphe ajouté");
  EXPECT_EQ(glyphs_added_text(2, Lang::Fr), std::string("2") + kNoBreakSpace + "glyphes ajoutés");
  EXPECT_EQ(glyphs_added_text(0, Lang::En), std::string("0") + kNoBreakSpace + "glyphs added");
  EXPECT_EQ(glyphs_to_draw_text(Lang::En, 1), std::string("1") + kNoBreakSpace + "glyph to draw");
  const Language& french = *language_by_name("french");
  // The counts are glyphs added, composites and glyphs to draw; the last part is left out when it
  // is 0.
  EXPECT_EQ(language_added_text(french, Lang::Fr, 0, 0, 0),
            std::string("français") + kNoBreakSpace + ": 0" + kNoBreakSpace + "glyphe ajouté, 0" + kNoBreakSpace + "composite");
  EXPECT_EQ(language_added_text(french, Lang::En, 3, 2, 5),
            std::string("French: 3") + kNoBreakSpace + "glyphs added, 2" + kNoBreakSpace + "composites, 5" + kNoBreakSpace +
                "glyphs to draw");
  EXPECT_EQ(language_complete_text(french, Lang::En, 0), "French: complete");
  EXPECT_EQ(language_undo_label(french, Lang::Fr), std::string("Ajouter une langue") + kNoBreakSpace + ": français");
  EXPECT_EQ(unknown_language_line("", Lang::Fr), "language : langue inconnue «  »");
  EXPECT_EQ(unknown_language_line("xx", Lang::En), "language: unknown language \u201Cxx\u201D");
  // Composites are counted among the added glyphs here, not on top of them.
  EXPECT_EQ(language_add_line(french, 3, 1, Lang::Fr),
            "language add français (french) : 3 glyphes ajoutés, dont 1 composite");
  EXPECT_EQ(language_add_line(french, 3, 1, Lang::En), "language add french: 3 glyphs added, 1 of them composite");
}

TEST(FontViewTexts, CoverageLinesOfTheThirtyLanguages) {
  // Only "a" has an outline; "b" has a code point and nothing drawn, and c to z are added from
  // specs.
  Font f = font_of({drawn_glyph("a", 0x61, 500, 40, 460), new_glyph("b", 0x62)});
  std::vector<GlyphSpec> latin;
  for (char c = 'c'; c <= 'z'; ++c) latin.push_back({std::string(1, c), uint32_t(c)});
  add_glyphs_from_specs(f, latin);
  std::string got;
  for (const std::string& line : language_coverage_lines(f, Lang::Fr)) got += line + '\n';
  std::ifstream golden(QUILLORA_TEST_DATA "/fontview/language_lines.txt");
  // Stops here, so that a missing file isn't reported as a difference in the text.
  ASSERT_TRUE(golden) << "golden file missing";
  std::stringstream want;
  want << golden.rdbuf();
  EXPECT_EQ(got, want.str());
  EXPECT_EQ(language_coverage_lines(f, Lang::En).size(), 30u);
}

TEST(FontViewEdits, ExportToggleMarksAndWords) {
  Glyph hidden = drawn_glyph("C", 0x43, 500);
  hidden.export_ = false;
  Font f = font_of({drawn_glyph("A", 0x41, 500), drawn_glyph("B", 0x42, 500), hidden, drawn_glyph("a.sc", {}, 500),
                    drawn_glyph("ccedilla", 0xE7, 500)});
  // One glyph among three selected: all three; an unselected glyph: that one alone.
  auto all = plan_export_toggle(f, {0, 1, 2}, 2, true, Lang::Fr);
  ASSERT_TRUE(all);
  // The targets include A and B, which are exported already; one glyph that differs is enough for
  // a plan.
  EXPECT_EQ(all->targets, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(all->label, std::string("Export · 3") + kNoBreakSpace + "glyphes");
  auto one = plan_export_toggle(f, {0, 1}, 2, true, Lang::En);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->targets, std::vector<size_t>{2});
  EXPECT_EQ(one->label, "Export · C");
  EXPECT_FALSE(plan_export_toggle(f, {0, 1}, 0, true, Lang::En));  // already set: no step

  // The digits after "m" are the mark, with an optional plus sign; 256 gives no mark, and neither
  // does "mx".
  EXPECT_EQ(mark_from_action("m3"), 3);
  EXPECT_EQ(mark_from_action("m+7"), 7);
  EXPECT_EQ(mark_from_action("mx"), std::nullopt);
  EXPECT_EQ(mark_from_action("m256"), std::nullopt);

  // A word that names a glyph is taken whole, so "a.sc" isn't split; "ç" names none and is found
  // by its character.
  EXPECT_EQ(parse_glyph_words(f, "A a.sc ç"), (std::vector<std::string>{"A", "a.sc", "ccedilla"}));
  // "BAd" is no glyph name, so it is read letter by letter, and "d" is dropped because the font
  // has none. The no-break space separates words, as does the ideographic space below.
  EXPECT_EQ(parse_glyph_words(f, "BAd\xC2\xA0" "C"), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_TRUE(parse_glyph_words(f, " \t\xE3\x80\x80 ").empty());

  // Either match is enough: no glyph is called X, but U+0041 belongs to A.
  EXPECT_TRUE(glyph_entry_present(f, {"X", 0x41}));
  EXPECT_TRUE(glyph_entry_present(f, {"A", std::nullopt}));
  EXPECT_FALSE(glyph_entry_present(f, {"eacute", 0xE9}));

  Glyph labelled = drawn_glyph("A", 0x41, 500);
  labelled.mark = 3;
  EXPECT_EQ(glyph_description(Lang::Fr, labelled), "A  U+0041 · étiquette vert");
  // Without a code point the two separating spaces remain at the end.
  EXPECT_EQ(glyph_description(Lang::En, *f.glyphs[3]), "a.sc  ");
}

}  // namespace
}  // namespace quillora
