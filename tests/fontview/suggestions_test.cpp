#include <gtest/gtest.h>

#include "app/fontview/suggestions.h"

namespace quillora {
namespace {

SuggestionLists lists_with(size_t composable, size_t marks, size_t doubled, size_t ligatures) {
  SuggestionLists l;
  for (size_t i = 0; i < composable; ++i) l.composable.push_back(0xC0 + uint32_t(i));
  for (size_t i = 0; i < marks; ++i) l.marks_to_draw.push_back("mark" + std::to_string(i) + "comb");
  l.waiting = marks ? 12 : 0;
  for (size_t i = 0; i < doubled; ++i) l.doubled.push_back("l");
  for (size_t i = 0; i < ligatures; ++i) l.ligatures.push_back("f_i");
  l.drawn = true;
  return l;
}

TEST(SuggestionLines, CountsOverflowAndWhichLinesShow) {
  auto lines = suggestion_lines(lists_with(30, 11, 3, 1), {}, false, true);
  ASSERT_EQ(lines.size(), 2u);  // composable letters hide lines 2 and 3
  EXPECT_EQ(lines[0].command, SuggestionCommand::ComposeAccents);
  EXPECT_EQ(lines[0].title, "30\xC2\xA0" "accented letters can be composed");
  EXPECT_EQ(lines[0].overflow, 6u);
  EXPECT_EQ(std::count(lines[0].items.begin(), lines[0].items.end(), ' '), 23);
  EXPECT_EQ(lines[1].command, SuggestionCommand::CreateLigatures);
  EXPECT_EQ(lines[1].title, "1\xC2\xA0usual ligature can be prepared");
  EXPECT_EQ(lines[1].items, "fi");

  auto marks = suggestion_lines(lists_with(0, 11, 2, 0), {}, false, false);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].command, SuggestionCommand::AddMarks);
  EXPECT_EQ(marks[0].items, "mark0 mark1 mark2 mark3 mark4 mark5 mark6 mark7 … +3");
  EXPECT_EQ(marks[0].overflow, 0u);
  EXPECT_EQ(marks[0].title, "12\xC2\xA0lettres accentuées attendent leurs signes");
  EXPECT_EQ(marks[1].command, SuggestionCommand::CreateAlternates);
  EXPECT_EQ(marks[1].title, "2\xC2\xA0" "caractères doublés sans alternative");

  // Marks are not offered under a category filter; nothing under Drawn; nothing when hidden.
  auto upper = suggestion_lines(lists_with(0, 11, 0, 1), {1, 0}, false, true);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].command, SuggestionCommand::CreateLigatures);
  EXPECT_TRUE(suggestion_lines(lists_with(3, 0, 0, 1), {4, 0}, false, true).empty());
  EXPECT_TRUE(suggestion_lines(lists_with(3, 0, 0, 1), {}, true, true).empty());
  SuggestionLists undrawn = lists_with(0, 0, 2, 0);
  undrawn.drawn = false;
  EXPECT_TRUE(suggestion_lines(undrawn, {}, false, true).empty());
}

}  // namespace
}  // namespace quillora
