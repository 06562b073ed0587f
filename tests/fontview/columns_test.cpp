/*
 * Checks the list's columns on plain values, with no application or window: which keys are
 * accepted and hidden, how a total width is shared out, and how header clicks move the sort.
 * Widths come back in the order of the columns passed in, so each result is read by the position
 * of its column.
 */
#include <gtest/gtest.h>

#include "app/fontview/columns.h"

namespace quillora {
namespace {

// With nothing hidden, the columns come in enum order, which lets the width test index by
// size_t(ListColumn).
std::vector<ListColumn> all_columns() { return visible_list_columns({}); }

TEST(ListColumns, KeysParseExactlyAndNameCannotBeHidden) {
  EXPECT_EQ(parse_list_column("width"), ListColumn::Width);
  EXPECT_EQ(parse_list_column("Width"), std::nullopt);
  EXPECT_EQ(parse_list_column("export"), ListColumn::Export);
  std::vector<std::string> every;
  for (const auto& c : list_columns()) every.emplace_back(c.key);
  // Even with each key listed as hidden, Name stays.
  EXPECT_EQ(visible_list_columns(every), std::vector<ListColumn>{ListColumn::Name});

  std::vector<std::string> hidden;
  // The last argument is the visible flag: false hides, true shows again.
  apply_list_column_hidden(hidden, ListColumn::Name, false);
  EXPECT_TRUE(hidden.empty());
  apply_list_column_hidden(hidden, ListColumn::Width, false);
  apply_list_column_hidden(hidden, ListColumn::Width, false);
  EXPECT_EQ(hidden, std::vector<std::string>{"width"});
  apply_list_column_hidden(hidden, ListColumn::Width, true);
  EXPECT_TRUE(hidden.empty());
}

TEST(ListColumns, WidthsFollowTheAvailableWidth) {
  const auto cols = all_columns();
  // Wide: the Note column takes what the others leave.
  auto wide = list_column_widths(cols, 1400);
  // 20 of the 1400 are not shared out and the other columns take 824, so Note gets 1380 - 824 =
  // 556.
  EXPECT_FLOAT_EQ(wide[size_t(ListColumn::Note)], 1380 - 824);
  EXPECT_FLOAT_EQ(wide[size_t(ListColumn::Name)], 150);
  // Medium: Name and Note shrink to their minimums first, then the others share the rest.
  auto medium = list_column_widths(cols, 800);
  EXPECT_FLOAT_EQ(medium[size_t(ListColumn::Name)], 72);
  EXPECT_FLOAT_EQ(medium[size_t(ListColumn::Note)], 48);
  float sum = 0;
  for (float w : medium) sum += w;
  EXPECT_NEAR(sum, 780, 0.01);
  EXPECT_LT(medium[size_t(ListColumn::Mark)], 92);
  // Narrow: every column at its minimum, the rest scrolls.
  auto narrow = list_column_widths(cols, 400);
  for (size_t i = 0; i < cols.size(); ++i) EXPECT_FLOAT_EQ(narrow[i], list_column_info(cols[i]).min_width);
}

TEST(ListColumns, HeaderClicksCycle) {
  ListSort s;
  cycle_list_sort(s, ListColumn::Name);
  EXPECT_EQ(s.direction, SortDirection::Ascending);
  cycle_list_sort(s, ListColumn::Name);
  EXPECT_EQ(s.direction, SortDirection::Descending);
  // Another column starts again at ascending; a third click on the same column ends at none.
  cycle_list_sort(s, ListColumn::Width);
  EXPECT_EQ(s, (ListSort{ListColumn::Width, SortDirection::Ascending}));
  cycle_list_sort(s, ListColumn::Width);
  cycle_list_sort(s, ListColumn::Width);
  EXPECT_EQ(s.direction, SortDirection::None);
}

}  // namespace
}  // namespace quillora
