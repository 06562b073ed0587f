// The status row in the real window on a two-master font: the Edit view's
// zoom, master with its location and edited layer, pointer, counts and the
// compatibility verdict, in both languages; the Font view's summary.
#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

class StatusLineRun : public GuiRun {
 protected:
  GuiOutcome open(const std::vector<std::string>& options, const std::string& steps, const std::string& lang) {
    GuiRunOptions o;
    o.lang = lang;
    std::vector<std::string> args = {std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {script(steps), "--screenshot=out.png", "--dump"});
    return run(args, o);
  }
  // The report's line of the row's items.
  // The row's line, in either language.
  static std::string row_line(const std::string& report) {
    size_t at = report.find("ligne d'état ·");
    if (at == std::string::npos) at = report.find("status line ·");
    return at == std::string::npos ? std::string() : report.substr(at, report.find('\n', at) - at);
  }
};

}  // namespace

TEST_F(StatusLineRun, EditViewShowsZoomMasterLayerPointerAndCompatibility) {
  NEEDS_XVFB();
  struct Case {
    const char* lang;
    const char* percent;  // after the zoom's figures
    const char* layer;
    const char* emptied;  // the counts once every node is deleted
    const char* compatible;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "\u00a0%", "calque", "0\u00a0contour · 0\u00a0nœud", "compatible avec les 2\u00a0masters"},
      {"en_US.UTF-8", "%", "layer", "0\u00a0contours · 0\u00a0nodes", "compatible with the 2\u00a0masters"},
  };
  for (const Case& c : cases) {
    // The row's items: "pointeur « … »" in French, "pointer “…”" in English.
    const auto item = [&c](const char* fr, const char* en, const std::string& text) {
      const bool english = std::string(c.lang).rfind("en", 0) == 0;
      return std::string(english ? en : fr) + (english ? " \u201C" : " « ") + text;
    };
    const std::string close = report_text(c.lang, " »", "\u201D");
    // The pointer over the canvas: font units; A emptied in the first
    // master: the problem against the second, as a warning.
    const auto over =
        open({"--view=edit", "--text=A"}, "waitidle\nmove 700 420\nwaitidle\nkey A cmd\nkey Delete\nwaitidle\n", c.lang);
    ASSERT_EQ(over.exit_code, 0) << over.err;
    const std::string line = row_line(over.out);
    EXPECT_NE(line.find(c.percent + close + " master "), std::string::npos) << line;
    EXPECT_NE(line.find(item("master", "master", "LightCondensed · wght 0") + close + " " + item("pointeur", "pointer", "x ")),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find("x \u2013"), std::string::npos) << line;
    EXPECT_NE(line.find(item("compte", "counts", c.emptied) + close), std::string::npos) << line;
    EXPECT_NE(line.find(item("droite", "right", "BoldCondensed")), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(close + report_text(c.lang, " [alerte]", " [warning]"))) << line;

    // An intermediate layer chosen, the pointer away from the canvas.
    const auto layer = open({"--view=edit", "--text=A"}, "waitidle\naction brace 500\nwaitidle\n", c.lang);
    ASSERT_EQ(layer.exit_code, 0) << layer.err;
    const std::string shown = row_line(layer.out);
    EXPECT_NE(shown.find(item("master", "master", "LightCondensed · wght 0 · ") + c.layer + " {wght=500}" + close + " [accent]"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(item("pointeur", "pointer", "x \u2013     · y \u2013    ") + close), std::string::npos) << shown;
    EXPECT_NE(shown.find(item("compte", "counts", "4\u00a0contours · 16\u00a0")), std::string::npos) << shown;
    EXPECT_NE(shown.find(item("droite", "right", c.compatible) + close), std::string::npos) << shown;
  }
}

TEST_F(StatusLineRun, FontViewShowsOnlyTheSummary) {
  NEEDS_XVFB();
  const auto r = open({}, "waitidle\n", "fr_FR.UTF-8");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(row_line(r.out), "ligne d'état · droite « 52\u00a0glyphes · 2\u00a0masters · UPM 1000 »") << r.out;
}

TEST_F(StatusLineRun, ClosingTheLastTabLeavesTheWelcomeScreensLine) {
  NEEDS_XVFB();
  struct Case {
    const char* lang;
    const char* close;  // the gesture that closes the tab
    const char* row;    // the welcome screen's row, as at start
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "click \"Fermer la fonte*\"", "ligne d'état · droite « 190\u00a0glyphes · 1\u00a0master · UPM 1000 »"},
      {"en_US.UTF-8", "key W cmd", "status line · right \u201C190\u00a0glyphs · 1\u00a0master · UPM 1000\u201D"},
  };
  for (const Case& c : cases) {
    // The pointer over the canvas, the opening's message on the row.
    const auto r = open({"--view=edit", "--text=A"}, std::string("waitidle\nmove 700 420\nwaitidle\n") + c.close + "\nwaitidle\n",
                        c.lang);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(report_text(c.lang, "vue Fonte\n", "view font\n"), 0), 0u) << r.out;
    EXPECT_EQ(row_line(r.out), c.row) << r.out;
    // Nothing of the closed font: neither its message nor its Edit items.
    EXPECT_EQ(r.out.find(report_words(c.lang).status), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MutatorSans"), std::string::npos) << r.out;
  }
}

// A tool's hint belongs to the Edit view: the row of the next view does not
// keep it, and going back shows the Edit view's own line.
TEST_F(StatusLineRun, ToolHintStaysInTheEditView) {
  NEEDS_XVFB();
  const std::string hint = "Click where closed contours overlap";
  const auto edit = open({"--view=edit", "--text=A"}, "waitidle\nkey M shift\nclick 120 700\nwaitidle\n", "en_US.UTF-8");
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  EXPECT_NE(edit.out.find("status line: " + hint), std::string::npos) << edit.out;
  const auto left = open({"--view=edit", "--text=A"},
                         "waitidle\nkey M shift\nclick 120 700\nwaitidle\naction view collisions\nwaitidle\n",
                         "en_US.UTF-8");
  ASSERT_EQ(left.exit_code, 0) << left.err;
  EXPECT_EQ(left.out.find(hint), std::string::npos) << left.out;
}
