// A sweep of phone photos of the cards of faces of several kinds (sans,
// serif, italics, monospaced, bold, a hairline face) printed at 200 and
// 300 dpi: 5 % of perspective both ways, turned 1.5°, light falling off by a
// third, a lens a little out of focus, JPEG at quality 60, on a darker table
// and close up with no page edge. Each read brings back at least 95 % of the
// single letters and of the figures as printed; the ligatures, which the blur
// and the threshold cut or run together more easily, are counted beside.
// The figures of each face are printed. Long: labelled slow.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "../support/photographed_page.h"
#include "printed_card.h"

namespace quillora {
namespace {

using namespace testing_pages;

TEST(PhotoSweep, FacesAtFivePerCentReadLikeScans) {
  const char* faces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSerif-Italic.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                         "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Thin.ttf"};
  for (const char* path : faces) {
    if (!font_present(path)) {
      std::cout << "skipped: " << path << " is not installed\n";
      continue;
    }
    for (double dpi : {200.0, 300.0}) {
      const auto card = print_card_front(path, dpi);
      ASSERT_TRUE(card);
      for (const bool table : {true, false}) {
        SCOPED_TRACE(testing::Message() << path << " at " << dpi << " dpi" << (table ? ", on a table" : ", close up"));
        PhotoSettings settings;
        settings.keystone = 0.05, settings.lean = 0.05, settings.turn_degrees = 1.5, settings.blur = 1;
        if (!table) settings.table = settings.paper, settings.margin = -0.02;
        auto reading = read_specimen_card(photograph_page(card->scan, settings).file, card->transcription,
                                          CardMetadata{"Photo", "", "", "", ""}, VecParams{}, {}, Lang::Fr);
        ASSERT_TRUE(reading) << reading.error();
        EXPECT_FALSE(reading->reading.perspective_left);
        const CardScore score = score_card_reading(*reading, path, card->transcription);
        std::size_t total[3] = {}, right[3] = {};
        for (const auto& [cls, s] : score.classes) {
          if (cls == CardClass::Signs) continue;
          const int group = cls == CardClass::Figures ? 1 : cls == CardClass::Ligatures ? 2 : 0;
          total[group] += s.total, right[group] += s.right;
        }
        std::string wrong;
        for (const std::string& w : score.wrong) wrong += " " + w;
        std::cout << std::filesystem::path(path).stem().string() << " " << dpi << " dpi" << (table ? " table" : " close")
                  << ": letters " << right[0] << "/" << total[0] << ", figures " << right[1] << "/" << total[1] << ", ligatures " << right[2] << "/" << total[2]
                  << "; wrong" << wrong << "\n";
        for (int g = 0; g < 2; ++g) EXPECT_GE(right[g] * 100, total[g] * 95) << wrong;
      }
    }
  }
}

}  // namespace
}  // namespace quillora
