// Whole specimen cards drawn by FreeType, read back with and without their
// text: names, kinds, cuts and the outlines against the drawn letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "cardreader/card_reading.h"
#include "cardreader/report.h"
#include "cardreader/card_page.h"

namespace quillora {
namespace {

using namespace testing_pages;

Result<CardReading> read_card(const DrawnCard& card, const std::string& text) {
  return read_specimen_card(card_png(card.page.scan), text, CardMetadata{"Carte", "", "", "", ""}, VecParams{},
                            [](std::uint64_t, std::uint64_t) { return true; });
}

TEST(CardReading, DejaVuA5WithItsText) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const DrawnCard card = draw_card({});
  auto r = read_card(card, card.text);
  ASSERT_TRUE(r.ok()) << r.error();
  std::printf("%s", specimen_report_text(specimen_report_json(r->reading, r->vectorised)).c_str());
}

TEST(CardReading, DejaVuA5WithoutText) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const DrawnCard card = draw_card({});
  auto r = read_card(card, "");
  ASSERT_TRUE(r.ok()) << r.error();
  std::printf("%s", specimen_report_text(specimen_report_json(r->reading, r->vectorised)).c_str());
}

}  // namespace
}  // namespace quillora
namespace quillora {
TEST(CardDebug, Dump) {
  using namespace testing_pages;
  const DrawnCard card = draw_card({});
  for (std::string text : {std::string(""), card.text}) {
    auto r = read_specimen_card(card_png(card.page.scan), text, CardMetadata{}, VecParams{}, {});
    ASSERT_TRUE(r.ok());
    for (const auto& l : r->reading.lines) {
      std::printf("%s %zu:", l.kind.c_str(), l.signs.size());
      for (const auto& s : l.signs) std::printf(" %u-%u/%u-%u", s.x0, s.x1, s.y0, s.y1);
      std::printf("\n");
    }
  }
}
}
