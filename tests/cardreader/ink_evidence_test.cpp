// Cards of faces whose scans damage a glyph's ink where no common rule of
// pieces and holes sees it, read back: the wrong glyph is listed to check by
// the evidence of its own ink (or of the cut that made it), and the clean
// cards of the same faces give that evidence against none of their glyphs.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../support/jpeg_file.h"
#include "../support/rendered_page.h"
#include "../test_support.h"
#include "card_failure_print.h"
#include "core/cardreader/card_reading.h"
#include "core/cardreader/ink_evidence.h"
#include "core/cardreader/report.h"
#include "printed_card.h"

namespace quillora {
namespace {

using namespace testing_pages;

TEST(InkEvidence, AGlyphDamagedWhereNoCommonRuleLooksIsListed) {
  const char* sans_italic = "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf";
  const char* sans_bold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
  const char* thin_mono = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf";
  const char* extra_light = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
  const char* display_italic = "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Italic.ttf";
  struct Case {
    const char* path;
    double dpi, angle;
    Finish finish;
    std::vector<std::string> damaged;  // wrong on this scan, and to be listed
  };
  const Case cases[] = {
      // The per cent sign's slash blurred into both rings: one piece.
      {sans_italic, 150, 1.5, Finish::Soft, {"percent"}},
      {thin_mono, 150, 0, Finish::Soft, {"percent"}},
      // A speck bridges the f's of ffi and ffl, which ff keeps apart.
      {sans_bold, 200, -3, Finish::Noisy, {"f_f_i", "f_f_l"}},
      // The dot of a hairline fi, too small for the tracing.
      {extra_light, 150, 1.5, Finish::Noisy, {"f_i"}},
      // A pocket of paper where the asterisk's arms cross, traced as a counter.
      {extra_light, 300, -3, Finish::Noisy, {"asterisk"}},
      // The italic en and em dashes touch, and the cut between them lands at
      // a speck, far off the boundary their widths give.
      {display_italic, 300, 0, Finish::Noisy, {"endash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.dpi << " dpi " << c.angle << "\u00B0");
    if (!font_present(c.path)) {
      std::cout << "skipped: " << c.path << " is not installed\n";
      continue;
    }
    const auto card = print_card_front(c.path, c.dpi);
    ASSERT_TRUE(card);
    auto reading = read_specimen_card(scanned_card(card->scan, c.angle, c.finish), card->transcription,
                                      CardMetadata{"Face", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
    ASSERT_TRUE(reading) << reading.error();
    const SpecimenJudgement j = judge_specimen_reading(reading->reading, &reading->vectorised);
    const CardScore score = score_card_reading(*reading, c.path, card->transcription);
    const std::string wrong = fmt::format("{}", fmt::join(score.wrong, " "));
    EXPECT_EQ(score.wrong_unflagged(), 0u) << "wrong: " << wrong;
    for (const std::string& name : c.damaged)
      EXPECT_EQ(std::count(j.to_check.begin(), j.to_check.end(), name), 1) << name << " unlisted; wrong: " << wrong;
  }
}

// The clean straight 300 dpi cards of the same faces have nothing to list.
TEST(InkEvidence, ACleanCardOfTheSameFacesIsComplete) {
  for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                           "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf"}) {
    SCOPED_TRACE(path);
    if (!font_present(path)) {
      std::cout << "skipped: " << path << " is not installed\n";
      continue;
    }
    const auto card = print_card_front(path, 300);
    ASSERT_TRUE(card);
    auto reading = read_specimen_card(card_png(card->scan), card->transcription, CardMetadata{"Face", "", "", "", ""},
                                      VecParams{}, {}, Lang::Fr);
    ASSERT_TRUE(reading) << reading.error();
    const std::vector<std::string> against = glyphs_against_their_ink(reading->reading, &reading->vectorised);
    EXPECT_TRUE(against.empty()) << fmt::format("{}", fmt::join(against, " "));
  }
}

}  // namespace
}  // namespace quillora
