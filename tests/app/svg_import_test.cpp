// The texts of the Paste an SVG window: the drawing's size and the summary
// of what the import left out; the two ways a file comes in (the import
// dialog and the scenario word) and what they refuse.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/commands/svg_import.h"
#include "app/shell/documents.h"

namespace quillora {
namespace {

TEST(SvgImportTexts, SizesAreWholeWithinFiveHundredthsElseOneDecimal) {
  struct Case {
    double w, h;
    const char* text;
  };
  const Case cases[] = {
      {120.02, 79.5, "120 × 79.5"},
      {100, 200, "100 × 200"},
      {0.04, 10.96, "0 × 11"},
      {12.34, 0.06, "12.3 × 0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(svg_size_text(c.w, c.h), c.text) << c.w << " " << c.h;
}

TEST(SvgImportTexts, ARepeatedIssueIsListedOnceWithItsCount) {
  const std::vector<SvgIssue> issues = {SvgIssueDegenerateContour{}, SvgIssueUnsupported{"text", std::nullopt},
                                        SvgIssueDegenerateContour{}};
  const std::string fr = svg_issue_summary(issues, Lang::Fr);
  const std::string degenerate = svg_issue_summary({SvgIssueDegenerateContour{}}, Lang::Fr);
  const std::string text = svg_issue_summary({SvgIssueUnsupported{"text", std::nullopt}}, Lang::Fr);
  EXPECT_EQ(fr, degenerate + " ×2, " + text);
  EXPECT_EQ(svg_issue_summary({}, Lang::Fr), "");
}

class SvgFileImport : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(1), std::nullopt);
    doc(s()).editor.tabs = {"g0"};
    doc(s()).editor.active_tab = 0;
  }
  size_t contours() { return doc(s()).font->glyphs[0]->layers.begin()->second.contours.size(); }
  static std::string data(const char* name) { return std::string(QUILLORA_TEST_DATA) + "/svg/" + name; }
};

// A file that is not UTF-8 is refused on both roads, in the reader's
// language, and the glyph is left as it was; a sound file still comes in.
TEST_F(SvgFileImport, BothRoadsRefuseAFileThatIsNotUtf8) {
  struct Case {
    bool dialog;
    Lang lang;
    const char* says;
  };
  const Case cases[] = {
      {true, Lang::Fr, "ce n\u2019est pas un fichier texte (UTF-8)"},
      {true, Lang::En, "not a text file (UTF-8)"},
      {false, Lang::Fr, "ce n\u2019est pas un fichier texte (UTF-8)"},
      {false, Lang::En, "not a text file (UTF-8)"},
  };
  for (const Case& c : cases) {
    s().lang = c.lang;
    s().status_text.clear();
    const std::string path = data("latin1_bytes.svg");
    if (c.dialog) open_svg_file(s(), path);
    else svg_command(s(), {path});
    EXPECT_NE(s().status_text.find(c.says), std::string::npos) << c.dialog << " " << s().status_text;
    EXPECT_NE(s().status_text.find("latin1_bytes.svg"), std::string::npos) << s().status_text;
    EXPECT_EQ(contours(), 1u) << c.dialog;
    EXPECT_FALSE(s().svg_import) << c.dialog;
  }
  open_svg_file(s(), data("two_squares.svg"));
  ASSERT_TRUE(s().svg_import);
  EXPECT_EQ(s().svg_import->document.contours.size(), 2u);
  s().svg_import.reset();
  svg_command(s(), {data("two_squares.svg"), "units"});
  EXPECT_EQ(contours(), 3u);
}

}  // namespace
}  // namespace quillora
