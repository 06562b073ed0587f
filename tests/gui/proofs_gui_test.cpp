// The proof band and its spacing table in the real window: three arrow steps
// and Enter in one cell make one undo step, the report shows the rows and the
// table, and every control of the Edit view has a name.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, SpacingCellStepsWithArrowsAndOneUndoStep) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=n",
                      script("wait 3\naction show witness\nwait 3\nclick \"n, Gauche\"\nwait 2\n"
                             "key ArrowUp\nwait 1\nkey ArrowUp\nwait 1\nkey ArrowUp\nwait 1\nkey Enter\nwait 3\n"
                             "action history\naction a11y\nwait 2\n"),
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
                      script("wait 3\naction show witness\nwait 3\n"
                             // Enter on the last width cell sends the focus to the first left cell.
                             "click \"H, Width\"\nwait 2\nkey Enter\nwait 2\nkey ArrowUp\nwait 1\nkey Enter\nwait 2\n"
                             // Typed, then Escape: nothing applied.
                             "click \"o, Right\"\nwait 2\ntype 99\nwait 1\nkey Escape\nwait 2\n"
                             // Two stays in one cell, two steps.
                             "click \"n, Right\"\nwait 2\nkey ArrowUp\nwait 1\nclick \"o, Right\"\nwait 2\n"
                             "click \"n, Right\"\nwait 2\nkey ArrowUp\nwait 1\nkey Enter\nwait 2\n"
                             "action history\nwait 2\n"),
                      "--screenshot=table.png", "--dump"},
                     GuiRunOptions{.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("historique 1 : Left sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("historique 2 : Right sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("historique 3 (courant) : Right sidebearing \xC2\xB7 n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("historique 4"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("approches n gauche 71 droite 82 chasse "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("approches o gauche 40 droite 99"), std::string::npos) << r.out;
}
