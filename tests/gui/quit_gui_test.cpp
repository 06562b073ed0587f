// Quitting the real program: File › Quit and Ctrl+Q take the window's close
// path (unsaved documents are asked about), and the program ends at once
// whatever its background jobs are doing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "gui_harness.h"

using namespace quillora;

namespace {

const char* const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

}  // namespace

// The Lab's generative previews of a 65 535-glyph font keep every core busy
// for many minutes; the quit ends the program within a second all the same.
TEST_F(GuiRun, QuitWithLabGenerativePreviewsRunningOnALargeFontEndsWithinOneSecond) {
  NEEDS_XVFB();
  if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << kCjk << " is not installed (Debian package fonts-noto-cjk)";
  const auto shot = dir.path() / "before-quit.png";
  const auto r = run({kCjk, script("action view lab\n"
                                   "action lab mode gen\n"
                                   "wait 40\n"
                                   "action a11y\n"
                                   "action shot " + shot.string() + "\n"
                                   "wait 3\n"
                                   "key Q cmd\n"
                                   "wait 100000\n")},
                     {.time_limit = std::chrono::seconds(90)});
  const auto ended = std::filesystem::file_time_type::clock::now();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The previews were under way when the quit came. Their counter counts the
  // drawn glyphs, as the apply button does (the effects' 17 vignettes apart).
  EXPECT_NE(r.err.find(" / 65524 »"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Appliquer aux 65524 dessinés »"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" / 65541 »"), std::string::npos) << r.err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.err;
  // The shot was written before the quit: the time since bounds the quit's.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - std::filesystem::last_write_time(shot));
  EXPECT_LT(took.count(), 1000) << "the quit took " << took.count() << " ms";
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
      {"fr_FR.UTF-8", "click \"Fichier\"\nwait 2\nclick \"Quitter\"\nwait 100000\n"},
      {"en_US.UTF-8", "click \"File\"\nwait 2\nclick \"Quit\"\nwait 100000\n"},
      {"fr_FR.UTF-8", "wait 2\nkey Q cmd\nwait 100000\n"},
  };
  for (const auto& c : cases) {
    const auto r = run({script(c.steps)}, {.lang = c.lang, .time_limit = std::chrono::seconds(60)});
    EXPECT_EQ(r.exit_code, 0) << c.steps << r.err;
    EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << c.steps << r.err;
  }
  // An unsaved document: the question is asked, its Cancel keeps the window,
  // and the scenario's end closes it without questions.
  const auto r = run({script("action addglyph quit.test\nwait 2\nkey Q cmd\nwait 5\naction shot kept.png\nwait 5\n"),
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
  const std::string open_edit_menu = "click 252 24\nwait 3\naction a11y\nkey Escape\nwait 2\n";
  const auto r = run({script(open_edit_menu + "action addglyph quit.test\nwait 2\n" + open_edit_menu),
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
