// The Colour section played by the real program: a monochrome glyph of the
// demo opens the colour-glyph form, which names the glyphs Create will make.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, ColourSectionOpensTheColourGlyphForm) {
  NEEDS_XVFB();
  const auto r = run({script("waitidle\n"
                             "click \"Glyphe\"#2\n"  // the dock's tab, after the menu of that name
                             "waitidle\n"
                             "click \"Couleur\"\n"
                             "waitfor \"Glyphe monochrome.\" 30\n"
                             "click \"Faire un glyphe couleur…\"\n"
                             "waitfor \"→ H.base · Texte\" 30\n"
                             "waitfor \"→ H.accent · couleur 0\" 30\n"),
                      "--demo", "--view=edit", "--text=H", "--screenshot=colour.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}
