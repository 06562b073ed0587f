// Glyph › Add glyphs… chosen in the Edit view: the Font view comes with the
// Add glyphs window open, from the menu as from Ctrl+Shift+G; its additions
// and the deletions are named in the history.
#include <gtest/gtest.h>

#include <string>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, AddGlyphsFromTheEditViewOpensItsWindowInTheFontView) {
  NEEDS_XVFB();
  const std::string menu = "click 302 24\nwaitidle\nclick \"Ajouter des glyphes…\"\nwaitidle\naction a11y\n";
  const std::string shortcut = "waitidle\nkey G cmd shift\nwaitidle\naction a11y\n";
  for (const std::string& steps : {menu, shortcut}) {
    const auto r = run({script(steps), "--demo", "--text=H", "--view=edit", "--screenshot=out.png", "--dump"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("vue Fonte\n", 0), 0u) << r.out;
    EXPECT_FALSE(script_missed(r.err)) << steps << r.err;
    // The window's list field.
    EXPECT_NE(r.err.find("textfield « Caractères, plages ou noms »"), std::string::npos) << steps << r.err;
  }
}

// Glyphs added from the Add glyphs window and deleted by the Delete key in
// the Font view: each step of the history names its action, in both
// languages, never the default "Edit".
TEST_F(GuiRun, AddedAndDeletedGlyphsNameTheirHistorySteps) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    const char* history;
  } cases[] = {
      {"fr_FR.UTF-8", "historique 2 (courant) : Supprimer \u00b7 Aring\nhistorique 1 : Ajouter des glyphes\n"},
      {"en_US.UTF-8", "history 2 (current): Delete \u00b7 Aring\nhistory 1: Add glyphs\n"},
  };
  for (const auto& c : cases) {
    const auto r = run({script("waitidle\nkey G cmd shift\nwaitidle\ntype Aring\nwaitidle\nkey Enter cmd\nwaitidle\n"
                               "key Delete\nwaitidle\naction history\nwaitidle\n"),
                        "--demo", "--view=font", "--screenshot=out.png", "--dump"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(c.history), std::string::npos) << r.err;
  }
}
