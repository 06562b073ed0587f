// The history names each step as the menu entry, button, field or tool that
// made it is named, in the interface language, never by the default "Edit"
// nor by the words of a scripted command.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

class HistoryNames : public GuiRun {};

// Steps from a poster's text field, scripted words, a menu entry, the Font view's button over every
// selected glyph, the Lab's grid and Apply to all, the command console and the writing grid's cells laid in
// the app.
constexpr const char* kSteps = R"(waitidle
action view poster
waitidle
click "HO"
waitidle
click 1200 160
waitidle
type !
waitidle
click 700 800
waitidle
action view edit
waitidle
action skeletonize editable
waitidle
action guide
waitidle
click "Path | Tracé"
waitidle
click "Reverse contours | Inverser les contours"
waitidle
action view font
waitidle
key A cmd
waitidle
click "Correct contour direction | Corriger le sens des contours"
waitidle
action view lab
waitidle
action lab grid 5 8 2
waitidle
click "Generative | Génératif"
waitidle
click "Apply to all* | Appliquer aux*"
waitidle
action cmd select all
action cmd transform slant 10
action cmd round 30
waitidle
action grid fill
waitidle
action history
)";

// The history's steps in a run's language, newest first, and the default name
// none of them may take.
struct Case {
  const char* lang;
  std::vector<std::string> names;
  const char* fallback;
};

void expect_steps(const std::string& err, const Case& c) {
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    const std::string line = history_line(c.lang, c.names.size() - i, i == 0, c.names[i]);
    EXPECT_NE(err.find(line), std::string::npos) << c.lang << ": " << line << "\n" << err;
  }
  // No step beyond these.
  for (const bool current : {false, true})
    EXPECT_EQ(err.find(history_line(c.lang, c.names.size() + 1, current, "")), std::string::npos) << err;
  const std::string sep = std::string(c.lang).rfind("en", 0) == 0 ? ": " : " : ";
  for (const char* end : {"\n", " ·"}) EXPECT_EQ(err.find(sep + c.fallback + end), std::string::npos) << c.lang << "\n" << err;
}

TEST_F(HistoryNames, EveryStepIsNamedAsWhatMadeIt) {
  NEEDS_XVFB();
  const Case cases[] = {
      {"en_US.UTF-8",
       {"Fill in the app", "Round corners", "Transform", "Lab effect · 6", "Lab grid", "Correct contour direction · 8",
        "Reverse contours · n", "Horizontal, local · n", "Editable (few nodes)", "Text"},
       "Edit"},
      {"fr_FR.UTF-8",
       {"Remplir dans l'app", "Arrondir les coins", "Transformer", "Effet du Lab · 6", "Grille du Lab",
        "Corriger le sens des contours · 8", "Inverser les contours · n", "Horizontal, local · n", "Éditable (nœuds rares)",
        "Texte"},
       "Modification"},
  };
  for (const Case& c : cases) {
    GuiRunOptions o;
    o.lang = c.lang;
    auto r = run({"--demo", "--view=edit", "--text=n", script(kSteps), "--screenshot=out.png"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_steps(r.err, c);
    const std::string sep = std::string(c.lang).rfind("en", 0) == 0 ? ": " : " : ";
    EXPECT_EQ(r.err.find("skeletonize editable ·"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(sep + "guide"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(sep + "transform slant"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(sep + "lab grid"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(sep + "grid fill"), std::string::npos) << r.err;
  }
}

// Scripted words name their steps as the tools and buttons that do the same
// work: a poster's rectangle as the drawn one, five arrow presses on it as one
// move, the Font view's Create alternates as its button.
constexpr const char* kScriptedSteps = R"(waitgone "Building the font… | Compilation de la fonte…" 90
action poster rect 20 20 40 30
waitidle
key ArrowRight
key ArrowRight
key ArrowRight
key ArrowRight
key ArrowRight
waitidle
action view font
waitidle
click "Create alternates | Créer les alternatives"
waitidle
action history
)";

TEST_F(HistoryNames, ScriptedWordsAndRunsOfNudgesAreNamedAsTheMouseNamesThem) {
  NEEDS_XVFB();
  const Case cases[] = {
      {"en_US.UTF-8", {"Create alternates", "Move", "New item"}, "Edit"},
      {"fr_FR.UTF-8", {"Créer les alternatives", "Déplacer", "Nouvel objet"}, "Modification"},
  };
  const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSansLightCondensed.ufo";
  for (const Case& c : cases) {
    GuiRunOptions o;
    o.lang = c.lang;
    o.time_limit = std::chrono::seconds(240);
    auto r = run({font, "--view=poster", script(kScriptedSteps), "--screenshot=out.png", "--dump"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    expect_steps(r.err, c);
    // The five presses moved the rectangle 5 mm.
    EXPECT_NE(r.out.find(" 25,20 40×30"), std::string::npos) << r.out;
  }
}

}  // namespace
