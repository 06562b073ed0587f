// The Edit view's options bar when its controls are wider than the room the
// docks leave: the bar scrolls sideways, and every control can be reached
// whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "gui_harness.h"

using namespace quillora;

namespace {

struct SurveyedRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The place of the survey's first control whose line starts with `start`
// ("button « Pressure: auto"), none when it is not listed.
std::optional<SurveyedRect> surveyed(const std::string& err, const std::string& start) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  " + start, 0) != 0) continue;
    const std::size_t space = line.rfind(' ');
    const std::size_t before = line.rfind(' ', space - 1);
    SurveyedRect r;
    if (std::sscanf(line.c_str() + before + 1, "%d,%d %d×%d", &r.x, &r.y, &r.w, &r.h) == 4) return r;
  }
  return std::nullopt;
}

}  // namespace

TEST_F(GuiRun, TheBrushOptionsBarScrollsToItsLastControlsInBothLanguages) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    const char* pressure;  // the pressure source's button
    const char* skeleton;  // the Skeleton and Merge buttons, named as they read
    const char* merge;
    const char* smooth;  // the brush panel's Smooth pressure, named as it reads
  } cases[] = {
      {"fr_FR.UTF-8", "button « Pression\u00a0: auto", "checkbox « Squelette »",
       "checkbox « Fusion »", "checkbox « Pression douce »"},
      {"en_US.UTF-8", "button \u201CPressure: auto", "checkbox \u201CSkeleton\u201D",
       "checkbox \u201CMerge\u201D", "checkbox \u201CSmooth pressure\u201D"},
  };
  for (const auto& c : cases) {
    // The bar's scroll bar runs along its foot; dragged to its end.
    const auto r = run({script("key B\nwaitidle\ndrag 300 83 1300 83\nwaitidle\naction a11y\n"), "--demo", "--text=H",
                        "--view=edit", "--screenshot=out.png"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto pressure = surveyed(r.err, c.pressure);
    ASSERT_TRUE(pressure) << c.lang << r.err;
    EXPECT_EQ(pressure->w, 90) << c.lang << " (the combo's own width)";
    for (const char* start : {c.skeleton, c.merge}) {
      const auto button = surveyed(r.err, start);
      ASSERT_TRUE(button) << c.lang << " " << start << r.err;
      // Whole, left of the right dock (which starts at x 1076 in a 1360-wide window).
      EXPECT_GT(button->w, 40) << start;
      EXPECT_LE(button->x + button->w, 1076) << start;
    }
    EXPECT_NE(r.err.find(c.smooth), std::string::npos) << c.lang << r.err;
  }
}
