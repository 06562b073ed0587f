// The compare window's result: which glyphs a typed text gives and where
// they go in the edit line.
#include "app/ui/canvas/compare_window.h"
#include "canvas_fixture.h"

namespace quillora {
namespace {

class CompareTest : public CanvasTest {};

TEST_F(CompareTest, WordsAreGlyphNamesOrLetters) {
  EXPECT_EQ(ui::parse_glyph_words(font, "H  n\to"), (std::vector<std::string>{"H", "n", "o"}));
  EXPECT_EQ(ui::parse_glyph_words(font, "alef Hn x"), (std::vector<std::string>{"alef", "H", "n"}));
  EXPECT_EQ(ui::parse_glyph_words(font, "\u00A0 "), std::vector<std::string>{});
}

TEST_F(CompareTest, GlyphsGoAfterTheActiveCellWhichStaysEdited) {
  editor.tabs = {"n", "o"};
  editor.active_tab = 0;
  editor.node_selection = {{0, 0}};
  EXPECT_TRUE(ui::apply_compare_text(editor, font, "H n o"));
  EXPECT_EQ(editor.tabs, (std::vector<std::string>{"n", "H", "n", "o", "o"}));
  EXPECT_EQ(editor.active_tab, 0u);
  EXPECT_TRUE(editor.side_by_side);
  EXPECT_FALSE(editor.writing_grid);
  EXPECT_TRUE(editor.node_selection.empty());
  // Nothing the font has: nothing changes.
  const auto before = editor.tabs;
  editor.side_by_side = false;
  EXPECT_FALSE(ui::apply_compare_text(editor, font, "xyz   "));
  EXPECT_EQ(editor.tabs, before);
  EXPECT_FALSE(editor.side_by_side);
  // An empty line gets them at position 0.
  editor.tabs.clear();
  EXPECT_TRUE(ui::apply_compare_text(editor, font, "H"));
  EXPECT_EQ(editor.tabs, std::vector<std::string>{"H"});
}

}  // namespace
}  // namespace quillora
