// Glyph › Add glyphs… chosen in the Edit view: the Font view comes with the
// Add glyphs window open, from the menu as from Ctrl+Shift+G.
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
    EXPECT_EQ(r.out.rfind("vue font\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << steps << r.err;
    // The window's list field.
    EXPECT_NE(r.err.find("textfield « Caractères, plages ou noms »"), std::string::npos) << steps << r.err;
  }
}
