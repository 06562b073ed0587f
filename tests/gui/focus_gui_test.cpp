// A field a window opens with is drawn focused and takes the keys typed next,
// without a click: the Board's "A glyph on the board…" window (Enter then
// places the glyph), the board's rename window (Enter renames) and the command
// console. Escape closes the new handwritten font window.
#include <gtest/gtest.h>

#include <string>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, TheFieldAWindowOpensWithTakesTheTypedKeys) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    std::string steps;
    const char* expected;  // in the state report
  } cases[] = {
      {"fr_FR.UTF-8",
       "action view board\nwaitidle\naction dock 1\nwaitidle\nclick \"Un glyphe sur la planche…\"\nwaitidle\n"
       "type H\nwaitidle\nkey Enter\nwaitidle\n",
       "objet 0 glyphe H 0 0 1\n"},
      {"en_US.UTF-8",
       "action view board\nwaitidle\naction dock 1\nwaitidle\nclick \"A glyph on the board…\"\nwaitidle\n"
       "type H\nwaitidle\nkey Enter\nwaitidle\n",
       "item 0 glyph H 0 0 1\n"},
      // The board's rename window: its name is selected, typing replaces it, Enter renames.
      {"fr_FR.UTF-8",
       "action view board\nwaitidle\naction dock 1\nwaitidle\nclick \"Renommer…\"\nwaitidle\ntype Zed\nwaitidle\n"
       "key Enter\nwaitidle\n",
       "planche 1/1 « Zed »"},
      {"en_US.UTF-8",
       "action view board\nwaitidle\naction dock 1\nwaitidle\nclick \"Rename…\"\nwaitidle\ntype Zed\nwaitidle\n"
       "key Enter\nwaitidle\n",
       "board 1/1 \u201CZed\u201D"},
      // The command console, right after it opens.
      {"fr_FR.UTF-8", "key K cmd shift\nwaitidle\ntype select H\nkey Enter\nwaitidle\n", "console > select H\n"},
  };
  for (const auto& c : cases) {
    const auto r = run({script(c.steps), "--demo", "--screenshot=out.png", "--dump"}, {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << c.steps << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.lang << "\n" << c.steps << r.out;
  }
}

// Escape closes the new handwritten font window as Cancel does, whether it
// opened from the welcome screen or from the File menu and whether its
// Family field was being typed in: nothing is created.
TEST_F(GuiRun, EscapeClosesTheHandwrittenFontWindow) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    std::string opening;
    const char* create;  // the window's button, in the survey while it is open
  } cases[] = {
      {"en_US.UTF-8", "click \"Handwritten font…\"\nwaitidle\n", "\u201CCreate the font\u201D"},
      {"fr_FR.UTF-8",
       "click \"Fichier\"\nwaitidle\nclick \"Nouvelle fonte manuscrite…\"\nwaitidle\nclick \"Famille\" 2\nwaitidle\n"
       "type Zed\nwaitidle\n",
       "« Créer la fonte »"},
  };
  for (const auto& c : cases) {
    const auto open = run({script("waitidle\n" + c.opening + "action a11y\nwaitidle\n"), "--screenshot=open.png"},
                          {.lang = c.lang});
    ASSERT_EQ(open.exit_code, 0) << open.err;
    EXPECT_FALSE(script_missed(open.err)) << open.err;
    EXPECT_NE(open.err.find(c.create), std::string::npos) << open.err;

    const auto closed = run({script("waitidle\n" + c.opening + "key Escape\nwaitidle\naction a11y\nwaitidle\n"),
                             "--screenshot=closed.png", "--dump"},
                            {.lang = c.lang});
    ASSERT_EQ(closed.exit_code, 0) << closed.err;
    EXPECT_EQ(closed.err.find(c.create), std::string::npos) << closed.err;
    // Still the one untitled font, in the Font view, the brush untouched.
    EXPECT_EQ(closed.out.rfind(report_text(c.lang, "vue Fonte\n", "view font\n"), 0), 0u) << closed.out;
    EXPECT_EQ(closed.err.find("Zed"), std::string::npos) << closed.err;
    EXPECT_EQ(closed.err.find("Manuscrite"), std::string::npos) << closed.err;
    EXPECT_EQ(closed.err.find("Handwritten"), std::string::npos) << closed.err;
  }
}
