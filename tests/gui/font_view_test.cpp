// The Font view played by the real program: list mode, sorting and editing by
// scripted commands, opening a glyph with a double click, adding a language.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

namespace {

// The demo font in the Font view played by a script, ending with a
// screenshot and the state report.
class FontViewRun : public GuiRun {
 protected:
  GuiOutcome demo(const std::string& steps, const std::string& shot = "out.png") {
    return run({script(steps), "--demo", "--view=font", "--screenshot=" + shot, "--dump"});
  }
};

size_t position(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return at;
}

}  // namespace

TEST_F(FontViewRun, ListSortedByUnicodeDescendingAndAWidthSetByCommand) {
  NEEDS_XVFB();
  const auto r = demo("wait 3\n"
                      "action font list\n"
                      "action font sort unicode desc\n"
                      "action font set H width 612\n"
                      "wait 5\n"
                      "action a11y\n"
                      "wait 3\n", "list.png");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("vue font\n", 0), 0u) << r.out;
  // The rows in the survey, from the highest code point down to the space.
  const char* rows[] = {"acutecomb  U+0301", "eacute  U+00E9", "o  U+006F", "n  U+006E",
                        "e  U+0065",         "O  U+004F",      "H  U+0048", "space  U+0020"};
  size_t last = 0;
  for (const char* row : rows) {
    const size_t at = position(r.err, std::string("button « ") + row + " »");
    EXPECT_GT(at, last) << row;
    last = at;
  }
  EXPECT_NE(r.err.find("button « Chasse · H\xC2\xA0: 612 »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « Unicode » [sélectionné]"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "list.png"));
}

TEST_F(FontViewRun, DoubleClickOnACellOpensTheGlyphInTheEditView) {
  NEEDS_XVFB();
  const auto r = run({script("waitfor \"H  U+0048\"\n"
                             "dbl \"H  U+0048\"\n"
                      "wait 3\n"),
                      "--demo", "--view=font", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("vue edit\n", 0), 0u) << r.out << r.err;
}

TEST_F(FontViewRun, LanguageWordsPrintTheirLines) {
  NEEDS_XVFB();
  const auto r = demo("wait 3\n"
                      "action language add french\n"
                      "action language add klingon\n"
                      "action language\n"
                      "wait 3\n", "grid.png");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("language add french : "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" glyphe(s) ajouté(s), dont "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("language : langue inconnue « klingon »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("language french : "), std::string::npos) << r.err;
}

TEST_F(FontViewRun, GridAndListInTheLightTheme) {
  NEEDS_XVFB();
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", std::string("{\"theme\": \"Light\"}\n")));
  const auto grid = run({script("wait 3\n"), "--demo", "--view=font", "--screenshot=grid-light.png"});
  ASSERT_EQ(grid.exit_code, 0) << grid.err;
  const auto list = run({script("action font list\nwait 3\n"), "--demo", "--view=font", "--screenshot=list-light.png"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "grid-light.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "list-light.png"));
}

TEST_F(FontViewRun, TheAddGlyphsDialogAddsTheTypedList) {
  NEEDS_XVFB();
  const auto r = run({script("waitfor \"Ajouter des glyphes…\"\n"
                             "click \"Ajouter des glyphes…\"\n"
                      "wait 3\n"
                      "type a-c x\n"
                      "wait 3\n"
                      "click \"Ajouter 4\xC2\xA0glyphes\"\n"
                      "wait 3\n"
                      "action a11y\n"
                      "wait 2\n"),
                      "--demo", "--view=font", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("4\xC2\xA0glyphes ajoutés"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « x  U+0078 » [sélectionné]"), std::string::npos) << r.err;
}

TEST_F(FontViewRun, SortedByLeftSidebearingAfterTheMeasurement) {
  NEEDS_XVFB();
  const auto r = demo("wait 3\n"
                      "action font list\n"
                      "action font sort lsb\n"
                      "wait 10\n"
                      "action a11y\n"
                      "wait 2\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("button « Approche gauche · H\xC2\xA0: 80 »"), std::string::npos) << r.err;
  // Measured values ascending, the space (nothing to measure) last.
  const size_t accent = position(r.err, "button « acutecomb  U+0301 »");
  const size_t h = position(r.err, "button « H  U+0048 »");
  const size_t space = position(r.err, "button « space  U+0020 »");
  EXPECT_LT(accent, h);
  EXPECT_LT(h, space);
}
