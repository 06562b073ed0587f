// The glyph inspector of the dock played by the real program: the kerning
// pair of the text line, a rename that deduces the code point, the survey of
// the name fields, and both tabs in both themes.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

// A section opened near the panel's foot scrolls into view with its rows, in
// the panel as a new user finds it (every section at its default).
TEST_F(GuiRun, AnOpenedSectionScrollsIntoView) {
  NEEDS_XVFB();
  const auto r = run({script("waitidle\nclick \"Crénage\"\nwaitfor \"H · o\" 60\n"), "--demo", "--text=Ho", "--view=edit",
                      "--screenshot=kerning.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

TEST_F(GuiRun, SidePanelRenamesTheGlyphAndFollowsItInThePairRow) {
  NEEDS_XVFB();
  // The Transformation section folded first: the History dock below leaves
  // the kerning rows out of view otherwise.
  const auto r = run({script("click \"Transformation\"\n"
                             "waitidle\n"
                             "click \"Crénage\"\n"
                             "waitfor \"H · o\" 60\n"
                             "click \"Glyphe\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"
                             "click \"Unicode\"\n"
                             "key A cmd\n"
                             "key Backspace\n"
                             "click \"Nom\"\n"
                             "waitidle\n"
                             "key A cmd\n"
                             "type ntilde\n"
                             "key Enter\n"
                             "waitfor \"Unicode U+00F1 déduit du nom · le code des features nomme encore H\" 60\n"
                             "click \"Propriétés\"\n"
                             "waitfor \"ntilde · o\" 60\n"),
                      "--demo", "--text=Ho", "--view=edit", "--screenshot=renamed.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  for (const char* field : {"textfield « Nom »", "textfield « Unicode »", "textfield « Groupe G »"})
    EXPECT_NE(r.err.find(field), std::string::npos) << field << "\n" << r.err;
  EXPECT_NE(r.out.find("glyphe actif ntilde"), std::string::npos) << r.out;
}

TEST_F(GuiRun, SidePanelTabsInBothThemes) {
  NEEDS_XVFB();
  for (const char* theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", std::string("{\"theme\": \"") + theme + "\"}\n"));
    const std::string t(theme);
    const auto props = run({script("waitidle\n"), "--demo", "--text=Ho", "--view=edit", "--screenshot=props-" + t + ".png"});
    ASSERT_EQ(props.exit_code, 0) << props.err;
    const auto glyph = run({script("click \"Glyphe\"\nwaitidle\n"), "--demo", "--text=Ho", "--view=edit",
                            "--screenshot=glyph-" + t + ".png"});
    ASSERT_EQ(glyph.exit_code, 0) << glyph.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ("props-" + t + ".png")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ("glyph-" + t + ".png")));
  }
}
