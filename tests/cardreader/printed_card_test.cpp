// The program's own card of DejaVu Serif, printed by the card front with its
// transcription, rendered at 150 and 300 dpi, straight and turned by up to
// 4°, with grey noise and specks, and read back: every glyph (lowercase,
// ligatures, capitals, figures, signs) comes back as the font printed it,
// and nothing is wrong without being flagged.
#include <gtest/gtest.h>

#include "../support/rendered_page.h"
#include "printed_card.h"

namespace quillora {
namespace {

using namespace testing_pages;

TEST(PrintedCard, ReadsBackAsTheFontThatPrintedIt) {
  if (!font_present(kDejaVuSerif)) GTEST_SKIP() << "DejaVu Serif (fonts-dejavu-extra) is not installed";
  for (double dpi : {150.0, 300.0}) {
    const auto card = print_card_front(kDejaVuSerif, dpi);
    ASSERT_TRUE(card);
    // The touching dashes, the quotes over a hyphen, the dots of i and j and
    // the period are all on the card.
    ASSERT_NE(card->transcription.find("&.\u00B7,:;\u2019'-\u2013\u2014"), std::string::npos) << card->transcription;
    for (double angle : {0.0, 1.5, 2.5, 4.0}) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi " + std::to_string(angle) + "\u00B0");
      RenderedPage page{card->scan, {}};
      if (angle != 0) rotate_page(page, angle);
      add_grey_noise(page.scan, 6, 3);
      add_specks(page.scan, 200, 5);
      auto reading =
          read_specimen_card(card_png(page.scan), card->transcription, CardMetadata{"Serif", "", "", "", ""}, VecParams{}, {});
      ASSERT_TRUE(reading) << reading.error();
      const CardScore score = score_card_reading(*reading, kDejaVuSerif, card->transcription);
      std::string wrong;
      for (const std::string& w : score.wrong) wrong += " " + w;
      for (const auto& [cls, s] : score.classes) EXPECT_EQ(s.right, s.total) << kCardClassNames[int(cls)] << ":" << wrong;
      EXPECT_EQ(score.wrong_unflagged(), 0u) << wrong;
      EXPECT_GE(score.total(), 100u);
    }
  }
}

}  // namespace
}  // namespace quillora
