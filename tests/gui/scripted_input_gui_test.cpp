// Scripts that act on a window as soon as `waitfor` sees its text, with no
// wait in between: the click or the first key must reach the control, never
// a window still in its first, measuring frame nor what lies beneath it.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

class ScriptedInputRun : public GuiRun {
 protected:
  GuiOutcome edit(const std::string& steps, const std::string& text, const std::string& lang = "fr_FR.UTF-8") {
    GuiRunOptions o;
    o.lang = lang;
    return run({"--demo", "--view=edit", "--text=" + text, script(steps), "--screenshot=out.png", "--dump"}, o);
  }
};

TEST_F(ScriptedInputRun, TypingRightAfterTheCompareWindowShowsKeepsTheFirstKey) {
  NEEDS_XVFB();
  const auto r = edit("waitidle\nclick \"Help\"\nwaitidle\ntype compare\nclick \"View › Compare with…\"\n"
                      "waitfor \"Compare\"\ntype n o\nwaitidle\nclick \"Compare\"\nwaitidle\n",
                      "H", "en_US.UTF-8");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("text [\"H\", \"n\", \"o\"]"), std::string::npos) << r.out << r.err;
}

TEST_F(ScriptedInputRun, ACheckBoxClickedRightAfterTheExportWindowShowsTicksIt) {
  NEEDS_XVFB();
  const auto r = run({"--demo", script("waitidle\nkey E cmd\nwaitfor \"FICHIERS PRODUITS\"\nclick \"WOFF\"\nwaitidle\n"
                                       "action a11y\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("checkbox « WOFF » [sélectionné]"), std::string::npos) << r.err;
}

TEST_F(ScriptedInputRun, TheUnicodeFieldClickedRightAfterTheGlyphTabOpensKeepsTheKeys) {
  NEEDS_XVFB();
  // Cmd+A and Backspace that missed the field would select and delete the
  // contours of the edited glyph.
  const auto r = edit("waitidle\nclick \"Glyphe\"\nwaitfor \"Unicode\"\nclick \"Unicode\"\nkey A cmd\nkey Backspace\n"
                      "waitidle\nkey Escape\nwaitidle\n",
                      "Ho");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("fermé"), std::string::npos) << r.out << r.err;
}

// The Collisions view's case, an answer clicked as soon as the scan is over,
// is CollisionsViewAnswersAPairWithoutScanningAgain (collisions_gui_test.cpp).

}  // namespace
