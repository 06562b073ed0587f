#pragma once
// The columns of the Font view's list: their order, keys, titles and widths,
// the hidden-column setting, and the sort state a header click cycles.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/text.h"

namespace quillora {

// In screen order; the value is also the sort column.
enum class ListColumn : uint8_t {
  Preview = 0,
  Name = 1,
  Unicode = 2,
  Width = 3,
  Lsb = 4,
  Rsb = 5,
  Nodes = 6,
  Contours = 7,
  Components = 8,
  Mark = 9,
  Note = 10,
  Export = 11,
};
inline constexpr int kListColumnCount = 12;

struct ListColumnInfo {
  ListColumn column;
  std::string_view key;  // the word of commands and of `list_hidden`
  TextPair title;        // the header
  TextPair full_name;    // tooltips and accessible labels
  float base_width;      // Note's is computed from the others
  float min_width;
  bool numeric;          // right-aligned numbers
};

std::span<const ListColumnInfo> list_columns();
const ListColumnInfo& list_column_info(ListColumn column);

// An exact, case-sensitive match of a column key.
std::optional<ListColumn> parse_list_column(std::string_view word);

// The columns in screen order without the hidden ones; Name always stays.
std::vector<ListColumn> visible_list_columns(const std::vector<std::string>& hidden);

// The width of each visible column for the available width: Note takes what
// the others leave (at least 140), then Name and Note shrink towards their
// minimums, then the others; what still overflows scrolls.
std::vector<float> list_column_widths(const std::vector<ListColumn>& visible, float available);

// Removes the key from the hidden list and appends it again when the column
// is to be hidden (never Name).
void apply_list_column_hidden(std::vector<std::string>& hidden, ListColumn column, bool shown);

enum class SortDirection : uint8_t { Ascending = 0, Descending = 1, None = 2 };

struct ListSort {
  ListColumn column = ListColumn::Name;
  SortDirection direction = SortDirection::None;
  bool operator==(const ListSort&) const = default;
};

// A click on the header of `clicked`: ascending, then descending, then glyph
// order on one header; another header starts ascending.
void cycle_list_sort(ListSort& sort, ListColumn clicked);

}  // namespace quillora
