// The specimen sheet's item list, laid out with a stand-in shaper: every
// character the font maps is one glyph of 500 units on a 1000-unit em.
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "core/preview/specimen_sheet.h"
#include "preview_fixtures.h"

using namespace quillora;
using namespace quillora::testing_preview;

namespace {

std::vector<SheetGlyph> glyphs_of(const std::vector<SheetItem>& items) {
  std::vector<SheetGlyph> out;
  for (const SheetItem& item : items)
    if (const auto* g = std::get_if<SheetGlyph>(&item)) out.push_back(*g);
  return out;
}

std::vector<std::string> texts_of(const std::vector<SheetItem>& items) {
  std::vector<std::string> out;
  for (const SheetItem& item : items)
    if (const auto* t = std::get_if<SheetText>(&item)) out.push_back(t->text);
  return out;
}

SheetContext context_for(FakeShaper& shaper, float tracking = 0) {
  return SheetContext{.shape = [&shaper](std::string_view t) { return shaper(t); }, .tracking = tracking,
                      .units_per_em = 1000, .content_width = 400};
}

SheetInputs inputs_for(const Font& font, FakeShaper& shaper, float available) {
  SheetInputs in;
  in.font = &font;
  in.style_name = "Regular";
  in.shape = [&shaper](std::string_view t) { return shaper(t); };
  in.available_width = available;
  in.lang = Lang::En;
  for (int i = 0; i < 26; ++i) in.sentences.push_back({"Row " + std::to_string(i + 1), "Abc def ghi jkl mno"});
  return in;
}

}  // namespace

TEST(SpecimenSheet, PageWidthIsClampedAndCentred) {
  EXPECT_EQ(sheet_page_width(400), 520);
  EXPECT_EQ(sheet_page_left(400, 520), 0);
  EXPECT_EQ(sheet_page_width(2000), 1180);
  EXPECT_EQ(sheet_page_left(2000, 1180), 410);
  EXPECT_EQ(sheet_page_width(800), 800);
}

TEST(SpecimenSheet, BlocksFitShrinkWrapAndFlushRight) {
  const Font font = font_of(code_range('a', 'z') + U" " + code_range(0x5D0, 0x5EA));
  FakeShaper shaper{&font};
  struct Case {
    const char* what;
    std::string text;
    float tracking;
    bool fit;
    float size;       // of the glyphs set
    size_t lines;     // distinct baselines
    float first_x;    // of the first glyph item
  };
  const Case cases[] = {
      // 10 glyphs × 500 = 5 000 units: at 112 px 560 wide, fitted to 400 → 80 px.
      {"fit", "abcdefghij", 0, true, 80, 1, 60},
      {"fit floor", std::string(200, 'a'), 0, true, 12, 1, 60},  // one 200-letter word never splits
      {"no fit", "abcde abcde abcde abcde abcde", 0, false, 40, 2, 60},  // 40 px: a word 100, a space 20
      {"tracking wraps earlier", "abcde abcde abcde abcde abcde", 100, false, 40, 3, 60},
      {"tracking −500 keeps the size", "abcde", -500, true, 112, 1, 60},
      {"Hebrew flush right", "אבג", 0, false, 40, 1, 60 + 400 - 60},
  };
  for (const Case& c : cases) {
    const SheetContext ctx = context_for(shaper, c.tracking);
    std::vector<SheetItem> items;
    float y = 0;
    layout_specimen_text(ctx, c.text, c.fit ? 112 : 40, items, y, c.fit);
    const auto glyphs = glyphs_of(items);
    ASSERT_FALSE(glyphs.empty()) << c.what;
    EXPECT_FLOAT_EQ(glyphs.front().size, c.size) << c.what;
    std::set<float> baselines;
    for (const SheetGlyph& g : glyphs) baselines.insert(g.y);
    EXPECT_EQ(baselines.size(), c.lines) << c.what;
    EXPECT_FLOAT_EQ(y, float(c.lines) * 1.22f * c.size) << c.what;
    EXPECT_FLOAT_EQ(glyphs.front().x, c.first_x) << c.what;
  }
  // The Hebrew line is in visual order: the last letter leftmost.
  std::vector<SheetItem> items;
  float y = 0;
  layout_specimen_text(context_for(shaper), "אבג", 40, items, y, false);
  EXPECT_EQ(glyphs_of(items).front().glyph_id, 0x5D2u);
}

TEST(SpecimenSheet, NothingDrawnLeavesNoTrace) {
  const Font font = font_of(U"a ");
  FakeShaper shaper{&font};
  std::vector<SheetItem> items;
  float y = 10;
  layout_specimen_text(context_for(shaper), "xyz", 40, items, y, false);  // unmapped: all glyphs 0
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(y, 10);
  for (const float upm : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SheetContext ctx = context_for(shaper);
    ctx.units_per_em = upm;
    layout_specimen_text(ctx, "a", 40, items, y, true);
    EXPECT_TRUE(items.empty());
  }
}

TEST(SpecimenSheet, CapitalsOnlyFontKeepsWhatItDraws) {
  const Font font = font_of(code_range('A', 'Z') + U" 0123456789ÀÉ");
  FakeShaper shaper{&font};
  const SpecimenSheet sheet = build_specimen_sheet(inputs_for(font, shaper, 2000));
  EXPECT_FALSE(sheet.sample);
  EXPECT_EQ(sheet.width, 1180);
  // The texts the shaper was given for the alphabets at 42 px: capitals, then
  // digits and accented capitals; the lowercase line is blank and skipped.
  std::vector<std::string> alphabet_texts;
  FakeShaper recorder{&font};
  SheetInputs in = inputs_for(font, recorder, 2000);
  in.shape = [&](std::string_view t) {
    alphabet_texts.emplace_back(t);
    return recorder(t);
  };
  build_specimen_sheet(in);
  ASSERT_GE(alphabet_texts.size(), 3u);
  EXPECT_EQ(alphabet_texts[1], "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(alphabet_texts[2], "0123456789 ÀÉ  ");
  const auto texts = texts_of(sheet.items);
  EXPECT_EQ(texts.front(), "SANS TITRE · REGULAR · 39 EXPORTED GLYPHS · SPECIMEN SET BY QUILLORA");
  EXPECT_EQ(texts[1], "ROW 1 · 64 PX");
  EXPECT_EQ(texts.back(), "RUNNING PARAGRAPH · 15 PX");
  EXPECT_EQ(texts.size(), 28u);
  EXPECT_GT(sheet.height, 0);
}

TEST(SpecimenSheet, ArabicFontGetsItsSampleFlushRight) {
  const Font font = font_of(code_range(0x620, 0x64A) + U" ");
  FakeShaper shaper{&font};
  SheetInputs in = inputs_for(font, shaper, 400);
  in.lang = Lang::Fr;
  const SpecimenSheet sheet = build_specimen_sheet(in);
  ASSERT_TRUE(sheet.sample);
  EXPECT_EQ(sheet.sample->name_fr, "Écriture arabe");
  EXPECT_EQ(sheet.width, 520);
  const auto texts = texts_of(sheet.items);
  EXPECT_EQ(texts.size(), 1u + 6 + 1);
  EXPECT_EQ(texts[1], "ÉCRITURE ARABE · 64 PX");
  EXPECT_EQ(texts.back(), "PARAGRAPHE COURANT · 15 PX");
  // The title (the first three words) is one right-to-left line ending at the right margin.
  const SheetGlyph first = glyphs_of(sheet.items).front();
  EXPECT_EQ(first.y, 60 + 1.0f * first.size);  // ascent factor of a sample
  float right = 0;
  for (const SheetGlyph& g : glyphs_of(sheet.items))
    if (g.y == first.y) right = std::max(right, g.x + 500 * g.size / 1000);
  EXPECT_NEAR(right, 520 - 60, 0.01);
}

TEST(SpecimenSheet, TrackingSetsTheWholeSheetWider) {
  const Font font = font_of(code_range('a', 'z') + code_range('A', 'Z') + U" ");
  FakeShaper shaper{&font};
  SheetInputs plain = inputs_for(font, shaper, 400);
  SheetInputs tracked = plain;
  tracked.tracking = 100;
  const SpecimenSheet a = build_specimen_sheet(plain), b = build_specimen_sheet(tracked);
  EXPECT_GT(b.height, a.height);
  // The title is fitted smaller to stay on one line.
  EXPECT_FLOAT_EQ(glyphs_of(a.items).front().size, 80);
  EXPECT_NEAR(glyphs_of(b.items).front().size, 400.0f * 1000 / 6000, 1e-3);
}

// The caption names the style it is given and groups its count by thousands,
// as every other count of the program, in either language.
TEST(SpecimenSheet, CaptionNamesTheStyleAndGroupsItsCount) {
  const Font font = font_of(code_range(0x4E00, 0x4E00 + 1199));
  FakeShaper shaper{&font};
  struct Case {
    Lang lang;
    const char* caption;
  };
  for (const Case& c : {Case{Lang::En, "SANS TITRE · BOLD · 1,200 EXPORTED GLYPHS"},
                        Case{Lang::Fr, "SANS TITRE · BOLD · 1\u00A0200 GLYPHES EXPORTÉS"}}) {
    SheetInputs in = inputs_for(font, shaper, 2000);
    in.style_name = "Bold";
    in.lang = c.lang;
    const auto texts = texts_of(build_specimen_sheet(in).items);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind(c.caption, 0), 0u) << texts.front();
  }
}
