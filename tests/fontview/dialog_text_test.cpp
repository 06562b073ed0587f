/*
 * Checks the add-glyphs preview line as text, without a window: the count, its plural, the names
 * and the cut in a long list.
 */
#include <gtest/gtest.h>

#include "app/ui/fontview/font_grid.h"

namespace quillora {
namespace {

TEST(AddGlyphsDialog, PreviewLine) {
  EXPECT_EQ(ui::add_glyphs_preview_text(Lang::Fr, {"a", "c", "x"}), "3\xC2\xA0nouveaux\xC2\xA0: a c x");
  EXPECT_EQ(ui::add_glyphs_preview_text(Lang::Fr, {"a"}), "1\xC2\xA0nouveau\xC2\xA0: a");
  EXPECT_EQ(ui::add_glyphs_preview_text(Lang::En, {"a"}), "1\xC2\xA0new: a");
  EXPECT_EQ(ui::add_glyphs_preview_text(Lang::En, {}), "Nothing new");
  std::vector<std::string> many;
  for (int i = 0; i < 45; ++i) many.push_back("g" + std::to_string(i));
  const std::string line = ui::add_glyphs_preview_text(Lang::En, many);
  // The names stop after forty, g0 to g39, and the other 45 - 40 = 5 are only counted.
  EXPECT_NE(line.find(" g39 … +5"), std::string::npos) << line;
  EXPECT_EQ(line.find("g40"), std::string::npos) << line;
}

}  // namespace
}  // namespace quillora
