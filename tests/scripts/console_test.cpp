// The command console's executor: its log, its help, one undo step per
// command that changed the font, and the batch state kept between commands.
#include <gtest/gtest.h>

#include "app/scripts/console.h"
#include "app/shell/documents.h"
#include "app/shell/undo.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "../app/app_fixture.h"

namespace quillora {
namespace {

// Runs command lines through run_console_command on a small drawn font and reads back what each
// one leaves: lines in the log, entries in the undo and redo histories, and the selection kept in
// the batch state. SetUp makes a new document for each test, so every history starts empty. Within
// one test the state carries over from command to command, and several checks count on it. log()
// and nodes_of() are the two ways the tests look at the result, the first for what was said and
// the second for what was done to a glyph.
class Console : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
  }
  std::vector<ConsoleLine>& log() { return s().scripts.console_log; }
  // Counts the nodes of the first contour in the first master's layer. The glyph must exist and
  // have a contour there, as nothing is checked on the way. The drawn glyphs start with 4 nodes,
  // so a count above 4 shows that a rounding reached the glyph.
  std::size_t nodes_of(const std::string& glyph) {
    const Font& f = *doc(s()).font;
    return f.glyphs[*glyph_index(f, glyph)]->layers.at(f.masters[0].id).contours[0].nodes.size();
  }
};

TEST_F(Console, BlanksDoNothingAndTheHelpWordsListTheCommandsWithoutAStep) {
  // A line of blanks leaves no trace at all, not even its echo.
  run_console_command(s(), " \t ");
  EXPECT_TRUE(log().empty());
  // The word is trimmed before it is matched and echoed, so " aide " gives "> aide". The first
  // element spells out std::pair because the type of the whole list is deduced from it.
  for (const auto& [word, echo] : {std::pair{"?", "> ?"}, {"help", "> help"}, {" aide ", "> aide"}}) {
    log().clear();
    run_console_command(s(), word);
    // Seven lines are the echo and six lines of help. Asserted, since the next checks index into
    // the log.
    ASSERT_EQ(log().size(), 7u) << word;
    EXPECT_EQ(log()[0].text, echo);
    EXPECT_EQ(log()[1].text, "select all | upper | lower | digits | noms…   master id|nom");
  }
  EXPECT_TRUE(doc(s()).undo.empty());
  EXPECT_FALSE(doc(s()).modified);
  // In English the arguments are named in English: no French word is left.
  s().lang = Lang::En;
  log().clear();
  run_console_command(s(), "help");
  ASSERT_EQ(log().size(), 7u);
  EXPECT_EQ(log()[1].text, "select all | upper | lower | digits | names…   master id|name");
  // The search is for substrings, so "nom" also finds "noms…".
  for (const ConsoleLine& line : log())
    for (const char* french : {"nom", "hauteur", "valeur", "seuil", "blanc", "profondeur"})
      EXPECT_EQ(line.text.find(french), std::string::npos) << line.text;
  s().lang = Lang::Fr;
  // HELP in capitals is no help word: the batch language answers it.
  log().clear();
  run_console_command(s(), "HELP");
  ASSERT_EQ(log().size(), 2u);
  EXPECT_TRUE(log()[1].is_error);
  // rfind from position 0 can match only at the very start, so this tests for the "! " prefix of
  // an error line.
  EXPECT_EQ(log()[1].text.rfind("! ", 0), 0u);
}

TEST_F(Console, ACommandIsOneStepAndAFailureKeepsBothHistories) {
  run_console_command(s(), "round 12");
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].text, "> round 12");
  EXPECT_FALSE(log()[1].is_error);
  ASSERT_EQ(doc(s()).undo.size(), 1u);
  EXPECT_GT(nodes_of("g0"), 4u);
  // Undoing moves the one step from undo to redo. The loop below needs it there: a command that
  // took a step by mistake would show in both counts.
  undo_command(s());
  EXPECT_EQ(nodes_of("g0"), 4u);
  ASSERT_EQ(doc(s()).redo.size(), 1u);
  // A failing command and one that changes nothing leave undo and redo alone.
  for (const char* line : {"bogus", "round -5", "select g1"}) {
    run_console_command(s(), line);
    EXPECT_TRUE(doc(s()).undo.empty()) << line;
    EXPECT_EQ(doc(s()).redo.size(), 1u) << line;
  }
  EXPECT_TRUE(log()[3].is_error);
  EXPECT_EQ(log()[3].text.rfind("! ", 0), 0u);
}

TEST_F(Console, TheSelectionCarriesOverToTheNextCommands) {
  run_console_command(s(), "select g1");
  // The command names no glyph: it works on the selection left by the line before, so g0 and g2
  // keep their 4 nodes.
  run_console_command(s(), "round 12");
  EXPECT_EQ(nodes_of("g0"), 4u);
  EXPECT_GT(nodes_of("g1"), 4u);
  EXPECT_EQ(nodes_of("g2"), 4u);
  EXPECT_EQ(s().scripts.console_batch.selection, std::vector<std::string>{"g1"});
}

// Each command that changes the font takes a step named as the menu entry,
// panel button or tool that does the same work, in the interface language.
TEST_F(Console, EachStepIsNamedAsTheEntryThatDoesItsWork) {
  struct Case {
    const char* line;
    const char* fr;
    const char* en;
  };
  // The commands run in this order on one document, each on the result of those before it. A line
  // must find something to change, or it takes no step and the test stops: "anchors off" follows
  // "anchors", for example. Keep that in mind when adding or moving a line.
  static const Case kCases[] = {
      {"round 12", "Arrondir les coins", "Round corners"},
      {"offset 10 10", "Décaler le contour", "Offset curve"},
      {"transform slant 10", "Transformer", "Transform"},
      {"extremes", "Ajouter les extrêmes", "Add extremes"},
      {"overlap", "Fusionner les chevauchements", "Remove overlap"},
      {"smooth", "Lisser les nœuds", "Smooth nodes"},
      {"tidy", "Mettre au net", "Tidy up paths"},
      {"harmonize", "Harmoniser", "Harmonize"},
      {"balance", "Équilibrer les poignées (Tunni)", "Balance handles (Tunni)"},
      {"curvetoline", "Courbe vers droite sans à-coup", "Curve to line without a kink"},
      {"simplify 20", "Simplifier le tracé", "Simplify path"},
      {"fit 50", "Ajuster les courbes", "Fit curve"},
      {"align-zones", "Aligner sur les zones d’alignement", "Align to the alignment zones"},
      {"skeletonize faithful", "Fidèle", "Faithful"},
      {"anchors", "Poser les ancres de liaison (entry, exit)", "Place connection anchors (entry, exit)"},
      {"anchors off", "Retirer les ancres de liaison (lettres détachées)", "Remove connection anchors (unjoined letters)"},
      {"forms", "Créer les formes initiales et finales", "Create initial and final forms"},
      {"autofeatures off", "Générer les features d'après les noms des glyphes", "Generate features from glyph names"},
      {"autospace", "Espacement automatique", "Automatic spacing"},
      {"space-classes", "Espacer par classes d’approches", "Space by side-bearing classes"},
      {"autokern", "Crénage automatique", "Automatic kerning"},
      {"kerngroups propose", "Groupes de crénage", "Kerning groups"},
      {"kern-clean 1000", "Nettoyer le crénage", "Clean up kerning"},
      {"language add polish", "Ajouter une langue\u00a0: polonais", "Add language: Polish"},
      {"smallcaps", "Petites capitales", "Small caps"},
      {"smallforms", "Exposants, indices, fractions", "Superiors, inferiors, fractions"},
      {"components align off", "Composants désalignés", "Unaligned components"},
      {"components align", "Composants alignés", "Aligned components"},
      {"weight Noir 900 40 30", "Master plus gras ou plus maigre", "Bolder or lighter master"},
      {"italic Italique 10", "Master italique", "Italic master"},
      {"width Étroit 80", "Master condensé ou étendu", "Condensed or extended master"},
  };
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    s().lang = lang;
    // Each language starts from a new demo font, as the first pass has already done all the work
    // on the old one.
    make_active_document(s(), std::make_shared<Font>(build_demo_project()), std::nullopt);
    for (const Case& c : kCases) {
      const std::size_t before = doc(s()).undo.size();
      run_console_command(s(), c.line);
      // Asserted, because without a new step back() would read the label of an earlier command, or
      // of none. The last log line tells why the command failed.
      ASSERT_EQ(doc(s()).undo.size(), before + 1) << c.line << ": " << log().back().text;
      EXPECT_EQ(doc(s()).undo.back().label, lang == Lang::En ? c.en : c.fr) << c.line;
    }
  }
}

TEST_F(Console, TheLogDropsItsHundredOldestLinesPastFourHundred) {
  // 401 lines, then the echo and the answer of the command, make 403; dropping the 100 oldest
  // leaves 303.
  for (int i = 0; i < 401; ++i) log().push_back({false, std::to_string(i)});
  run_console_command(s(), "select all");
  ASSERT_EQ(log().size(), 303u);
  EXPECT_EQ(log().front().text, "100");
  // The lines "100" to "400" that remain fill places 0 to 300, so the echo stands at 301 and the
  // answer at 302.
  EXPECT_EQ(log()[301].text, "> select all");
}

}  // namespace
}  // namespace quillora
