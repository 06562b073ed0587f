/*
 * Draws synthetic sheets with known distortions and checks what locate_grid_markers makes of them.
 * A SheetPicture describes the distortion, draw_sheet turns it into a GreyScan, and the locator
 * returns either a message in the requested language or the markers: rotation, mapping, threshold
 * and an optional code. Smaller tests pin the threshold and mean grey helpers on hand-made
 * pictures. The last test feeds arbitrary pixels through the locator and, where it finds markers,
 * on into read_grid_cells.
 */
#include <gtest/gtest.h>

#include "base/lang_text.h"
#include "grid/grid_fixtures.h"
#include "core/grid/locate.h"
#include "core/grid/read_cells.h"
#include "core/scan/ink_segment.h"

namespace quillora {
namespace {

using grid_test::draw_sheet;
using grid_test::SheetPicture;

// The family name decides the code printed in the strip, so changing "abc" changes the 3439
// expected by the tests below.
WritingGridSheet abc_sheet() {
  Font font;
  font.info.family = "abc";
  return writing_grid_sheet(font, font.masters[0].id);
}

TEST(GridLocate, FindsTurnedAndWarpedSheets) {
  const WritingGridSheet sheet = abc_sheet();
  for (unsigned turns = 0; turns < 4; ++turns)
    for (double skew : {0.0, 0.06}) {
      SCOPED_TRACE(testing::Message() << turns << " quarter turns, skew " << skew);
      SheetPicture p;
      p.quarter_turns = turns;
      p.skew = skew;
      const GreyScan image = draw_sheet(sheet, p);
      const auto found = locate_grid_markers(image, Lang::Fr);
      // The ASSERT has to come before any use of found->, since a failed result holds only a
      // message. It ends the whole test, so the remaining turns and skews are then not tried.
      ASSERT_TRUE(found.ok()) << found.error();
      // A clockwise quarter turn brings the sheet's top left into the picture's top right.
      EXPECT_EQ(found->rotation, turns);
      ASSERT_TRUE(found->code.has_value());
      EXPECT_EQ(*found->code, 3439);
      // Scale is checked only without skew, to within 1 % (0.05 of 5).
      if (skew == 0) { EXPECT_NEAR(found->px_per_mm, 5, 0.05); }
      // The square centres map back onto their sheet positions.
      for (unsigned k = 0; k < 4; ++k) {
        // Index k follows the sheet's squares, not the picture's corners: after one turn,
        // corners[0] lies at the picture's top right. Four point pairs fix a projective mapping
        // completely, so the tolerance of 1e-6 pixel only covers rounding.
        const auto q = map_sheet_point(found->h, kGridSquareCentres[k][0], kGridSquareCentres[k][1]);
        EXPECT_NEAR(q[0], found->corners[k][0], 1e-6);
        EXPECT_NEAR(q[1], found->corners[k][1], 1e-6);
      }
      EXPECT_LE(found->threshold, 150);
    }
}

TEST(GridLocate, ErrorsAndCodeRules) {
  const WritingGridSheet sheet = abc_sheet();
  // A row with an error needs both texts, because the loop compares error_en whenever error is
  // set. has_code counts only for rows without an error.
  struct Case {
    const char* what;
    std::function<void(SheetPicture&)> change;
    std::function<GreyScan(GreyScan)> edit;
    const char* error;  // null: found
    const char* error_en;
    bool has_code;
  };
  // Trouble with the squares or their shape gives a message, while a pale, absent or inconsistent
  // strip only leaves the code empty: the sheet is still located.
  const Case cases[] = {
      {"whole sheet", [](SheetPicture&) {}, nullptr, nullptr, nullptr, true},
      // Both bottom squares gone: the first missing quarter is named.
      {"cut-off bottom corners",
       [](SheetPicture& p) { p.squares.resize(2); }, nullptr,
       "repère manquant dans le coin bas gauche", "marker missing in the bottom-left corner", false},
      {"square on the picture's edge",
       [](SheetPicture& p) {
         // Without a margin, the square's right and bottom sides at 210 and 297 fall on the
         // picture's own border, and a square touching it is not accepted as a marker.
         p.margin_mm = 0;
         p.squares[3] = {193, 280, 210, 297};
       },
       nullptr, "repère manquant dans le coin bas droit", "marker missing in the bottom-right corner", false},
      {"squares of a sheet that is not A4",
       [](SheetPicture& p) {
         // The strip must go too, since a readable one raises the score and could let a wrong
         // shape pass. Raising the lower squares by 87 takes the height from 297 to 210, the
         // sheet's width.
         p.draw_strip = false;
         for (SheetBox& s : p.squares)
           if (s.y0 > 100) s.y0 -= 87, s.y1 -= 87;  // a square: no rotation looks A4
       },
       nullptr, "les quatre carrés trouvés ne forment pas une feuille A4",
       "the four squares found don't make an A4 sheet", false},
      {"pale strip", [](SheetPicture& p) { p.strip_ink = 230; }, nullptr, nullptr, nullptr, false},
      {"no strip", [](SheetPicture& p) { p.draw_strip = false; }, nullptr, nullptr, nullptr, false},
      // A bar of the check bits painted over: the strip reads but fails its check.
      {"wrong check bit",
       [](SheetPicture& p) {
         // Strip slots are 2.5 mm wide from x = 82.5, so 115 is slot 13, which is white for code
         // 3439. Blackening it turns the word's last four bits from 0001 into 1001 and leaves the
         // twelve code bits above them intact.
         p.ink = [](double x, double y) { return x >= 115 && x < 117.5 && y >= 11.5 && y < 15.5; };
       },
       nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetPicture p;
    c.change(p);
    GreyScan image = draw_sheet(sheet, p);
    const auto found = locate_grid_markers(image, Lang::Fr);
    if (c.error) {
      ASSERT_FALSE(found.ok());
      EXPECT_EQ(found.error(), c.error);
      // The same picture is located again in English, so only the wording may differ.
      const auto again = locate_grid_markers(image, Lang::En);
      ASSERT_FALSE(again.ok());
      EXPECT_EQ(again.error(), c.error_en);
    } else {
      ASSERT_TRUE(found.ok()) << found.error();
      EXPECT_EQ(found->code.has_value(), c.has_code);
    }
  }
  // A long side does not make up for a narrow one. The picture is also blank, so getting the size
  // message rather than a missing marker shows that size is tested first.
  GreyScan thin;
  thin.width = 40;
  thin.height = 2000;
  thin.pixels.assign(40 * 2000, 255);
  const auto small = locate_grid_markers(thin, Lang::Fr);
  ASSERT_FALSE(small.ok());
  EXPECT_EQ(small.error(), "image trop petite");
  EXPECT_EQ(locate_grid_markers(thin, Lang::En).error(), "image too small");
}

// A valid strip buys 10 of shape score: squares stretched out of A4 proportion
// are still a sheet when their strip reads with its check.
TEST(GridLocate, CodeBonusAcceptsAStretchedSheet) {
  const WritingGridSheet sheet = abc_sheet();
  SheetPicture p;
  p.page_h = 297;
  // Only the lower pair has y0 above 100. Unlike the square case above, the strip stays drawn, and
  // the exact code proves it was read.
  for (SheetBox& s : p.squares)
    if (s.y0 > 100) s.y0 -= 60, s.y1 -= 60;
  const auto found = locate_grid_markers(draw_sheet(sheet, p), Lang::Fr);
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->rotation, 0u);
  ASSERT_TRUE(found->code);
  EXPECT_EQ(*found->code, 3439);
}

TEST(GridLocate, OtsuThreshold) {
  GreyScan flat;
  // With a single grey there is nothing to separate, and the threshold is that grey itself.
  flat.width = flat.height = 10;
  flat.pixels.assign(100, 128);
  EXPECT_EQ(otsu_threshold(flat), 128);
  GreyScan two = flat;
  // Any cut from 40 to 199 separates the two halves equally well. The lowest is returned, so a
  // pixel equal to the threshold belongs to the dark side.
  for (size_t i = 0; i < 100; ++i) two.pixels[i] = i < 50 ? 40 : 200;
  EXPECT_EQ(otsu_threshold(two), 40);
}

TEST(GridLocate, MeanGreyCountsPointsOutsideAsWhite) {
  GreyScan black;
  black.width = black.height = 100;
  black.pixels.assign(100 * 100, 0);
  // The identity makes one sheet millimetre one pixel: the box 10 to 20 lies inside the black
  // picture, the box 200 to 210 wholly outside.
  const std::array<double, 9> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(sheet_mean_grey(black, identity, {10, 10, 20, 20}, 4), 0);
  EXPECT_EQ(sheet_mean_grey(black, identity, {200, 200, 210, 210}, 4), 255);
  // A NaN here makes every mapped x NaN, which counts as outside, so an unusable mapping reads as
  // white paper and not as ink.
  const std::array<double, 9> broken = {NAN, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(sheet_mean_grey(black, broken, {10, 10, 20, 20}, 4), 255);
}

}  // namespace
}  // namespace quillora

#include <random>

namespace quillora {
namespace {

// Arbitrary pictures fail with a message or locate something the reader can
// walk over; nothing crashes.
TEST(GridLocate, ArbitraryPicturesNeverCrash) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const Font font;
  const WritingGridSheet sheet = writing_grid_sheet(font, "m01");
  for (auto [w, h] : {std::pair{1u, 1u}, {60u, 60u}, {300u, 420u}, {1500u, 90u}, {2900u, 2900u}})
    for (int kind = 0; kind < 3; ++kind) {
      GreyScan image;
      image.width = w;
      image.height = h;
      image.pixels.resize(size_t(w) * h);
      // Kind 0 is all black, kind 1 is noise, and kind 2 repeats seven pixels each of 0, 120 and
      // 240. The runs follow the pixel index, so they shift from row to row.
      for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = kind == 0 ? 0 : kind == 1 ? std::uint8_t(random()) : std::uint8_t((i / 7 % 3) * 120);
      const auto found = locate_grid_markers(image, Lang::Fr);
      if (!found) {
        EXPECT_FALSE(found.error().empty());
        continue;
      }
      GridReadSettings settings;
      settings.threshold = found->threshold;
      // Markers found by chance may map cells anywhere, yet the ink share of a cell must not
      // exceed 1.
      for (const ReadCell& c : read_grid_cells(font, "m01", image, *found, sheet, settings)) EXPECT_LE(c.ink, 1);
    }
}

}  // namespace
}  // namespace quillora
