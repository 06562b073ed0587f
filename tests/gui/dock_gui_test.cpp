// The dock beside every view, played by the real program: its tabs, the
// Categories and Masters tabs of the Font view, and the tabs each view
// remembers.
#include <gtest/gtest.h>

#include "core/common/text.h"
#include "core/glyphdata/font_repertoire.h"
#include "gui_harness.h"
#include "installed_font.h"

using namespace quillora;

namespace {

const std::string kMutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans.designspace";

// The lines of the accessibility surveys, one string per survey.
std::vector<std::string> surveys(const std::string& err) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = err.find("relevé a11y", at)) != std::string::npos) {
    const std::size_t next = err.find("relevé a11y", at + 1);
    out.push_back(err.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return out;
}

}  // namespace

TEST_F(GuiRun, FontViewDockShowsCategoriesThenMastersAndEachViewKeepsItsTabs) {
  NEEDS_XVFB();
  const auto r = run({kMutator,
                      script("waitidle\n"
                             "action a11y\n"
                             "waitidle\n"
                             "click \"Masters\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"
                             "action view edit\n"
                             "action dock 2\n"
                             "action dock bottom 1\n"
                             "waitidle\n"
                             "action view font\n"
                             "waitidle\n"
                             "action view edit\n"
                             "waitidle\n"),
                      "--screenshot=dock.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto s = surveys(r.err);
  ASSERT_EQ(s.size(), 2u) << r.err;
  EXPECT_NE(s[0].find("tab « Catégories » [sélectionné]"), std::string::npos) << s[0];
  EXPECT_NE(s[0].find("tab « Masters » [non sélectionné]"), std::string::npos) << s[0];
  EXPECT_NE(s[0].find("button « Tous 52 » [sélectionné]"), std::string::npos) << s[0];
  EXPECT_NE(s[0].find("button « Capitales 32 » [non sélectionné]"), std::string::npos) << s[0];
  EXPECT_NE(s[0].find(", 0 sans nom"), std::string::npos) << s[0];
  EXPECT_NE(s[1].find("tab « Masters » [sélectionné]"), std::string::npos) << s[1];
  // A row per master, the second one named with its shortcut.
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = s[1].find(" · Ctrl+", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 4u) << s[1];
  EXPECT_NE(s[1].find(" · Ctrl+2 » [non sélectionné]"), std::string::npos) << s[1];
  EXPECT_NE(s[1].find(" · Ctrl+1 » [sélectionné]"), std::string::npos) << s[1];
  EXPECT_NE(s[1].find(", 0 sans nom"), std::string::npos) << s[1];
  EXPECT_NE(r.out.find("dock 1 haut 2 « Masters » · bas 1 « Historique »\n"), std::string::npos) << r.out;
}

// An installed compiled font: its Hebrew letters are no lower-case letters and
// its combining marks of every script are counted as marks.
TEST_F(GuiRun, CategoriesOfACompiledFontCountMarksAndCaselessLetters) {
  NEEDS_XVFB();
  const auto dejavu = test::installed_font(test::kDejaVuSansPath);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  std::array<std::size_t, 8> counts{};
  for (const auto& g : dejavu->glyphs) ++counts[static_cast<std::size_t>(glyph_category(*g))];
  const auto r = run({test::kDejaVuSansPath, script("waitidle\naction a11y\nwaitidle\n"), "--screenshot=categories.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto s = surveys(r.err);
  ASSERT_EQ(s.size(), 1u) << r.err;
  const std::pair<const char*, GlyphCategory> rows[] = {
      {"Bas de casse", GlyphCategory::Lower}, {"Signes diacritiques", GlyphCategory::Mark}, {"Autres", GlyphCategory::Other}};
  for (auto [label, category] : rows) {
    // The counts are grouped by thousands ("1 313").
    const std::string row =
        "button « " + std::string(label) + " " + grouped_count(counts[static_cast<std::size_t>(category)], Lang::Fr) + " »";
    EXPECT_NE(s[0].find(row), std::string::npos) << row << "\n" << s[0].substr(0, 2000);
  }
  // Hebrew points and Cyrillic enclosing signs are among the marks.
  const Glyph* shin_dot = glyph_by_name(*dejavu, "uni05C1");
  ASSERT_TRUE(shin_dot);
  EXPECT_EQ(glyph_category(*shin_dot), GlyphCategory::Mark);
}

TEST_F(GuiRun, EveryViewShowsItsDockTabs) {
  NEEDS_XVFB();
  struct ViewTabs {
    const char* word;
    const char* title;  // the survey's name of the view
    std::vector<std::string> tabs;
  };
  const std::vector<ViewTabs> views = {
      {"font", "Fonte", {"Glyphe", "Infos de fonte", "Catégories", "Masters"}},
      {"edit", "Édition", {"Propriétés", "Glyphe", "Masters", "Calques", "Historique"}},
      {"collisions", "Collisions", {"Paire", "Langues", "Features", "Journal"}},
      {"lab", "Labo", {"Résultat", "Glyphes", "Masters"}},
      {"poster", "Affiche", {"Élément", "Page", "Calques", "Export"}},
      {"board", "Planche", {"Objet", "Planche", "Objets", "Export"}},
      {"preview", "Aperçu", {"Texte", "Axes et features", "Compilation"}},
  };
  std::string text;
  for (const ViewTabs& v : views) text += std::string("action view ") + v.word + "\nwaitidle\naction a11y\nwaitidle\n";
  const auto r = run({"--demo", script(text), "--screenshot=views.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto s = surveys(r.err);
  ASSERT_EQ(s.size(), views.size()) << r.err;
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(views[i].word);
    EXPECT_NE(s[i].find(std::string("(") + views[i].title + ")"), std::string::npos) << s[i].substr(0, 80);
    for (std::size_t t = 0; t < views[i].tabs.size(); ++t) {
      // Each view starts on its first tab of each panel.
      const bool first = t == 0 || views[i].tabs[t] == "Catégories" || views[i].tabs[t] == "Calques" ||
                         views[i].tabs[t] == "Features" || views[i].tabs[t] == "Objets" ||
                         views[i].tabs[t] == "Compilation" || (views[i].tabs.size() == 3 && t == 2 && views[i].word == std::string("lab"));
      const std::string line = "tab « " + views[i].tabs[t] + " » [" + (first ? "sélectionné]" : "non sélectionné]");
      EXPECT_NE(s[i].find(line), std::string::npos) << line;
    }
    EXPECT_NE(s[i].find(", 0 sans nom"), std::string::npos) << s[i].substr(0, 120);
  }
}
