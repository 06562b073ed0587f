/*
 * Pins the printed sheet's layout in millimetres, the font metrics behind its guide lines, the
 * code strip and the glyphs a font needs for it. writing_grid_sheet combines font, master and
 * family name into one WritingGridSheet, and code_strip_bars draws the strip from that. The
 * numbers are literal, so a change of layout or code shows up here.
 */
#include <gtest/gtest.h>

#include "core/glyphdata/font_repertoire.h"
#include "core/grid/sheet.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

TEST(GridSheet, CellsCharactersAndGeometry) {
  const Font font;
  const WritingGridSheet s = writing_grid_sheet(font, font.masters[0].id);
  // Nine columns by fifteen rows make 135 cells, filled row by row: cell 8 ends the first row at x
  // = 200 and cell 134 ends the last at y = 278.
  ASSERT_EQ(s.cells.size(), 135u);
  ASSERT_EQ(writing_grid_chars().size(), 135u);
  EXPECT_EQ(s.cells[0].ch, U'A');
  EXPECT_EQ(s.cells[0].x0, 10);
  EXPECT_EQ(s.cells[0].y0, 22);
  EXPECT_EQ(s.cells[8].ch, U'I');
  EXPECT_DOUBLE_EQ(s.cells[8].x1, 200);
  EXPECT_EQ(s.cells[26].ch, U'a');
  EXPECT_EQ(s.cells[52].ch, U'0');
  EXPECT_EQ(s.cells[62].ch, U'.');
  EXPECT_EQ(s.cells[95].ch, U'>');
  EXPECT_EQ(s.cells[96].ch, U'À');
  EXPECT_EQ(s.cells[114].ch, U'Ñ');
  EXPECT_EQ(s.cells[115].ch, U'à');
  const GridCell& last = s.cells[134];
  EXPECT_EQ(last.ch, U'ß');
  EXPECT_DOUBLE_EQ(last.x1, 200);
  EXPECT_DOUBLE_EQ(last.y1, 278);
  // The guide lines: the em spans the top and bottom guides.
  const GridCell& c = s.cells[0];
  EXPECT_DOUBLE_EQ(c.iy0, (22 + 3.6) + 0.3);
  EXPECT_DOUBLE_EQ(c.top, c.iy0 + 0.9);
  const double h = c.bottom - c.top;
  EXPECT_NEAR(h, 256.0 / 15 - 6.2, 1e-12);
  EXPECT_DOUBLE_EQ(c.base, c.top + 800 * h / 1000);
  EXPECT_DOUBLE_EQ(c.xline, c.base - h * 500 / 1000);
}

TEST(GridSheet, MetricsRules) {
  // With master false the sheet is asked for an id the font lacks, so the values set on its real
  // master must not appear.
  struct Case {
    const char* what;
    bool master;
    double asc, desc, xh, cap;
    uint16_t upm;
    double want_asc, want_desc, want_xh, want_cap, want_upm;
  };
  // Ascender and descender are replaced as a pair when one is NaN or they are too close (500 and
  // 495), while x-height and cap height stay. An em of 8 is raised to 16 without scaling the
  // metrics.
  const Case cases[] = {
      {"no master", false, 0, 0, 0, 0, 1000, 800, -200, 500, 700, 1000},
      {"own metrics", true, 750, -250, 480, 690, 1000, 750, -250, 480, 690, 1000},
      {"ascender hardly above descender", true, 500, 495, 430, 610, 1000, 800, -200, 430, 610, 1000},
      {"NaN ascender", true, NAN, -200, 430, 610, 1000, 800, -200, 430, 610, 1000},
      {"tiny em", true, 750, -250, 480, 690, 8, 750, -250, 480, 690, 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Font font;
    font.info.upm = k.upm;
    font.masters[0].ascender = k.asc;
    font.masters[0].descender = k.desc;
    font.masters[0].x_height = k.xh;
    font.masters[0].cap_height = k.cap;
    const WritingGridSheet s = writing_grid_sheet(font, k.master ? font.masters[0].id : "absent");
    EXPECT_EQ(s.ascender, k.want_asc);
    EXPECT_EQ(s.descender, k.want_desc);
    EXPECT_EQ(s.x_height, k.want_xh);
    EXPECT_EQ(s.cap_height, k.want_cap);
    EXPECT_EQ(s.upm, k.want_upm);
  }
  // A font with no masters at all takes the same defaults as an unknown id.
  Font none;
  none.masters.clear();
  const WritingGridSheet s = writing_grid_sheet(none, "m01");
  EXPECT_EQ(s.ascender, 800);
  EXPECT_EQ(s.x_height, 500);
}

TEST(GridSheet, FontCodeAndStrip) {
  EXPECT_EQ(writing_grid_font_code(""), 3213);
  // The word is the code followed by four check bits: 3213 is 0xC8D, which becomes 0xC8DC.
  EXPECT_EQ(grid_code_word(3213), 0xC8DC);
  EXPECT_EQ(writing_grid_font_code("abc"), 3439);
  EXPECT_EQ(grid_code_word(3439), 0xD6F1);
  EXPECT_EQ(writing_grid_font_code(" ABC "), 3439);
  EXPECT_EQ(writing_grid_font_code("\u00A0Abc\t"), 3439);
  // Final sigma: the whole-text lower-casing gives "οσ" + final "ς".
  EXPECT_EQ(writing_grid_font_code("ΟΣΣ"), writing_grid_font_code("οσς"));
  EXPECT_NE(writing_grid_font_code("ΟΣΣ"), writing_grid_font_code("οσσ"));

  Font font;
  font.info.family = " ABC ";
  const WritingGridSheet s = writing_grid_sheet(font, "m01");
  // Trimming and lower-casing serve the code only; the sheet keeps the name as typed.
  EXPECT_EQ(s.name, " ABC ");
  EXPECT_EQ(s.code, 3439);
  std::vector<unsigned> positions;
  for (const SheetBox& b : code_strip_bars(s)) {
    // Rounding to the nearest slot keeps a tiny floating-point error from dropping a bar into the
    // slot before.
    positions.push_back(unsigned(std::lround((b.x0 - 82.5) / 2.5)));
    EXPECT_DOUBLE_EQ(b.x1 - b.x0, 2.5);
    EXPECT_EQ(b.y0, 11.5);
    EXPECT_EQ(b.y1, 15.5);
  }
  // 0xD6F1 is 1101 0110 1111 0001, read from the high bit into slots 1 to 16. Slots 0 and 17 are
  // bars outside the word, and neighbouring bars stay separate boxes.
  EXPECT_EQ(positions, (std::vector<unsigned>{0, 1, 2, 4, 6, 7, 9, 10, 11, 12, 16, 17}));
}

TEST(GridSheet, EnsureGlyphsAddsOnlyWhatIsMissing) {
  Font font;
  const std::vector<std::string> names = ensure_writing_grid_glyphs(font);
  ASSERT_EQ(names.size(), 135u);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[134], "germandbls");
  const size_t count = font.glyphs.size();
  EXPECT_GE(count, 135u);
  // A user name for U+0041 names cell 0, and a complete font gains nothing.
  Glyph& a = font.glyphs[*glyph_index_by_unicode(font, 'A')].edit();
  a.name = "MyA";
  // The name was changed directly on the glyph, so the indexes are rebuilt before the next lookup.
  reindex_glyphs(font);
  const std::vector<std::string> again = ensure_writing_grid_glyphs(font);
  EXPECT_EQ(font.glyphs.size(), count);
  EXPECT_EQ(again[0], "MyA");
  EXPECT_EQ(again[1], names[1]);
}

}  // namespace
}  // namespace quillora
