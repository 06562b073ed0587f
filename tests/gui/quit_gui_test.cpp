// Quitting the real program: File › Quit and Ctrl+Q take the window's close
// path (unsaved documents are asked about), and the program ends at once
// whatever its background jobs are doing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "gui_harness.h"

using namespace quillora;

namespace {

const char* const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// The last line of a script the quit must end: a frame count no run reaches,
// so that the window closes by the quit and never by the script's end.
const std::string kUntilQuit = "wait 100000\n";

}  // namespace

// The Lab's generative previews of a 65 535-glyph font keep every core busy
// for many minutes; the quit ends the program all the same, by itself, long
// before the run's time limit (it used to run on for more than ten minutes).
// How fast it ends is measured by bench_quit.
TEST_F(GuiRun, QuitWithLabGenerativePreviewsRunningOnALargeFontEndsTheProgram) {
  NEEDS_XVFB();
  if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << kCjk << " is not installed (Debian package fonts-noto-cjk)";
  const auto shot = dir.path() / "before-quit.png";
  const auto ended = dir.path() / "quit-ended";
  // The shot is asked right before the quit key and written in the frame
  // that key arrives in; a shell around the program marks its end (the
  // display server's own shutdown after it is not the program's).
  const auto r = run({kCjk, script("action view lab\n"
                                   "action lab mode gen\n"
                                   "waitfor \"* / 65\u00a0524\"\n"
                                   "action a11y\n"
                                   "action shot " + shot.string() + "\n"
                                   "key Q cmd\n" + kUntilQuit)},
                     {.wrapper = {"sh", "-c", "\"$0\" \"$@\"; s=$?; touch '" + ended.string() + "'; exit $s"},
                      .time_limit = std::chrono::seconds(90)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The previews were under way when the quit came. Their counter counts the
  // drawn glyphs, as the apply button does (the effects' 17 vignettes apart),
  // grouped by thousands.
  EXPECT_NE(r.err.find(" / 65\u00a0524 »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Appliquer aux 65\u00a0524 dessinés »"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" / 65\u00a0541 »"), std::string::npos) << r.err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.err;
  ASSERT_TRUE(std::filesystem::exists(ended)) << r.err;
  // A hang is minutes; a loaded machine's slow end is well under this bound.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::filesystem::last_write_time(ended) -
                                                                          std::filesystem::last_write_time(shot));
  EXPECT_LT(took.count(), 15000) << "the quit took " << took.count() << " ms";
  std::printf("the quit took %lld ms\n", static_cast<long long>(took.count()));
}

// File › Quit in both languages, Ctrl+Q beside it; with an unsaved document
// the quit asks about it first, as the close box does (a scripted run's
// question answers Cancel, and the window stays open).
TEST_F(GuiRun, FileQuitAndCtrlQCloseTheWindowAskingAboutUnsavedDocuments) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    std::string steps;
  } cases[] = {
      {"fr_FR.UTF-8", "click \"Fichier\"\nclick \"Quitter\"\n" + kUntilQuit},
      {"en_US.UTF-8", "click \"File\"\nclick \"Quit\"\n" + kUntilQuit},
      {"fr_FR.UTF-8", "waitidle\nkey Q cmd\n" + kUntilQuit},
  };
  for (const auto& c : cases) {
    const auto r = run({script(c.steps)}, {.lang = c.lang, .time_limit = std::chrono::seconds(60)});
    EXPECT_EQ(r.exit_code, 0) << c.steps << r.err;
    EXPECT_FALSE(script_missed(r.err)) << c.steps << r.err;
  }
  // An unsaved document: the question is asked, its Cancel keeps the window,
  // and the scenario's end closes it without questions.
  const auto r = run({script("action addglyph quit.test\nwaitidle\nkey Q cmd\nwaitidle\naction shot kept.png\nwaitidle\n"),
                      "--screenshot=end.png"},
                     {.time_limit = std::chrono::seconds(60)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("la boîte de dialogue « Enregistrer les modifications de"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "kept.png")) << r.err;
}

// Undo and Redo are greyed while there is nothing to move; an edit makes
// Undo live.
TEST_F(GuiRun, TheEditMenuGreysUndoAndRedoWithNothingToMove) {
  NEEDS_XVFB();
  // The Edit menu's title, left of the view switch's button of the same name.
  const std::string open_edit_menu = "click 252 24\nwaitidle\naction a11y\nkey Escape\nwaitidle\n";
  const auto r = run({script(open_edit_menu + "action addglyph quit.test\nwaitidle\n" + open_edit_menu),
                      "--screenshot=out.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::size_t second = r.err.find("relevé a11y", r.err.find("relevé a11y") + 1);
  ASSERT_NE(second, std::string::npos) << r.err;
  const std::string before = r.err.substr(0, second), after = r.err.substr(second);
  EXPECT_NE(before.find("button « Annuler » [inactif]"), std::string::npos) << before;
  EXPECT_NE(before.find("button « Rétablir » [inactif]"), std::string::npos) << before;
  EXPECT_NE(after.find("button « Annuler » 2"), std::string::npos) << after;
  EXPECT_NE(after.find("button « Rétablir » [inactif]"), std::string::npos) << after;
}
