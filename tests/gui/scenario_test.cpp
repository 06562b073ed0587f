// Scenarios played by the real program: the harness every interface test uses.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

namespace {

using ScenarioRun = GuiRun;

}  // namespace

// The settings file has to exist before the run, since the test compares it byte for byte
// afterwards. Exit code, dump on standard output, survey on standard error and files left behind
// are each checked on their own.
TEST_F(ScenarioRun, TabsSwitchTheViewAndTheReportAndSurveyShowIt) {
  NEEDS_XVFB();
  // A settings file of an earlier session: scripted runs never write it.
  const std::string settings = "{\"lang\": \"fr\", \"window_w\": 1400}\n";
  ASSERT_TRUE(write_file_safely(config_dir() / "settings.json", settings));
  const auto r = run({script("waitfor \"Édition\"\n"
                             "click \"Édition\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // rfind with position 0 matches only at the very start, so the view must be the first line of
  // the dump and not just appear somewhere in it.
  EXPECT_EQ(r.out.rfind("vue Édition\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("image la plus lente pendant le scénario : "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("relevé a11y (Édition) : "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button « Édition » [sélectionné]"), std::string::npos) << r.err;
  // The button left behind is checked too: a survey that marked both views as selected would
  // satisfy the line above alone.
  EXPECT_NE(r.err.find("button « Fonte » [non sélectionné]"), std::string::npos) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.png"));
  auto after = read_file(config_dir() / "settings.json");
  ASSERT_TRUE(after);
  EXPECT_EQ(std::string(after->begin(), after->end()), settings);
  EXPECT_EQ(fake_calls(), "");
}

// The run is in English because the script finds its targets by their displayed text. The first
// click misses on purpose, and the steps after it must still be played.
TEST_F(ScenarioRun, MissingTargetsAndDialogsAreReportedAndTheRunGoesOn) {
  NEEDS_XVFB();
  GuiRunOptions english;
  english.lang = "en_GB.UTF-8";
  const auto r = run({script("click \"Nope\"\n"
                             "click \"Open another font\"\n"
                             "waitfor \"Open…\" 60\n"
                             "click \"Open…\"\n"
                             "waitidle\n"
                             // The menu search fires the entry it lists: a second tab.
                             "click \"Help\"\n"
                             "waitfor \"Welcome screen\" 60\n"
                             "type new font\n"
                             "click \"File › New font\"\n"
                             "waitidle\n"
                             "click \"Open another font\"\n"
                             "click \"New font\"\n"
                             "waitidle\n"
                             "action a11y\n"
                             "waitidle\n"),
                      "--screenshot=out.png", "--dump", "--view=preview"},
                     english);
  // The exit code is 0 although a target was missed, so a zero code alone never proves that a
  // script found its targets; other tests check script_missed as well.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("target not found: \u201CNope\u201D\n"), std::string::npos) << r.err;
  // No modal dialog in scripted mode: a line, and the cancel answer.
  EXPECT_NE(r.err.find("\u201COpen\u201D is not opened (answer: Cancel)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("view font\n", 0), 0u) << r.out;  // a new document opens in the Font view
  EXPECT_NE(r.err.find("button \u201CUntitled\u201D [not selected]"), std::string::npos) << r.err;
  // Both documents bear the same title, so one tab selected and one not selected is what shows
  // that there are two of them.
  EXPECT_NE(r.err.find("button \u201CUntitled\u201D [selected]"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.png"));
  EXPECT_EQ(fake_calls(), "");
  // No settings file was prepared here, so none may appear; the test above covers the case of an
  // existing file.
  EXPECT_FALSE(std::filesystem::exists(config_dir() / "settings.json"));
}
