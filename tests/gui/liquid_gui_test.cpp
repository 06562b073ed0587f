// The Liquid tool in the real window: reached from the rail, a stroke drawn
// by dragging and one laid by a script word, the preview in the report, and
// "Apply to glyph" rewriting the glyph's contours with its status message.
#include <regex>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

class LiquidRun : public GuiRun {
 protected:
  GuiOutcome edit(const std::string& steps, const std::string& lang) {
    GuiRunOptions o;
    o.lang = lang;
    const std::string font =
        std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace";
    return run({font, "--view=edit", "--text=A", script(steps), "--screenshot=out.png", "--dump"}, o);
  }
  // The edited glyph's contour lines at the head of the report.
  static std::string glyph_line(const std::string& report, const std::string& lang) {
    const std::size_t end = report.find("\n" + std::string(report_words(lang).width));
    return end == std::string::npos ? std::string() : report.substr(0, end);
  }
};

TEST_F(LiquidRun, DrawnAndScriptedStrokesMeltAndApplyRewritesTheGlyph) {
  NEEDS_XVFB();
  for (const char* lang : {"en_US.UTF-8", "fr_FR.UTF-8"}) {
    const bool en = std::string(lang).starts_with("en");
    const std::string rail = en ? "Liquid (Shift+L)" : "Liquide (Shift+L)";
    const std::string canvas = en ? "Liquid canvas" : "Zone de dessin Liquide";
    const std::string apply = en ? "Apply to glyph" : "Appliquer au glyphe";
    const std::string before_steps = "waitidle\nclick \"" + rail + "\"\nwaitfor \"" + canvas +
                                     "\"\nwaitidle\nglide 700 420\ndown\nnudge 30 0 4\nnudge 30 0 4\nup\nwaitidle\n"
                                     "action lab liquid stroke 100,200 300,200,40\nwaitidle\naction a11y\nwaitidle\n";
    const auto r = edit(before_steps, lang);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(report_text(lang, "liquide : glyphe A · outil tracer · 2 traits · ",
                                     "liquid: glyph A · tool draw · 2 strokes · ")),
              std::string::npos)
        << r.out;
    const std::string preview = report_text(lang, " · aperçu ", " · preview ");
    EXPECT_NE(r.out.find(preview), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(preview + report_text(lang, "aucun", "none")), std::string::npos) << r.out;
    // The survey's heading, in either language.
    static const std::regex survey(R"((?:relevé a11y \(Édition\) : \d+ contrôles, (\d+) sans nom|a11y survey \(edit\): \d+ controls, (\d+) unnamed))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, survey)) << r.err;
    EXPECT_EQ(m[1].matched ? m[1] : m[2], "0") << r.err;
    const std::string drawn = glyph_line(r.out, lang);
    EXPECT_FALSE(drawn.empty()) << r.out;

    const auto a = edit(before_steps + "click \"" + apply + "\"\nwaitidle\n", lang);
    ASSERT_EQ(a.exit_code, 0) << a.err;
    EXPECT_NE(glyph_line(a.out, lang), drawn) << a.out;
    const std::string written = en ? "status line: A: liquid outline written to the layer"
                                   : "ligne d'état : A : silhouette liquide posée dans le calque";
    const std::string mismatch = en ? "status line: A: outline written, but not interpolable with master BoldCondensed ("
                                    : "ligne d'état : A : silhouette posée, mais non interpolable avec le master BoldCondensed (";
    EXPECT_TRUE(a.out.find(written) != std::string::npos || a.out.find(mismatch) != std::string::npos) << a.out;
  }
}

}  // namespace

// The console word "lab mode liquid" from the Lab: the Edit view on the Lab
// glyph with the Liquid tool, its report line showing that glyph.
TEST_F(LiquidRun, LabModeLiquidOpensLiquidEditingOnTheLabGlyph) {
  NEEDS_XVFB();
  const std::string font = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans-weight-only.designspace";
  const auto r = run({font, "--view=lab", script("waitidle\naction lab glyph B\naction lab mode liquid\nwaitidle\n"),
                      "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("vue Édition\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("liquide : glyphe B · "), std::string::npos) << r.out;
}
