// The report paragraph, the notes line of the feature code and its language,
// the master shown first.
#include <gtest/gtest.h>

#include "core/formats/import/import_report.h"
#include "core/model/glyph_set.h"

using namespace quillora;

// A single master is not worth a mention, so the summary shrinks to the glyph count, and with no
// notes the "not read" part disappears with its dash.
TEST(ImportReportText, ReadPartAloneWhenNothingWasLeft) {
  ImportReport r;
  r.glyph_count = 250;
  r.master_count = 1;
  EXPECT_EQ(import_report_text(r, Lang::En),
            "read: 250 glyphs — licence not stated: importing a font does not give you the right to modify it");
  EXPECT_EQ(import_report_text(r, Lang::Fr),
            "relu\u00A0: 250 glyphes — licence non renseignée : importer une fonte n’en donne pas le droit de "
            "modification");
}

TEST(ImportReportText, EveryPartAndTheNotes) {
  ImportReport r;
  r.glyph_count = 12;
  r.master_count = 3;
  r.axis_tags = {"wght", "wdth"};
  r.instance_count = 4;
  r.kerning_pairs = 10;
  r.kerning_groups = 2;
  r.anchor_count = 7;
  r.gsub_lookup_count = 9;
  // Eight tags, two more than the summary lists: the first six are printed and an ellipsis stands
  // for the rest.
  r.gsub_feature_tags = {"aalt", "ccmp", "liga", "smcp", "c2sc", "onum", "pnum", "frac"};
  r.licence = FontLicenceKind::Free;
  // Each note carries its French text first and its English text second, and the report language
  // picks one when the text is built.
  push_import_note(r, {"note un", "note one"});
  push_import_note(r, {"note deux", "note two"});
  EXPECT_EQ(import_summary_text(r, Lang::Fr),
            "12 glyphes, 3 masters (wght, wdth), 4 instances, crénage 10 paires, 2 groupes, 7 ancres, "
            "GSUB 9 lookups (aalt, ccmp, liga, smcp, c2sc, onum…)");
  EXPECT_EQ(import_report_text(r, Lang::En),
            "read: 12 glyphs, 3 masters (wght, wdth), 4 instances, kerning 10 pairs, 2 groups, 7 anchors, "
            "GSUB 9 lookups (aalt, ccmp, liga, smcp, c2sc, onum…) — not read: note one; note two — free licence: "
            "changes allowed under its terms");
  EXPECT_EQ(import_notes_text(r, Lang::Fr), "note un ; note deux");
  // Exactly six tags is the boundary: all of them fit, so no ellipsis follows.
  r.gsub_feature_tags.resize(6);
  EXPECT_EQ(import_summary_text(r, Lang::En).substr(import_summary_text(r, Lang::En).find("GSUB")),
            "GSUB 9 lookups (aalt, ccmp, liga, smcp, c2sc, onum)");
}

// French uses the singular for zero and English the plural, hence "0 groupe" beside "0 groups". A
// group count of zero is still printed next to the kerning pairs. Thousands are separated by a
// comma in English and a no-break space in French.
TEST(ImportReportText, CountsTakeTheirWordAndLargeOnesAreGrouped) {
  ImportReport r;
  r.glyph_count = 6253;
  r.master_count = 1;
  r.kerning_pairs = 1;
  r.kerning_groups = 0;
  r.anchor_count = 3068;
  r.gsub_lookup_count = 1;
  r.gsub_feature_tags = {"liga"};
  EXPECT_EQ(import_summary_text(r, Lang::En), "6,253 glyphs, kerning 1 pair, 0 groups, 3,068 anchors, GSUB 1 lookup (liga)");
  EXPECT_EQ(import_summary_text(r, Lang::Fr),
            "6\u00A0253 glyphes, crénage 1 paire, 0 groupe, 3\u00A0068 ancres, GSUB 1 lookup (liga)");
}

TEST(ImportReportText, LicenceSentences) {
  ImportReport r;
  // A fresh report has no licence set and must read as not stated, never as permission.
  EXPECT_EQ(font_licence_text(r, Lang::En), "licence not stated: importing a font does not give you the right to modify it");
  r.licence = FontLicenceKind::CommercialOrProprietary;
  EXPECT_EQ(font_licence_text(r, Lang::Fr),
            "licence commerciale ou propriétaire : importer cette fonte n’en donne pas le droit de modification");
  r.licence = FontLicenceKind::NotRecognised;
  EXPECT_EQ(font_licence_text(r, Lang::En),
            "licence not recognised (text present in the name table, read it): importing this font does not give "
            "you the right to modify it");
}

TEST(ImportComments, SwitchLanguageOnlyOnLinesStillAsWritten) {
  Font font;
  auto report = std::make_shared<ImportReport>();
  push_import_note(*report, {"hinting TrueType (à refaire à l’export)", "TrueType hinting (redo it on export)"});
  font.import_report = report;
  // Starts from the French notes line and the French substitutions line, with a CRLF between them
  // and an extra blank line at the end, to show what a switch does to line endings as well as to
  // the words.
  font.features = import_notes_comment(*report, Lang::Fr) +
                  "\r\n# Substitutions reprises de la fonte importée (simples, multiples, alternatives et ligatures ; "
                  "les règles contextuelles ne sont pas reprises)\nfeature liga {\n} liga;\n\n";
  set_import_comments_language(font, Lang::En);
  // Both comment lines are translated while the feature block is kept. The carriage return is gone
  // and the text ends with a single newline.
  EXPECT_EQ(font.features,
            "# Import: not read — TrueType hinting (redo it on export)\n"
            "# Substitutions taken from the imported font (single, multiple, alternate and ligature; contextual "
            "rules are not taken)\nfeature liga {\n} liga;\n");
  // Switching back works because the English lines are recognised too, so the language can be
  // changed repeatedly.
  set_import_comments_language(font, Lang::Fr);
  EXPECT_EQ(font.features.substr(0, font.features.find('\n')),
            "# Import : non relu — hinting TrueType (à refaire à l’export)");
  // A notes line the user edited stays, and so does a text with no line to switch.
  font.features = "# Import : non relu — mes notes\n\n";
  set_import_comments_language(font, Lang::En);
  EXPECT_EQ(font.features, "# Import : non relu — mes notes\n\n");
  // Without a report nothing changes.
  font.import_report.reset();
  font.features = import_notes_comment(*report, Lang::Fr);
  set_import_comments_language(font, Lang::En);
  EXPECT_EQ(font.features, import_notes_comment(*report, Lang::Fr));
}

// The default of the axis is 400, where the second master sits, so the two rules give different
// answers. Attaching a report, even an empty one, is what marks the font as imported and moves the
// choice from m01 to m02.
TEST(ImportInitialMaster, DefaultLocationForImportsFirstOtherwise) {
  Font font;
  font.axes = {new_axis("wght", "Weight", 100, 400, 900)};
  font.masters = {Master{}, Master{}};
  font.masters[0].id = "m01";
  font.masters[0].location = {{"wght", 100}};
  font.masters[1].id = "m02";
  font.masters[1].location = {{"wght", 400}};
  EXPECT_EQ(initial_master_id(font), "m01");
  font.import_report = std::make_shared<ImportReport>();
  EXPECT_EQ(initial_master_id(font), "m02");
  // With no master to choose, the result is an empty id, even for an imported font.
  font.masters.clear();
  EXPECT_EQ(initial_master_id(font), "");
}
