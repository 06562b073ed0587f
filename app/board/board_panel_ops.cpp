/*
 * Carries out what the board's panels and windows ask for: the object list, renaming, locking,
 * exact positions, staff and guide values, placing or sending glyphs, and deleting a board. Most
 * edits share one order: check the target, record the undo step, ask for the current board again,
 * change it, call touch. Values dragged in a panel go through board_row_edit, which merges the
 * undo steps of one interaction into one. Functions that only read use the const board, because
 * asking for writing makes the caches kept between frames check again, the object rows among them.
 */
#include "app/board/board_panel_ops.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/board/board_actions.h"
#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "core/board/glyph_send.h"
#include "core/board/item_geometry.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

std::string_view trim_ascii_space(std::string_view text) {
  // Space and the range from tab to carriage return, which also holds line feed, vertical tab and
  // form feed. Bytes of multi-byte characters never match, so a no-break space stays.
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Whether the kept ids and names are the font's masters'.
bool same_master_names(const std::vector<std::pair<std::string, std::string>>& kept, const Font& font) {
  // Checked first because the loop indexes the masters by the kept list's positions. The order
  // counts as well: the same masters rearranged do not match.
  if (kept.size() != font.masters.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].first != font.masters[i].id || kept[i].second != font.masters[i].name) return false;
  return true;
}

}  // namespace

// Row i describes item i of the board. The rows are kept in the view state and rebuilt in place,
// so the reference shows new contents after a later call.
const std::vector<BoardObjectRows::Row>& board_object_rows(AppState& s) {
  BoardObjectRows& kept = doc(s).board.board_object_rows;
  const Board* board = current_board(std::as_const(s));
  if (!board) {
    kept.stamp.reset();
    kept.rows.clear();
    return kept.rows;
  }
  const auto stamp = current_board_stamp(s);
  // The labels are built from the items, the language and the font, so a change of stamp, language
  // or master names rebuilds them. Without a stamp, that is once writing was asked for in this
  // frame, the kept rows are not trusted and every call rebuilds.
  if (stamp && kept.stamp == stamp && kept.lang == s.lang && same_master_names(kept.masters, *doc(s).font))
    return kept.rows;
  kept.rows.clear();
  kept.rows.reserve(board->items.size());
  for (const BoardItem& item : board->items) {
    const bool locked = std::visit([](const auto& it) { return it.locked; }, item);
    kept.rows.push_back({board_item_label(item, *doc(s).font, s.lang), locked});
  }
  kept.stamp = stamp;
  kept.lang = s.lang;
  kept.masters.clear();
  for (const Master& m : doc(s).font->masters) kept.masters.emplace_back(m.id, m.name);
  kept.builds += 1;
  return kept.rows;
}

void confirm_board_rename(AppState& s, std::string_view text) {
  doc(s).board.board_rename_text.reset();
  Board* b = current_board(s);
  const std::string name(trim_ascii_space(text));
  // Blank text and an unchanged name leave no undo step. Surrounding space is gone by now, so "
  // Titles " on a board called "Titles" counts as unchanged.
  if (!b || name.empty() || name == b->name) return;
  record_font_undo_bilingual(s, {"Renommer la planche", "Rename board"});
  current_board(s)->name = name;
  touch(s);
}

Point place_glyph_position(const AppState& s) {
  // 100 units right of the selection and level with its bottom: bounds with x_max 500 and y_min
  // -200 give (600, -200). Without bounds the origin is used.
  if (const auto box = board_selection_bounds(s)) return {box->x_max + 100, box->y_min};
  return {0, 0};
}

bool place_glyph_from_window(AppState& s) {
  const Point at = place_glyph_position(s);
  // When nothing could be placed the window stays open with its text, so the name can be
  // corrected.
  if (!board_place_glyph(s, doc(s).board.board_place_name, at.x, at.y)) return false;
  doc(s).board.board_place_open = false;
  return true;
}

bool place_glyph_found(const Font& font, std::string_view text) { return find_glyph_from_input(font, text).has_value(); }

std::string place_glyph_line(const Font& font, std::string_view text, Lang lang) {
  const GlyphNameInput input = glyph_name_from_input(text);
  if (input.name.empty()) return {};
  // Shows the name the glyph has in the font, which can differ from what was typed, for instance
  // when a character was entered.
  if (const auto index = find_glyph_from_input(font, text)) return font.glyphs[*index]->name;
  return input.name + tr(lang, " \xC2\xB7 absent de la fonte", " \xC2\xB7 not in the font");
}

SendTarget send_target(const Font& font, std::string_view text, Lang lang) {
  SendTarget t;
  const GlyphNameInput input = glyph_name_from_input(text);
  t.empty = input.name.empty();
  const auto existing = find_glyph_from_input(font, text);
  // A glyph already in the font is accepted whatever its name looks like; the name rules apply
  // only to a glyph that would be new.
  t.acceptable = existing || is_valid_glyph_name(input.name);
  if (t.empty) return t;
  if (existing) {
    t.line = font.glyphs[*existing]->name + tr(lang, " \xC2\xB7 existe", " \xC2\xB7 exists");
  } else if (t.acceptable) {
    std::string code;
    // The code point is shown only if no glyph of the font has it yet. It is padded to at least
    // four hex digits: 0x41 reads U+0041 and 0x1F600 reads U+1F600.
    if (input.code_point && !glyph_index_by_unicode(font, *input.code_point))
      code = fmt::format(" U+{:04X}", *input.code_point);
    t.line = input.name + code + tr(lang, " \xC2\xB7 nouveau glyphe", " \xC2\xB7 new glyph");
  } else {
    t.line = invalid_glyph_name_text(lang);
  }
  return t;
}

void set_board_item_locked(AppState& s, std::size_t index, bool locked) {
  Board* b = current_board(s);
  if (!b || index >= b->items.size()) return;
  if (locked) record_font_undo_bilingual(s, {"Verrouiller", "Lock"});
  else record_font_undo_bilingual(s, {"Déverrouiller", "Unlock"});
  std::visit([&](auto& item) { item.locked = locked; }, current_board(s)->items[index]);
  touch(s);
}

// Puts the lower left corner of the item's bounds at (x, y), not the item's own origin. With x_min
// at 40 and a target x of 100 the item moves by +60. An item without bounds is left alone and no
// undo step is recorded.
void move_board_item_to(AppState& s, std::size_t index, double x, double y) {
  Board* b = current_board(s);
  if (!b || index >= b->items.size()) return;
  const auto box = board_item_bounds(b->items[index], *doc(s).font);
  if (!box) return;
  record_font_undo_bilingual(s, {"Déplacer", "Move"});
  move_board_item(current_board(s)->items[index], x - box->x_min, y - box->y_min);
  touch(s);
}

void set_staff_metrics(AppState& s, std::size_t index, const Staff& values) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, {"Portée", "Staff"});
  Board& b = *current_board(s);
  if (index < b.items.size())
    if (auto* staff = std::get_if<Staff>(&b.items[index])) {
      // A width below 10 is raised to 10, so a staff cannot shrink to nothing or turn negative.
      // Only these five values are taken over; the rest of the staff, its lock included, stays.
      staff->width = std::max(values.width, 10.0);
      staff->ascender = values.ascender;
      staff->cap_height = values.cap_height;
      staff->x_height = values.x_height;
      staff->descender = values.descender;
    }
  touch(s);
}

void set_guide_values(AppState& s, std::size_t index, const Guide& values) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, {"Repère", "Guide"});
  Board& b = *current_board(s);
  if (index < b.items.size())
    if (auto* guide = std::get_if<Guide>(&b.items[index])) {
      // Copied one by one rather than assigning the whole guide, which would also overwrite its
      // lock.
      guide->x = values.x;
      guide->y = values.y;
      guide->angle = values.angle;
    }
  touch(s);
}

bool selection_can_be_sent(const AppState& s) {
  const Board* b = current_board(s);
  if (!b) return false;
  // One drawing, text line or glyph copy is enough, even among staves and guides, which do not
  // count by themselves.
  for (std::size_t i : doc(s).board.board_selection)
    if (i < b->items.size()) {
      const BoardItem& item = b->items[i];
      if (std::holds_alternative<Drawing>(item) || std::holds_alternative<TextLine>(item) ||
          std::holds_alternative<GlyphCopy>(item))
        return true;
    }
  return false;
}

bool selection_has_staff_and_guides(const AppState& s) {
  return first_selected_staff(s).has_value() && !selected_guides(s).empty();
}

void new_glyph_from_selection(AppState& s) {
  doc(s).board.board_send_name.clear();
  open_send_to_glyph_window(s);
}

// Call it every frame for each widget, also when nothing changed, since only such a call ends the
// gesture. edit may record at most one undo step, because only one is removed.
void board_row_edit(AppState& s, std::uint32_t widget, bool held, bool changed, const std::function<void()>& edit) {
  std::optional<std::uint32_t>& gesture = doc(s).board.board_row_gesture;
  if (changed) {
    const bool continuing = gesture == widget;
    const std::size_t before = doc(s).undo.size();
    // Dragging a value from 10 through 11 and 12 to 13 runs edit three times. The steps of the
    // second and third run are removed, so a single undo goes back to 10.
    edit();
    // The step of the first change holds the value before the interaction.
    if (continuing && doc(s).undo.size() > before) doc(s).undo.pop_back();
    gesture = widget;
  }
  // A widget ends only its own gesture; idle widgets called in the same frame leave another one's
  // alone.
  if (!held && !changed && gesture == widget) gesture.reset();
}

}  // namespace quillora

namespace quillora {

void delete_current_board(AppState& s) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, {"Supprimer la planche", "Delete board"});
  auto& boards = doc(s).font->boards.edit();
  boards.erase(boards.begin() + long(doc(s).board.board_index));
  touch(s);
  // Goes to the board before the deleted one: removing index 2 of three shows index 1. At index 0
  // the number stays and names the board that moved up.
  if (doc(s).board.board_index > 0) --doc(s).board.board_index;
  // The selections hold indexes into the deleted board and would otherwise point at unrelated
  // items of the next one.
  clear_board_selections(s);
  doc(s).board.board_picture_cache.clear();
  doc(s).board.board_fit_request = true;
  doc(s).board.board_delete_open = false;
  // Deleting the only board leaves the list empty, so a new one is made here. It comes after the
  // undo step, so undoing brings back the deleted board.
  ensure_board(s);
}

}  // namespace quillora
