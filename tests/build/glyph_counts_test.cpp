// One font's glyph counts as every view shows them: the Font info card of the
// dock, the poster's specimen facts, the Preview's specimen sheet and the
// built font itself.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/info/info_texts.h"
#include "app/ui/preview/preview_options.h"
#include "build_fixtures.h"
#include "core/fontbuild/font_build.h"
#include "core/model/glyph_set.h"
#include "core/preview/specimen_sheet.h"
#include "core/specimen/card_facts.h"

namespace quillora {
namespace {

// The sheet's first caption: family, master, the glyph count, the credit.
std::string sheet_caption(const Font& font) {
  SheetInputs in;
  in.font = &font;
  in.style_name = "Regular";
  in.shape = [](std::string_view) { return std::vector<ShapedGlyph>{}; };
  in.available_width = 800;
  in.lang = Lang::En;
  for (const SheetItem& item : build_specimen_sheet(in).items)
    if (const auto* t = std::get_if<SheetText>(&item)) return t->text;
  return {};
}

TEST(GlyphCounts, EveryViewShowsTheSameExportedCount) {
  // small_font: .notdef, space, A, B, C; D is drawn but not exported.
  Font with_notdef = test::small_font();
  Glyph hidden = test::rect_glyph(with_notdef, "D", 0x44);
  hidden.export_ = false;
  insert_glyph(with_notdef, hidden);
  // The same font without its .notdef: the build adds one.
  Font without_notdef = with_notdef;
  delete_glyphs(without_notdef, {".notdef"});

  struct Case {
    const char* what;
    const Font* font;
    GlyphCounts counts;
    const char* card;
    const char* caption;
    std::size_t compiled;
  };
  const Case cases[] = {
      {"exported .notdef", &with_notdef, {6, 5}, "6 \u00b7 5\u00a0exported",
       "SANS TITRE · REGULAR · 5 EXPORTED GLYPHS · SPECIMEN SET BY QUILLORA", 5},
      {"no .notdef", &without_notdef, {5, 4}, "5 \u00b7 4\u00a0exported",
       "SANS TITRE · REGULAR · 4 EXPORTED GLYPHS · SPECIMEN SET BY QUILLORA", 5},
  };
  for (const Case& c : cases) {
    const Font& font = *c.font;
    EXPECT_EQ(count_glyphs(font), c.counts) << c.what;
    EXPECT_EQ(card_glyphs_text(Lang::En, font), c.card) << c.what;
    const CardFacts facts = collect_card_facts(font, "m01", {}, Lang::En);
    EXPECT_EQ(facts.glyph_count, c.counts.exported) << c.what;
    EXPECT_EQ(sheet_caption(font), c.caption) << c.what;
    // The built font holds the exported glyphs, and a .notdef where the
    // source has none; its label says that one is counted.
    const auto built = compile_ttf(font);
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_EQ(built->names.glyph_order.size(), c.compiled) << c.what;
    EXPECT_EQ(glyph_count_text(c.compiled, Lang::En), std::to_string(c.compiled) + "\u00a0compiled glyphs (.notdef included)");
  }
}

}  // namespace
}  // namespace quillora
