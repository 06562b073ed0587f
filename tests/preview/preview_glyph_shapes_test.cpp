// The shapes the Preview paints a compiled glyph with: a colour glyph's
// layers in their palette colours, any other glyph in the text colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/preview/preview_painters.h"
#include "core/binary/loaded_font.h"
#include "core/fontbuild/font_build.h"
#include "support/colour_glyph_font.h"

using namespace quillora;

namespace {

uint32_t compiled_id(const LoadedFont& font, const std::string& name) {
  const auto at = std::find(font.glyph_names.begin(), font.glyph_names.end(), name);
  return at == font.glyph_names.end() ? 0 : uint32_t(at - font.glyph_names.begin());
}

// The x extent of a fill, in font units.
std::pair<float, float> x_extent(const Tessellation& t) {
  float lo = 1e9f, hi = -1e9f;
  for (size_t i = 0; i < t.xy.size(); i += 2) lo = std::min(lo, t.xy[i]), hi = std::max(hi, t.xy[i]);
  return {lo, hi};
}

}  // namespace

TEST(PreviewGlyphShapes, ColourLayersCarryTheirPaletteColours) {
  auto built = compile_ttf(testing_colour::two_colour_font());
  ASSERT_TRUE(built) << built.error().message;
  auto font = load_binary_font(built->bytes, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  ASSERT_TRUE(font->has_color);

  const ColourFill a = preview_glyph_shapes(*font, compiled_id(*font, "A"), {}, 0.5);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_TRUE(a[0].colour && a[1].colour);
  EXPECT_EQ(*a[0].colour, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(*a[1].colour, (Rgba{0, 0, 255, 255}));
  // Each layer is its own glyph's outline: red on the left, blue on the right.
  ASSERT_TRUE(a[0].fill && a[1].fill);
  EXPECT_EQ(x_extent(*a[0].fill), std::pair(40.0f, 300.0f));
  EXPECT_EQ(x_extent(*a[1].fill), std::pair(300.0f, 560.0f));

  // A plain glyph of the same font: one fill, in the text colour.
  const ColourFill b = preview_glyph_shapes(*font, compiled_id(*font, "B"), {}, 0.5);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FALSE(b[0].colour);
  ASSERT_TRUE(b[0].fill);
  EXPECT_EQ(x_extent(*b[0].fill), std::pair(40.0f, 560.0f));
}
