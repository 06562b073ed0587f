// The keys of the "Paste an SVG" window: Enter pastes and Escape cancels
// wherever the focus is.
#include <filesystem>

#include "gui_harness.h"

using namespace quillora;

namespace {

// The text of the survey that follows the n-th "action a11y" (from 0).
std::string nth_survey(const std::string& err, const std::string& heading, int n) {
  std::size_t at = err.find(heading);
  // The loop must stop at npos: npos + 1 wraps to 0, and the search would start again and return
  // the first survey for a missing one.
  for (int i = 0; i < n && at != std::string::npos; ++i) at = err.find(heading, at + 1);
  if (at == std::string::npos) return {};
  // With headings at 100 and 400, survey 0 is the 300 characters from 100, and survey 1 runs from
  // 400 to the end of the text, including anything logged after it.
  const std::size_t next = err.find(heading, at + 1);
  return err.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

}  // namespace

TEST_F(GuiRun, PasteSvgWindowPastesOnEnterAndClosesOnEscape) {
  NEEDS_XVFB();
  // Copied once, before the loop, since copy_file throws when the target exists. The script then
  // names the file relative to the run's directory.
  std::filesystem::copy_file(std::filesystem::path(QUILLORA_TEST_DATA) / "svg" / "two_squares.svg",
                             dir.path() / "two_squares.svg");
  struct Case {
    const char* key;
    bool pasted;
  };
  for (const Case c : {Case{"Enter", true}, Case{"Escape", false}}) {
    GuiRunOptions o;
    o.lang = "en_US.UTF-8";
    // Two surveys surround the key press: number 0 sees the window open, number 1 sees what the
    // key left.
    const auto r = run({"--demo", "--view=edit", "--text=n",
                        script(std::string("waitidle\naction svg window two_squares.svg\nwaitfor \"Paste\"\n"
                                           "waitidle\naction a11y\nwaitidle\nkey ") +
                               c.key + "\nwaitidle\naction a11y\naction history\nwaitidle\n"),
                        std::string("--screenshot=svg-") + c.key + ".png", "--dump"},
                       o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    const std::string heading = run_words(o.lang).survey;
    const std::string paste = survey_control(o.lang, "button", "Paste");
    // Without this check, the button's absence from the second survey could mean that the window
    // never opened.
    EXPECT_NE(nth_survey(r.err, heading, 0).find(paste), std::string::npos) << r.err;
    // Either key ends the window.
    EXPECT_EQ(nth_survey(r.err, heading, 1).find(paste), std::string::npos) << c.key << "\n" << r.err;
    EXPECT_EQ(r.out.find("two_squares.svg: 2\u00A0contours pasted") != std::string::npos, c.pasted) << c.key << "\n"
                                                                                                      << r.out;
    // The paste must also be the current history step, and cancelling must leave no such step.
    EXPECT_EQ(r.err.find("(current): Import SVG") != std::string::npos, c.pasted) << c.key << "\n" << r.err;
  }
}
