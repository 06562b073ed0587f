// A scripted run speaks the run's language only: every line it prints (the
// accessibility survey of each view with its controls' names and states, the
// history, the script's own diagnostics, the scripted commands' reports, the
// state report of --dump) holds no word or sign of the other language.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "gui_harness.h"
#include "one_language.h"

using namespace quillora;

namespace {

class OneLanguageRun : public GuiRun {};

// Three views and their surveys, a step in the history, a language listed
// and added, a target and a text that are never found.
constexpr const char* kSweep = R"(waitidle
action view font
waitidle
action a11y
waitidle
action language add polish
action language add klingon
action view edit
waitidle
action guide
waitidle
action a11y
waitidle
action history
action view preview
waitidle
action a11y
waitidle
waitfor "Nowhere to be seen" 3
click "Nowhere to be seen"
waitidle
)";

// The text without the names that are no words of the interface: the demo
// font's anchors ("top", "bottom") where the Edit view names them, the
// script's own target.
std::string without_names(std::string text, const RunWords& w) {
  auto erase_all = [&text](const std::string& piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
  };
  for (const char* anchor : {"top", "bottom"})
    for (const std::string before : {std::string(w.open_quote), std::string("ancre "), std::string("anchor ")})
      erase_all(before + anchor);
  erase_all("Nowhere to be seen");
  return text;
}

TEST_F(OneLanguageRun, ViewsSurveysAndDiagnosticsPrintOnlyTheRunsLanguage) {
  NEEDS_XVFB();
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    GuiRunOptions o;
    o.lang = lang == Lang::En ? "en_US.UTF-8" : "fr_FR.UTF-8";
    o.wait_may_give_up = true;
    const auto r = run({"--demo", "--text=Ho", script(kSweep), "--screenshot=out.png"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const RunWords& w = run_words(o.lang);
    // What the sweep reads is there: three surveys, the history, the missed target and text.
    std::size_t surveys = 0;
    for (std::size_t at = r.err.find(w.survey); at != std::string::npos; at = r.err.find(w.survey, at + 1)) ++surveys;
    EXPECT_EQ(surveys, 3u) << o.lang << "\n" << r.err;
    EXPECT_NE(r.err.find(w.history + std::string("2") + w.current), std::string::npos) << o.lang << "\n" << r.err;
    EXPECT_TRUE(script_missed(r.err)) << o.lang << "\n" << r.err;
    EXPECT_EQ(other_language_in(without_names(r.err, w), lang, {"main"}), "") << o.lang << " run prints:\n" << r.err;
  }
}

// Opening a compiled font prints its import report in the run's language.
TEST_F(OneLanguageRun, AnImportedFontsReportPrintsOnlyTheRunsLanguage) {
  NEEDS_XVFB();
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    GuiRunOptions o;
    o.lang = lang == Lang::En ? "en_US.UTF-8" : "fr_FR.UTF-8";
    const auto r = run({std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans.ttf", script("waitidle\n"),
                        "--screenshot=out.png"},
                       o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(lang == Lang::En ? "import: MutatorSans.ttf" : "import : MutatorSans.ttf"), std::string::npos)
        << r.err;
    EXPECT_EQ(other_language_in(r.err, lang, {"main"}), "") << o.lang << " run prints:\n" << r.err;
  }
}

// The words of the state report's lines that belong to one language only.
const std::set<std::string> kFrenchReportWords = {
    "vue", "chasse", "sélection", "fermé", "ouvert", "actif", "texte", "canevas", "origine", "planche", "outil",
    "objets", "objet", "tracés", "nœuds", "affiche", "marges", "éléments", "élément", "débordement", "forme", "haut",
    "bas", "grille", "fenêtre", "fermée", "ouverte", "cases", "lues", "seuil", "squelettes", "pose", "directe",
    "fantômes", "spécimen", "taches", "retenues", "signes", "sortie", "balayées", "réglées", "filtre", "balayages",
    "pinceau", "échelle", "labo", "effet", "graine", "cellule", "pont", "diagonales", "congé", "aperçus", "travail",
    "témoins", "approches", "gauche", "droite", "fichiers", "aperçu", "corps", "interlettrage", "pointeur", "compte",
    "état", "lente", "pendant", "scénario", "statut", "liquide", "trait", "oui", "non", "toutes"};
const std::set<std::string> kEnglishReportWords = {
    "view", "width", "selection", "closed", "open", "active", "text", "canvas", "origin", "area", "board", "tool",
    "items", "item", "paths", "nodes", "poster", "margins", "overflow", "shape", "grid", "window", "cells",
    "threshold", "skeletons", "placing", "ghosts", "marks", "kept", "signs", "output", "scanned", "settled", "filter",
    "scans", "brush", "scale", "lab", "effect", "seed", "cell", "bridge", "diagonals", "fillet", "previews", "work",
    "proofs", "sidebearings", "left", "right", "files", "preview", "size", "tracking", "pointer", "counts", "status",
    "slowest", "during", "scenario", "liquid", "stroke", "yes", "none", "draw", "inflate"};

// Each view's report, with the lines a view adds: the Edit view's proofs,
// Liquid line and Export window, the Board's items, the Lab's, the Preview's,
// the Poster's frames.
TEST_F(OneLanguageRun, TheStateReportOfEveryViewSpeaksTheRunsLanguage) {
  NEEDS_XVFB();
  struct Case {
    const char* view;   // its script name
    const char* title;  // its name in a French run's report
    const char* steps;
    const char* line;  // a line of that view, French then English
    const char* line_en;
  };
  const Case cases[] = {
      {"edit", "Édition", "waitidle\naction show witness\nwaitidle\nkey L shift\nwaitidle\nkey E cmd\nwaitidle\n",
       "liquide : glyphe H · outil tracer", "liquid: glyph H · tool draw"},
      {"board", "Planche", "waitidle\n", "planche 1/1 ", "board 1/1 "},
      {"lab", "Labo", "waitidle\n", "labo grille 5×8+2", "lab grid 5×8+2"},
      {"preview", "Aperçu", "waitidle\n", "aperçu ligne 1 : H o", "preview line 1: H o"},
      {"poster", "Affiche", "waitidle\n", "élément 0 texte ", "item 0 text "},
  };
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    GuiRunOptions o;
    o.lang = lang == Lang::En ? "en_US.UTF-8" : "fr_FR.UTF-8";
    const std::set<std::string>& other = lang == Lang::En ? kFrenchReportWords : kEnglishReportWords;
    for (const Case& c : cases) {
      const auto r = run({"--demo", "--text=Ho", std::string("--view=") + c.view, script(c.steps), "--screenshot=out.png",
                          "--dump"},
                         o);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.out.rfind(report_words(o.lang).view + report_text(o.lang, c.title, c.view) + "\n", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(report_text(o.lang, c.line, c.line_en)), std::string::npos) << o.lang << "\n" << r.out;
      std::string found = other_language_in(r.out, lang);
      for (const std::string& w : language_words_of(r.out))
        if (other.count(w) && found.find("\"" + w + "\"") == std::string::npos) found += "\"" + w + "\" ";
      EXPECT_EQ(found, "") << o.lang << " " << c.view << " report:\n" << r.out;
    }
  }
}

}  // namespace
