// Keys and edits as a person makes them: a number field clicked once takes the
// typing and keeps its keys from the canvas while it has the focus; Escape
// after typing into a Board text line or a Poster text frame keeps the text;
// the Edit tab opens the glyph selected with one click in the Font view; a new
// guide with nothing selected lies at half the x-height; the crash reports
// window keeps its width with no report.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gui_harness.h"

using namespace quillora;

// The Metrics panel's Width and Left fields, in both languages: one click, a
// pause, the typing, Enter; then Ctrl+A and Enter while the field keeps the
// focus do not reach the canvas (no node selected, none of the demo "n"'s
// corners made smooth), while the shortcuts keep their keys (Ctrl+Z undoes
// the typed width). Escape lets the focus go, and the canvas has its keys
// again.
TEST_F(GuiRun, ANumberFieldClickedOnceTakesTheKeys) {
  NEEDS_XVFB();
  const char* canvas_keys = "key A cmd\nwaitidle\nkey Enter\n";
  const struct {
    const char* lang;
    const char* field;
    const char* typed;
    const char* after;     // the keys pressed once the typing ended with Enter
    const char* expected;  // a piece of the glyph's lines
  } cases[] = {
      {"fr_FR.UTF-8", "Chasse", "777", canvas_keys, "chasse 777 · sélection []"},
      {"en_US.UTF-8", "Width", "777", canvas_keys, "width 777 · selection []"},
      // The outline moves: its first node's x is the new side bearing.
      {"en_US.UTF-8", "Left", "77", canvas_keys, "closed L77,0 L157,0"},
      {"en_US.UTF-8", "Width", "777", "key Z cmd\nwaitidle\nkey A cmd\n", "width 660 · selection []"},
      {"fr_FR.UTF-8", "Chasse", "777", "key Escape\nwaitidle\nkey A cmd\n", "chasse 777 · sélection [(0, 0)"},
  };
  for (const auto& c : cases) {
    const std::string steps = std::string("waitidle\nclick \"") + c.field + "\"#2\nwait 10\ntype " + c.typed +
                              "\nwait 10\nkey Enter\nwaitidle\n" + c.after + "waitidle\n";
    const auto r = run({"--demo", "--view=edit", "--text=n", script(steps), "--screenshot=typed.png", "--dump"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << c.field << r.err;
    const std::string lines = glyph_lines(r.out);
    EXPECT_NE(lines.find(c.expected), std::string::npos) << c.field << " " << c.after << "\n" << lines;
    if (c.after == canvas_keys) {
      EXPECT_NE(lines.find(report_words(c.lang).selection + std::string("[]")), std::string::npos) << c.field << "\n" << lines;
      EXPECT_FALSE(std::regex_search(lines, std::regex("[0-9]s( |\n)"))) << c.field << "\n" << lines;
    }
  }
}

// Escape right after typing into a Board text line or a Poster text frame
// ends the typing and keeps the letters (ImGui alone would put back the text
// the typing started from); the field lets go of the keys, and the arrow key
// after it nudges the selected item by one unit (board) or one millimetre
// (poster).
TEST_F(GuiRun, EscapeAfterTypingIntoATextFrameKeepsTheText) {
  NEEDS_XVFB();
  const struct {
    const char* view;
    const char* steps;  // makes a text and gives its field the keys
    const char* expected;
  } cases[] = {
      {"board", "action dock 1\nwaitidle\nmove 500 400\nkey T\nwaitidle\nclick 500 400\n",
       "objet 0 texte 386.64 416.33 1000\n"
       "planche 1/1 « Planche 1 » objets 1 · sélection 0\n"
       "objet 0 Bonjour\n"},
      // A frame drawn with the Text tool, then double-clicked: its field takes
      // the keys with the caret before the frame's "Texte".
      {"poster", "key T\nwaitidle\ndrag 500 400 620 470\nwaitidle\ndbl 560 435\n",
       "élément 8 texte 80.44,123.66 53.89×29.63 « BonjourTexte »"},
  };
  for (const auto& c : cases) {
    const auto r = run({"--demo", std::string("--view=") + c.view,
                        script(std::string("waitidle\n") + c.steps +
                               "waitidle\ntype Bonjour\nwait 10\nkey Escape\nwaitidle\nkey ArrowRight\nwaitidle\n"),
                        "--screenshot=out.png", "--dump"});
    ASSERT_EQ(r.exit_code, 0) << c.view << r.err;
    EXPECT_FALSE(script_missed(r.err)) << c.view << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.view << "\n" << r.out;
  }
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
    const auto r = run({"--demo", script(std::string("waitidle\nclick \"H  U+0048\"\nwaitidle\nclick \"") + c.tab +
                                         "\"\nwaitidle\n"),
                        "--screenshot=edit.png", "--dump"},
                       {.lang = c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(script_missed(r.err)) << r.err;
    EXPECT_NE(r.out.find(report_text(c.lang, "glyphe actif H (0) · texte [\"H\"]", "active glyph H (0) · text [\"H\"]")),
              std::string::npos) << c.lang << "\n" << r.out;
  }
}

// A guide added with nothing selected crosses the middle of the advance at
// half the x-height (500 in the demo font), not the centre of the outline's
// box (y 350 on "H").
TEST_F(GuiRun, ANewGuideWithNothingSelectedLiesAtHalfTheXHeight) {
  NEEDS_XVFB();
  // A pause after the section opens, as a person makes: a click in the very
  // frame the wait ends misses the new button.
  const auto r = run({"--demo", "--view=edit", "--text=H",
                      script("waitidle\nclick \"Guides (0 + 0)\"\nwaitidle\nwait 10\nclick \"+ Horizontal\"\nwaitidle\n"
                             "action a11y\nwaitidle\n"),
                      "--screenshot=guide.png"},
                     {.lang = "en_US.UTF-8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(script_missed(r.err)) << r.err;
  EXPECT_NE(r.err.find("\u201CHorizontal \xC2\xB7 y 250\u201D"), std::string::npos) << r.err;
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
  ASSERT_TRUE(std::regex_search(r.err, folder, std::regex(R"(button “Open the folder” (\d+),)"))) << r.err;
  // The window is centred on the 1360-point main window: its left edge, just
  // left of the button, lies at 680 − 230 or further left.
  EXPECT_LE(std::stoi(folder[1]), 680 - 230 + 16) << r.err;
}
