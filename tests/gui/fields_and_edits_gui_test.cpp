// Keys and edits as a person makes them: a number field clicked once takes the
// typing and keeps every key from the canvas and the shortcuts while it has
// the focus; Escape after typing into a Board text line keeps the text; the
// Edit tab opens the glyph selected with one click in the Font view; a new
// guide with nothing selected lies at half the x-height; the crash reports
// window keeps its width with no report.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gui_harness.h"

using namespace quillora;

namespace {

// The contour lines and the "chasse …" line of the state report.
std::string glyph_lines(const std::string& out) {
  std::string lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("fermé", 0) == 0 || line.rfind("ouvert", 0) == 0 || line.rfind("chasse ", 0) == 0)
      lines += line + '\n';
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace

// The Metrics panel's Width and Left fields, in both languages: one click, a
// pause, the typing, Enter; then Ctrl+A and Enter while the field keeps the
// focus reach neither the canvas (no node selected, no node made smooth) nor
// a shortcut. Escape lets the focus go, and the canvas has its keys again.
TEST_F(GuiRun, ANumberFieldClickedOnceTakesTheKeys) {
  NEEDS_XVFB();
  const std::string open = "--view=edit";
  const auto before = run({"--demo", open, "--text=n", script("waitidle\n"), "--screenshot=before.png", "--dump"});
  ASSERT_EQ(before.exit_code, 0) << before.err;
  const std::string drawn = glyph_lines(before.out);
  ASSERT_NE(drawn.find("chasse "), std::string::npos) << before.out;
  const struct {
    const char* lang;
    const char* field;
    const char* expected;  // a piece of the glyph's lines after the typing
  } cases[] = {
      {"fr_FR.UTF-8", "Chasse", "chasse 777 · sélection []"},
      {"en_US.UTF-8", "Width", "chasse 777 · sélection []"},
      {"en_US.UTF-8", "Left", "sélection []"},
  };
  for (const auto& c : cases) {
    const std::string steps = std::string("waitidle\nclick \"") + c.field + "\"#2\nwait 10\ntype 777\nwait 10\n" +
                              "key Enter\nwaitidle\nkey A cmd\nwaitidle\nkey Enter\nwaitidle\n";
    const auto r = run({"--demo", open, "--text=n", script(steps), "--screenshot=typed.png", "--dump"}, {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << c.field << r.err;
    const std::string lines = glyph_lines(r.out);
    EXPECT_NE(lines.find(c.expected), std::string::npos) << c.field << "\n" << lines;
    // No node turned smooth or corner.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), 's'), std::count(drawn.begin(), drawn.end(), 's'))
        << c.field << "\n" << drawn << lines;
  }
  // Left 777 moves the outline: its first node's x is the new side bearing.
  {
    const auto r = run({"--demo", open, "--text=n",
                        script("waitidle\nclick \"Left\"#2\nwait 10\ntype 77\nwait 10\nkey Enter\nwaitidle\n"),
                        "--screenshot=left.png", "--dump"},
                       {.lang = "en_US.UTF-8"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(glyph_lines(r.out), drawn) << r.out;
  }
  // Escape gives the keys back to the canvas: Ctrl+A selects the nodes.
  const auto freed = run({"--demo", open, "--text=n",
                          script("waitidle\nclick \"Chasse\"#2\nwait 10\ntype 777\nwait 10\nkey Enter\nwaitidle\n"
                                 "key Escape\nwaitidle\nkey A cmd\nwaitidle\n"),
                          "--screenshot=freed.png", "--dump"});
  ASSERT_EQ(freed.exit_code, 0) << freed.err;
  EXPECT_NE(freed.out.find("chasse 777 · sélection [(0, 0)"), std::string::npos) << glyph_lines(freed.out);
}

// Escape right after typing into a Board text line ends the typing and keeps
// the letters.
TEST_F(GuiRun, EscapeAfterTypingIntoABoardTextLineKeepsTheText) {
  NEEDS_XVFB();
  const auto r = run({script("action view board\naction dock 1\nwaitidle\nmove 500 400\nkey T\nwaitidle\n"
                             "click 500 400\nwaitidle\ntype Bonjour\nwait 10\nkey Escape\nwaitidle\n"),
                      "--demo", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("objet 0 Bonjour\n"), std::string::npos) << r.out;
}

// One click on a Font view cell, then the Edit tab: the Edit view shows that
// glyph.
TEST_F(GuiRun, TheEditTabOpensTheGlyphSelectedInTheFontView) {
  NEEDS_XVFB();
  const struct {
    const char* lang;
    const char* tab;
  } cases[] = {{"fr_FR.UTF-8", "Édition"}, {"en_US.UTF-8", "Edit"}};
  for (const auto& c : cases) {
    const auto r = run({"--demo", script(std::string("waitidle\nclick \"Chasse · H*\"\nwaitidle\nclick \"") + c.tab +
                                         "\"\nwaitidle\n"),
                        "--screenshot=edit.png", "--dump"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("glyphe actif H (0) · texte [\"H\"]"), std::string::npos) << c.lang << "\n" << r.out;
  }
}

// A guide added with nothing selected crosses the middle of the advance at
// half the x-height (500 in the demo font), not the centre of the outline's
// box (y 350 on "A").
TEST_F(GuiRun, ANewGuideWithNothingSelectedLiesAtHalfTheXHeight) {
  NEEDS_XVFB();
  const auto r = run({"--demo", "--view=edit", "--text=A",
                      script("waitidle\nclick \"+ Horizontal\"\nwaitidle\naction a11y\nwaitidle\n"),
                      "--screenshot=guide.png"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("« Horizontal \xC2\xB7 y 250 »"), std::string::npos) << r.err;
}

// Help › Crash reports with no report: the window keeps its 460-point width
// (its 440-point column), centred in the window.
TEST_F(GuiRun, TheCrashReportsWindowKeepsItsWidthWithNoReport) {
  NEEDS_XVFB();
  const auto r = run({"--demo",
                      script("waitidle\nclick \"Help\"\nwaitidle\nclick \"Crash reports…\"\nwaitidle\naction a11y\n"
                             "waitidle\n"),
                      "--screenshot=crash.png"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("No crash recorded."), std::string::npos) << r.err;
  std::smatch folder;
  ASSERT_TRUE(std::regex_search(r.err, folder, std::regex(R"(button « Open the folder » (\d+),)"))) << r.err;
  // The window is centred on the 1360-point main window: its left edge, just
  // left of the button, lies at 680 − 230 or further left.
  EXPECT_LE(std::stoi(folder[1]), 680 - 230 + 16) << r.err;
}
