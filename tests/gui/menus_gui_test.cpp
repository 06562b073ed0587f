// The menus and shortcuts as a user reaches them in the window.
#include <tuple>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

class MenusRun : public GuiRun {
 protected:
  // The demo's H in the Edit view, played in English by a script that finds
  // every target it clicks.
  GuiOutcome english_demo(const std::string& steps, const char* lang) {
    GuiRunOptions english;
    english.lang = lang;
    auto r = run({script(steps), "--demo", "--text=H", "--view=edit", "--screenshot=out.png", "--dump"}, english);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    return r;
  }
};

// The number of closed contours the report lists for the edited glyph.
std::size_t closed_contours(const std::string& report) {
  std::size_t n = 0;
  for (std::size_t at = report.find("\nfermé "); at != std::string::npos; at = report.find("\nfermé ", at + 1)) ++n;
  return n;
}

TEST_F(MenusRun, CtrlShiftOMergesTheHAndCtrlZBringsItBack) {
  NEEDS_XVFB();
  const auto merged = run({script("waitidle\nkey O cmd shift\nwaitidle\n"), "--demo", "--text=H", "--view=edit",
                           "--screenshot=out.png", "--dump"});
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(closed_contours(merged.out), 1u) << merged.out;
  const auto undone = run({script("waitidle\nkey O cmd shift\nwaitidle\nkey Z cmd\nwaitidle\n"), "--demo", "--text=H",
                           "--view=edit", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(undone.exit_code, 0) << undone.err;
  EXPECT_EQ(closed_contours(undone.out), 3u) << undone.out;
}

TEST_F(MenusRun, TheSearchFiresATestSentenceFromTheViewMenu) {
  NEEDS_XVFB();
  const auto r = english_demo("click \"Help\"\n"
                              "waitfor \"Welcome screen\" 60\n"
                              "type kerning pairs\n"
                              "waitidle\n"
                              "click \"View › Test sentence in the preview › Kerning pairs\"\n"
                              "waitidle\n",
                              "en_GB.UTF-8");
  EXPECT_EQ(r.out.rfind("view preview\n", 0), 0u) << r.out;
}

// With no reference loaded the submenu's title has no empty tail, and its
// last line says so in words.
TEST_F(MenusRun, TheGhostReferenceSubmenuSaysNoneIsLoaded) {
  NEEDS_XVFB();
  const auto r = english_demo("click \"View\"\n"
                              "waitidle\n"
                              "click \"Ghost reference font\"\n"
                              "waitfor \"Current reference: none\" 60\n"
                              "waitidle\n",
                              "en_US.UTF-8");
  EXPECT_FALSE(script_missed(r.err)) << r.err;
}

// A Path menu command takes a history step named as its entry, in each
// language.
TEST_F(GuiRun, PathMenuStepsAreNamedAsTheirEntries) {
  NEEDS_XVFB();
  for (auto [lang, menu, entry] : {std::tuple{"fr_FR.UTF-8", "Tracé", "Inverser les contours"},
                                   std::tuple{"en_US.UTF-8", "Path", "Reverse contours"}}) {
    const auto r = run({"--demo", "--view=edit", "--text=H",
                        script(std::string("waitidle\nclick \"") + menu + "\"\nwaitidle\nclick \"" + entry +
                               "\"\nwaitidle\naction history\nwaitidle\n"),
                        "--screenshot=path.png"},
                       {.lang = lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(history_line(lang, 1, true, std::string(entry) + " · H")), std::string::npos) << r.err;
  }
}

}  // namespace
