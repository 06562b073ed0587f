// The proof band and its spacing table in the real window: three arrow steps
// and Enter in one cell make one undo step, the report shows the rows and the
// table, and every control of the Edit view has a name.
#include <gtest/gtest.h>

#include <cstdio>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, SpacingCellStepsWithArrowsAndOneUndoStep) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=n",
                      script("waitidle\naction show witness\nwaitidle\nclick \"n, Gauche\"\nwaitidle\n"
                             "key ArrowUp\nwaitidle\nkey ArrowUp\nwaitidle\nkey ArrowUp\nwaitidle\nkey Enter\nwaitidle\n"
                             "action history\naction a11y\nwaitidle\n"),
                      "--screenshot=band.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("historique 1 (courant) : Approche gauche \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 2"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("témoins minuscules : 1 ligne\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("témoins ligne 1 : *n *n *n *n *n space o o *n o o space *n space H H *n H H\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("approches n gauche 73 droite 80 chasse "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("approches o gauche "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" contrôles, 0 sans nom"), std::string::npos) << r.err;
}

TEST_F(GuiRun, SpacingCellsEnterWrapsEscapeRestoresAndEachStayIsOneStep) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=n",
                      script("waitidle\naction show witness\nwaitidle\n"
                             // Enter on the last width cell sends the focus to the first left cell.
                             "click \"H, Width\"\nwaitidle\nkey Enter\nwaitidle\nkey ArrowUp\nwaitidle\nkey Enter\nwaitidle\n"
                             // Typed, then Escape: nothing applied.
                             "click \"o, Right\"\nwaitidle\ntype 99\nwaitidle\nkey Escape\nwaitidle\n"
                             // Two stays in one cell, two steps.
                             "click \"n, Right\"\nwaitidle\nkey ArrowUp\nwaitidle\nclick \"o, Right\"\nwaitidle\n"
                             "click \"n, Right\"\nwaitidle\nkey ArrowUp\nwaitidle\nkey Enter\nwaitidle\n"
                             "action history\nwaitidle\n"),
                      "--screenshot=table.png", "--dump"},
                     GuiRunOptions{.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("history 1: Left sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("history 2: Right sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("history 3 (current): Right sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("history 4"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("sidebearings n left 71 right 82 width "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("sidebearings o left 40 right 99"), std::string::npos) << r.out;
}

// Showing the proofs over a framed glyph frames it again in the smaller
// canvas: its x-height and ascender stay inside the canvas, below the strips.
TEST_F(GuiRun, ShowingTheProofsKeepsTheGlyphInsideTheCanvas) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=n", script("waitidle\naction show witness\nwaitidle\n"),
                      "--screenshot=framed.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::size_t at = r.out.find("canevas zoom ");
  ASSERT_NE(at, std::string::npos) << r.out;
  float zoom = 0, ox = 0, oy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "canevas zoom %f origine %f,%f zone %f,%f %f,%f", &zoom, &ox, &oy, &x0, &y0,
                        &x1, &y1),
            7)
      << r.out;
  EXPECT_GT(y0, 300) << "the strips take the canvas's top";
  for (const float height : {500.0f, 800.0f})  // the demo's x-height and ascender
    EXPECT_GT(oy - height * zoom, y0 + 10) << height << "\n" << r.out.substr(at, 80);
  EXPECT_LT(oy + 200 * zoom, y1) << r.out.substr(at, 80);  // and its descender
}
