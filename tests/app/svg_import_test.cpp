// The texts of the Paste an SVG window: the drawing's size and the summary
// of what the import left out.
#include <gtest/gtest.h>

#include "app/commands/svg_import.h"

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

}  // namespace
}  // namespace quillora
