// The tool rail and the options bar in the real window: a click on a rail
// button chooses the tool and its bar shows its hint, every tool's bar names
// all its controls, and the comb drawn beside a curve.
#include <regex>

#include <gtest/gtest.h>

#include "app/shell/png_image.h"
#include "app/theme/palette.h"
#include "canvas_pixels.h"
#include "gui_harness.h"
#include "platform/files.h"

using namespace quillora;

namespace {

class ToolBarRun : public GuiRun {
 protected:
  GuiOutcome edit(const std::string& steps, const std::string& text = "Hno") {
    GuiRunOptions o;
    o.lang = "en_US.UTF-8";
    return run({"--demo", "--view=edit", "--text=" + text, script(steps), "--screenshot=out.png", "--dump"}, o);
  }
  std::size_t pixels_near(const ui::Rgba& c) { return canvas_pixels_near(dir.path() / "out.png", c); }
};

TEST_F(ToolBarRun, ClickingThePenButtonShowsItsHintAndMarksIt) {
  NEEDS_XVFB();
  const auto r = edit("waitidle\nclick \"Pen (P)\"\nwaitidle\naction a11y\nwaitidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("button \u201CPen (P)\u201D [selected]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("button \u201CSelect (V)\u201D [not selected]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("label \u201CClick: node · drag: handle · first node: close · Enter: finish · Alt + click: line ↔ "
                       "curve\u201D"),
            std::string::npos)
      << r.err;
}

TEST_F(ToolBarRun, EveryToolsBarNamesAllItsControls) {
  NEEDS_XVFB();
  const char* tools[] = {"Select (V)",   "Lasso (Q)",     "Pen (P)",       "Spiro (O)",    "Pencil (C)",
                         "Smooth (A)",   "Brush (B)",     "Liquid (Shift+L)", "Knife (E)", "Seam (J)",
                         "Eraser (Shift+E)", "Shape builder (Shift+M)", "Rectangle (F)", "Ellipse (Shift+F)",
                         "Polygon (G)",  "Rotate (R)",    "Scale (S)",     "Text (T)",     "Annotation (N)",
                         "Measure (L)",  "Hand (H)",      "Zoom (Z)"};
  std::string steps = "waitidle\n";
  for (const char* t : tools) steps += std::string("click \"") + t + "\"\nwaitidle\naction a11y\nwaitidle\n";
  const auto r = edit(steps);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::size_t surveys = 0;
  static const std::regex line(R"(a11y survey \(edit\): \d+ controls, (\d+) unnamed)");
  for (std::sregex_iterator it(r.err.begin(), r.err.end(), line), end; it != end; ++it) {
    ++surveys;
    EXPECT_EQ((*it)[1], "0") << it->str();
  }
  EXPECT_EQ(surveys, 22u) << r.err;
  EXPECT_NE(r.err.find("button \u201CZoom (Z)\u201D [selected]"), std::string::npos);
}

TEST_F(ToolBarRun, TheCombShowsBesideACurve) {
  NEEDS_XVFB();
  const ui::Palette pal = ui::palette_for_theme(Theme::Dark);
  ASSERT_EQ(edit("waitidle\n", "o").exit_code, 0);
  const std::size_t plain = pixels_near(pal.accent);
  const auto r = edit("waitidle\nclick \"Comb\"\nwaitidle\n", "o");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(pixels_near(pal.accent), plain + 200) << plain;
}

}  // namespace

namespace {

// Side by side, Tab moves the active cell and Shift+Tab moves it back; the
// canvas never sees those presses.
TEST_F(ToolBarRun, TabMovesTheActiveCellSideBySide) {
  NEEDS_XVFB();
  const std::string compare =
      "waitidle\nclick \"Help\"\nwaitidle\ntype compare\nclick \"View › Compare with…\"\nwaitidle\n"
      "type n o\nwaitidle\nclick \"Compare\"\nwaitidle\nmove 500 450\nwaitidle\n";
  const auto forward = edit(compare + "key Tab\nwaitidle\nkey Tab\nwaitidle\n", "H");
  ASSERT_EQ(forward.exit_code, 0) << forward.err;
  EXPECT_NE(forward.out.find("active glyph o"), std::string::npos) << forward.out;
  const auto back = edit(compare + "key Tab\nwaitidle\nkey Tab shift\nwaitidle\nkey Tab shift\nwaitidle\n", "H");
  EXPECT_NE(back.out.find("active glyph o"), std::string::npos) << back.out;  // wraps from the first cell to the last
}

TEST_F(ToolBarRun, CompareWithSetsTheTypedGlyphsBesideTheEditedOne) {
  NEEDS_XVFB();
  const auto r = edit("waitidle\nclick \"Help\"\nwaitidle\ntype compare\nclick \"View › Compare with…\"\nwaitidle\n"
                      "type n o\nwaitidle\nclick \"Compare\"\nwaitidle\n",
                      "H");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("text [\"H\", \"n\", \"o\"]"), std::string::npos) << r.out << r.err;
  // The field holds the keyboard focus from the window's first frame: what is
  // typed at once, with no wait after the menu entry, lands in it.
  const auto at_once = edit("waitidle\nclick \"Help\"\nwaitidle\ntype compare\nclick \"View › Compare with…\"\n"
                            "type n o\nwaitidle\nclick \"Compare\"\nwaitidle\n",
                            "H");
  ASSERT_EQ(at_once.exit_code, 0) << at_once.err;
  EXPECT_NE(at_once.out.find("text [\"H\", \"n\", \"o\"]"), std::string::npos) << at_once.out << at_once.err;
  // Escape discards; a text without glyphs closes the window and changes nothing.
  const auto escaped = edit("waitidle\nclick \"Help\"\nwaitidle\ntype compare\nclick \"View › Compare with…\"\nwaitidle\n"
                            "type n\nkey Escape\nwaitidle\nclick \"Compare\"\nwaitidle\n",
                            "H");
  EXPECT_NE(escaped.out.find("text [\"H\"]"), std::string::npos) << escaped.out;
  EXPECT_NE(escaped.err.find("target not found: \u201CCompare\u201D"), std::string::npos) << escaped.err;
}

}  // namespace
