// The preview text's field wraps at its width: the spaces where lines wrap
// are shown as line feeds, and edits keep the text's own line feeds apart
// from them.
#include <gtest/gtest.h>

#include "app/ui/preview/sample_editor.h"

using namespace quillora;

namespace {

// Every character 10 wide.
float tens(std::string_view piece) { return 10.0f * float(piece.size()); }

}  // namespace

TEST(SampleEditor, WrapsAtSpacesWithinTheWidth) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::size_t> soft;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 110, {}},          // fits
      {"aaa bbb ccc", 100, {7}},         // "aaa bbb" then "ccc"
      {"aaa bbb ccc", 60, {3, 7}},       // a word a line
      {"aaaaaaaaaaaa bb", 50, {12}},     // a word wider than the width is not split
      {"aaa bbb\nccc ddd", 60, {3, 11}}, // each line of the text on its own
      {"aaa  bbb", 60, {4}},             // the space just before the word
      {"", 50, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sample_editor_layouter(c.text, c.width, tens), c.soft) << c.text << " " << c.width;
  const std::string text = "aaa bbb\nccc ddd";
  const std::string shown = with_soft_breaks(text, {3, 11});
  EXPECT_EQ(shown, "aaa\nbbb\nccc\nddd");
  EXPECT_EQ(without_soft_breaks(shown, {3, 11}), text);
  // A copy of "bbb\nccc\nd" (from byte 4) keeps the text's own line feed only.
  EXPECT_EQ(shown_piece_as_text(shown.substr(4, 9), 4, {3, 11}), "bbb\nccc d");
}

TEST(SampleEditor, AnEditKeepsTheSoftBreaksOutsideIt) {
  // "aaa\nbbb\nccc" shown, both line feeds soft.
  const std::vector<std::size_t> soft = {3, 7};
  // A letter typed in the first word: the breaks after it move by one.
  EXPECT_EQ(soft_breaks_after_edit("aaa\nbbb\nccc", "aaXa\nbbb\nccc", soft), (std::vector<std::size_t>{4, 8}));
  // A line feed typed in the last word is the user's, the soft ones stay.
  const std::string typed = "aaa\nbbb\ncc\nc";
  const auto kept = soft_breaks_after_edit("aaa\nbbb\nccc", typed, soft);
  EXPECT_EQ(kept, (std::vector<std::size_t>{3, 7}));
  EXPECT_EQ(without_soft_breaks(typed, kept), "aaa bbb cc\nc");
  // The soft break deleted (Backspace at the start of the second line): the
  // space it stood for is gone.
  const auto joined = soft_breaks_after_edit("aaa\nbbb\nccc", "aaabbb\nccc", soft);
  EXPECT_EQ(without_soft_breaks("aaabbb\nccc", joined), "aaabbb ccc");
}
