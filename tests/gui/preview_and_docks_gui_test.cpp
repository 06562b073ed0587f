// The Preview's screen rendering (unhinted and hinted rasters), the Edit
// view's canvas layers tab and proof strips, and the Font view list's
// Columns menu and summary line, played by the real program.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

TEST_F(GuiRun, ScreenRenderingShowsEachSizeUnhintedAndHinted) {
  NEEDS_XVFB();
  for (const char* theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    // Written before each run, because the theme has to be in place when the program starts; the
    // second pass replaces the first one's settings.
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", std::string("{\"theme\": \"") + theme + "\"}\n"));
    // A name per theme keeps the first pass's screenshot from satisfying the second pass's
    // existence check.
    const std::string shot = std::string("screen-") + theme + ".png";
    // No options are passed here, and the interface text awaited and searched for is the French
    // one.
    const auto r = run({script("action show screen\n"
                               "waitfor \"1 pixel de la fonte = 1 pixel de l’écran.\" 60\n"
                               "waitidle\n"
                               "action a11y\n"
                               "waitidle\n"),
                        "--demo", "--text=Hamburg Ho", "--view=preview", "--screenshot=" + shot});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The bytes C2 A0 are a no-break space in UTF-8. A plain space between the number and px would
    // not match.
    for (const char* caption : {"9\xC2\xA0px · sans hinting", "16\xC2\xA0px · avec hinting"})
      EXPECT_NE(r.err.find(caption), std::string::npos) << caption << "\n" << r.err;
    // The notice that the tool is absent is an error just when the tool can be found; on other
    // machines nothing is asked of it.
    if (find_program("ttfautohint")) { EXPECT_EQ(r.err.find("ttfautohint introuvable"), std::string::npos) << r.err; }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / shot));
  }
}

TEST_F(GuiRun, EditViewLayersTabAndProofStrips) {
  NEEDS_XVFB();
  // The history tab is opened first, so that the click on "Calques" really has to switch tabs. The
  // survey comes last and describes the panel after the layer was hidden.
  const auto r = run({script("action show witness\n"
                             "waitidle\n"
                             "click \"Historique\"\n"
                             "waitidle\n"
                             "click \"Calques\"\n"
                             "waitidle\n"
                             "click \"Masquer Repères\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--demo", "--text=Ho", "--view=edit", "--screenshot=layers.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The button's name states what the next click does, so its change from "Masquer" to "Montrer"
  // shows that the layer was hidden.
  EXPECT_NE(r.err.find("« Montrer Repères »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("L’œil masque ou montre chaque couche du canevas"), std::string::npos) << r.err;
  // The proof strips show their band with its spacing switch and close button.
  EXPECT_NE(r.err.find("checkbox « Approches »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Fermer les témoins »"), std::string::npos) << r.err;
}

TEST_F(GuiRun, FontViewListOffersItsColumnsMenu) {
  NEEDS_XVFB();
  // The survey is taken after the click on "Composants", so it must find the menu's checkboxes
  // still on screen.
  const auto r = run({script("click \"Liste\"\n"
                             "waitidle\n"
                             "click \"Colonnes\"\n"
                             "waitidle\n"
                             "click \"Composants\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--demo", "--view=font", "--screenshot=columns.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // This column was not clicked and keeps its tick, which shows that unticking "Composants" leaves
  // its neighbour alone.
  EXPECT_NE(r.err.find("checkbox « Approche gauche » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("checkbox « Composants » [non sélectionné]"), std::string::npos) << r.err;
  // The name column is not among the choices, so the user cannot hide it from this menu.
  EXPECT_EQ(r.err.find("checkbox « Nom »"), std::string::npos) << r.err;
  // The literal is split before 1000 because a hex escape takes every hex digit after it: joined,
  // \xA0 would swallow the digits.
  EXPECT_NE(r.err.find("label « 8\xC2\xA0glyphes · 1\xC2\xA0vide · 2\xC2\xA0masters · UPM\xC2\xA0" "1000 »"), std::string::npos)
      << r.err;  // the summary line of the bar
}
