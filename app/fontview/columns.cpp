/*
 * Holds the fixed table of list columns and the rules computed from it: lookup by key, visibility,
 * widths and the sort cycle. The table is constant; the hidden list and the sort state belong to
 * the caller and are passed in. For a layout, visible_list_columns gives the columns and
 * list_column_widths then returns one width for each, at the same index.
 */
#include "app/fontview/columns.h"

#include <algorithm>
#include <array>

namespace quillora {
namespace {

// Row n must describe the enum value n, because list_column_info indexes by that value. After the
// titles come the base width, the minimum and the numeric flag. Note's base of 0 is replaced in
// list_column_widths.
constexpr std::array<ListColumnInfo, kListColumnCount> kColumns = {{
    {ListColumn::Preview, "preview", {"Aperçu", "Preview"}, {"Aperçu", "Preview"}, 58, 40, false},
    {ListColumn::Name, "name", {"Nom", "Name"}, {"Nom", "Name"}, 150, 72, false},
    {ListColumn::Unicode, "unicode", {"Unicode", "Unicode"}, {"Unicode", "Unicode"}, 72, 62, false},
    {ListColumn::Width, "width", {"Chasse", "Width"}, {"Chasse", "Width"}, 68, 50, true},
    {ListColumn::Lsb, "lsb", {"Gauche", "Left"}, {"Approche gauche", "Left sidebearing"}, 68, 50, true},
    {ListColumn::Rsb, "rsb", {"Droite", "Right"}, {"Approche droite", "Right sidebearing"}, 68, 50, true},
    {ListColumn::Nodes, "nodes", {"Nœuds", "Nodes"}, {"Nœuds", "Nodes"}, 64, 44, true},
    {ListColumn::Contours, "contours", {"Contours", "Contours"}, {"Contours", "Contours"}, 64, 44, true},
    {ListColumn::Components, "components", {"Comp.", "Comp."}, {"Composants", "Components"}, 64, 44, true},
    {ListColumn::Mark, "mark", {"Étiquette", "Label"}, {"Étiquette", "Label"}, 92, 52, false},
    {ListColumn::Note, "note", {"Note", "Note"}, {"Note", "Note"}, 0, 48, false},
    {ListColumn::Export, "export", {"Export", "Export"}, {"Export", "Export"}, 56, 44, false},
}};

bool flexible(ListColumn c) { return c == ListColumn::Name || c == ListColumn::Note; }

// Shrinks the chosen columns towards their minimums, each by its share of
// their common slack; returns what was taken.
float shrink(const std::vector<ListColumn>& cols, std::vector<float>& widths, float overflow, bool flex) {
  // Slack is the room above the minimums in the chosen group, flexible (Name, Note) or not. A
  // width already under its minimum counts as 0.
  float slack = 0;
  for (size_t i = 0; i < cols.size(); ++i)
    if (flexible(cols[i]) == flex) slack += std::max(0.0f, widths[i] - list_column_info(cols[i]).min_width);
  // Also keeps the division by slack below from dividing by zero.
  if (slack <= 0) return 0;
  // The cut never exceeds the slack, so no column is pushed below its minimum.
  const float cut = std::min(overflow, slack);
  for (size_t i = 0; i < cols.size(); ++i)
    if (flexible(cols[i]) == flex)
      widths[i] -= std::max(0.0f, widths[i] - list_column_info(cols[i]).min_width) * cut / slack;
  return cut;
}

}  // namespace

std::span<const ListColumnInfo> list_columns() { return kColumns; }

// The modulo keeps the index inside the table for any value cast to the enum.
const ListColumnInfo& list_column_info(ListColumn column) { return kColumns[size_t(column) % kListColumnCount]; }

std::optional<ListColumn> parse_list_column(std::string_view word) {
  for (const auto& c : kColumns)
    if (c.key == word) return c.column;
  return std::nullopt;
}

std::vector<ListColumn> visible_list_columns(const std::vector<std::string>& hidden) {
  std::vector<ListColumn> out;
  // Walks the table rather than the setting, so the order is the table's and unknown words in the
  // hidden list have no effect.
  for (const auto& c : kColumns) {
    const bool is_hidden = std::find(hidden.begin(), hidden.end(), c.key) != hidden.end();
    if (!is_hidden || c.column == ListColumn::Name) out.push_back(c.column);
  }
  return out;
}

// With every column the bases but Note's add up to 824. For 900 available the room is 880: Note
// gets 140, the total is 964 and the overflow 84. Name and Note have 78 + 92 = 170 of slack, so
// Name loses about 38.5 and Note about 45.5. With all columns at their minimums the total is 600.
std::vector<float> list_column_widths(const std::vector<ListColumn>& visible, float available) {
  const float room = available - 20;
  std::vector<float> widths;
  float others = 0;
  for (ListColumn c : visible) {
    widths.push_back(list_column_info(c).base_width);
    if (c != ListColumn::Note) others += list_column_info(c).base_width;
  }
  for (size_t i = 0; i < visible.size(); ++i)
    if (visible[i] == ListColumn::Note) widths[i] = std::max(140.0f, room - others);
  float overflow = -room;
  for (float w : widths) overflow += w;
  if (overflow > 0) overflow -= shrink(visible, widths, overflow, true);
  // Reached with something left only when Name and Note are already at their minimums.
  if (overflow > 0) shrink(visible, widths, overflow, false);
  return widths;
}

void apply_list_column_hidden(std::vector<std::string>& hidden, ListColumn column, bool shown) {
  const std::string_view key = list_column_info(column).key;
  // Erasing first keeps the key in the list at most once, however often the column is hidden.
  std::erase(hidden, key);
  if (!shown && column != ListColumn::Name) hidden.emplace_back(key);
}

void cycle_list_sort(ListSort& sort, ListColumn clicked) {
  // Taken before the column is overwritten at the end. From None, any header starts ascending, the
  // last sorted one included.
  const bool same = sort.column == clicked;
  switch (sort.direction) {
    case SortDirection::Ascending:
      sort.direction = same ? SortDirection::Descending : SortDirection::Ascending;
      break;
    case SortDirection::Descending:
      sort.direction = same ? SortDirection::None : SortDirection::Ascending;
      break;
    case SortDirection::None: sort.direction = SortDirection::Ascending; break;
  }
  sort.column = clicked;
}

}  // namespace quillora
