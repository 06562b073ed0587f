#include "core/glyphdata/stems.h"

#include <gtest/gtest.h>

#include "repertoire_fixtures.h"

namespace quillora {
namespace {

using testing::drawn_box;
using testing::font_with;

// Vertical bars at the given x positions, each `w` wide, one subpath each.
Path bars(std::initializer_list<std::pair<double, double>> spans) {
  Path p;
  for (auto [x0, x1] : spans) {
    p.move_to({x0, 0});
    p.line_to({x1, 0});
    p.line_to({x1, 100});
    p.line_to({x0, 100});
    p.close();
  }
  return p;
}

TEST(StemAtHeight, FirstRunWithNearCrossingsMerged) {
  // Crossings at 100, 100.3, 160, 340 and 400: 100.3 merges into 100.
  Path p = bars({{100, 160}, {340, 400}});
  p.move_to({100.3, 10});  // an open stroke: its drawn segment and its closing segment cross at 100.3
  p.line_to({100.3, 90});
  EXPECT_EQ(stem_at_height(p, 50), 60);
  EXPECT_EQ(stem_at_height(bars({{10, 30}}), 50), 20);
  EXPECT_EQ(stem_at_height(bars({{10, 30}}), 150), std::nullopt);  // above the drawing
  EXPECT_EQ(stem_at_height(Path{}, 0), std::nullopt);
  // Crossings 0.4 apart merge into one: fewer than two left.
  EXPECT_EQ(stem_at_height(bars({{10, 10.4}}), 50), std::nullopt);
}

TEST(MeasureStemWidth, FirstAcceptedLetterInOrder) {
  // Master x-height 500: the "l" is cut at 250 and must be thinner than 200.
  Font thin = font_with({drawn_box("l", 'l', 50, 0, 110, 700, 160)});
  EXPECT_EQ(measure_stem_width(thin, "m01"), 60);
  Font wide = font_with({drawn_box("l", 'l', 0, 0, 250, 700, 300), drawn_box("i", 'i', 0, 0, 80, 500, 120)});
  EXPECT_EQ(measure_stem_width(wide, "m01"), 80);  // "l" refused, "i" next
  EXPECT_EQ(measure_stem_width(thin, "missing"), std::nullopt);
  EXPECT_EQ(measure_stem_width(font_with({drawn_box("o", 'o', 0, 0, 400, 500, 500)}), "m01"), std::nullopt);
  // Components count: an "H" that is a component of a drawn "I"-like bar.
  Font composed = font_with({drawn_box("bar", std::nullopt, 0, 0, 90, 700, 90), testing::composite("I", {"bar"})});
  EXPECT_EQ(measure_stem_width(composed, "m01"), 90);
}

}  // namespace
}  // namespace quillora
