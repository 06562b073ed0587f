/*
 * Runs the board commands of a script: a line split into words selects a branch by its first word,
 * and the branch calls the same board actions as the interface. Words are parsed strictly by small
 * helpers, which give an empty result for anything malformed, and each branch decides whether that
 * means zero, nothing or an early return. Results are written to the given stream, mostly from the
 * status text that the actions leave in the board view state. A command with too few words matches
 * no branch and does nothing.
 */
#include "app/board/board_command.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/board/board_actions.h"
#include "app/board/board_export.h"
#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_keys.h"
#include "app/board/board_rail.h"
#include "app/shell/app_state.h"
#include "app/shell/scenario.h"
#include "core/common/ascii_case.h"
#include "core/model/path.h"
#include "core/outline/shapes.h"
#include "core/common/text.h"

namespace quillora {
namespace {

std::optional<double> command_number(const std::vector<std::string>& w, std::size_t i) {
  if (i >= w.size()) return std::nullopt;
  const std::string& text = w[i];
  double value = 0;
  const char* begin = text.data();
  // from_chars does not accept a leading plus, so it is stepped over here. The whole word must be
  // used up: "+12.5" gives 12.5, while "12px", "+" and an empty word give no value.
  if (!text.empty() && text[0] == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || begin == text.data() + text.size()) return std::nullopt;
  return value;
}

double number_or_zero(const std::vector<std::string>& w, std::size_t i) { return command_number(w, i).value_or(0); }

// Rejoins words with single spaces, so that a name or path containing spaces survives the split.
// Starting past the end gives an empty string.
std::string joined_from(const std::vector<std::string>& w, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < w.size(); ++i) {
    if (i > from) out += ' ';
    out += w[i];
  }
  return out;
}

// A decimal unsigned integer with an optional leading "+".
std::optional<std::size_t> item_index_word(const std::string& word) {
  // Stricter than command_number: "+3" gives 3, while "-1", "3.0" and a number too large for the
  // type are refused.
  std::string_view digits = word;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<Tool> etool_named(const std::string& name) {
  static const std::pair<const char*, Tool> kNames[] = {
      {"select", Tool::Select}, {"pen", Tool::Pen},         {"brush", Tool::Brush},   {"spiro", Tool::Spiro},
      {"eraser", Tool::Eraser}, {"pencil", Tool::Pencil}, {"smooth", Tool::Smooth}, {"rect", Tool::Rect}};
  // The comparison is exact, so "Pen" is not found, unlike the names of the "tool" command, which
  // ignore ASCII case.
  for (const auto& [word, tool] : kNames)
    if (name == word) return tool;
  return std::nullopt;
}

// Brings a parsed number into the index range, as converting an out-of-range double would be
// undefined. 2.7 gives 2, -4 and NaN give 0, and a huge value or infinity gives the largest index,
// which simply names no item.
std::size_t index_from_number(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= double(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return std::size_t(v);
}

void board_text_command(AppState& s, const std::vector<std::string>& w) {
  TextLine line;
  line.text = joined_from(w, 1);
  line.master = doc(s).current_master;
  const double upm = double(doc(s).font->info.upm);
  // The text is set at the font's units per em; a font that gives 0 gets size 1.
  line.size = upm == 0 ? 1 : upm;
  // With a selection the line starts at its left edge, 1400 units under its bottom: a bottom at
  // 200 puts the text at -1200. Without one the default position stays.
  if (const auto box = board_selection_bounds(s)) {
    line.x = box->x_min;
    line.y = box->y_min - 1400;
  }
  add_text_line(s, {"Texte", "Text"}, std::move(line));
  doc(s).board.board_selection = {current_board(s)->items.size() - 1};
  doc(s).board.board_fit_request = true;
}

void board_apply_command(AppState& s, const std::vector<std::string>& w, std::ostream& out) {
  const auto staff = first_selected_staff(s);
  // Without a selected staff there is nothing to place the guides against, and no line is written.
  if (!staff) return;
  std::optional<std::string> target;
  // Without a word, or with "master", the target stays empty and the guides go to the current
  // master.
  if (w.size() > 1 && w[1] != "master") target = w[1];
  const std::size_t n = apply_board_guides(s, *staff, selected_guides(s), target);
  out << fmt::format(fmt::runtime(tr(s.lang, "board apply : {} repères · {}\n", "board apply: {} guides · {}\n")), n,
                     doc(s).board.board_status);
}

}  // namespace

std::string board_canvas_summary(const AppState& s) {
  const Board* b = current_board(s);
  if (!b) return {};
  std::string first;
  // Just the first contour is measured, and the position is left out when it has no bounds. The
  // format is chosen by language at run time, hence fmt::runtime.
  if (!b->canvas.contours.empty())
    if (const auto box = path_bounds(contour_path(b->canvas.contours[0])))
      first = fmt::format(fmt::runtime(tr(s.lang, " · premier tracé x {:.0f} y {:.0f}", " · first path x {:.0f} y {:.0f}")),
                          box->x_min, box->y_min);
  return counted_format_plain(tr(s.lang, "planche {} : {} {objet|objets}, dessin libre {} {contour|contours}{} · choisis {} {objet|objets}, {} {tracé|tracés}{}",
                                "board {}: {} {item|items}, free drawing {} {contour|contours}{} · chosen {} {item|items}, {} {path|paths}{}"), s.lang,
                     b->name, b->items.size(), b->canvas.contours.size(), b->canvas.ink ? tr(s.lang, ", encré", ", inked") : "",
                     doc(s).board.board_selection.size(), doc(s).board.board_canvas_selection.size(), first);
}

void run_board_scenario_command(AppState& s, const std::vector<std::string>& w, std::ostream& out) {
  // Runs before the test below, so that a script can begin with any board command.
  ensure_board(s);
  if (w.empty() || !current_board(std::as_const(s))) return;
  const std::string& cmd = w[0];
  BoardViewState& v = doc(s).board;
  if (cmd == "new") {
    add_board(s);
    if (w.size() > 1) current_board(s)->name = joined_from(w, 1);
  } else if (cmd == "svg" && w.size() > 1) {
    const bool ok = import_svg_file_to_board(s, joined_from(w, 1));
    out << tr(s.lang, "board svg : ", "board svg: ") << (ok ? v.board_status : std::string(tr(s.lang, "échec", "failed"))) << "\n";
    v.board_fit_request = true;
  } else if (cmd == "fit") {
    v.board_fit_request = true;
  } else if (cmd == "text") {
    board_text_command(s, w);
  } else if (cmd == "rect" && w.size() > 4) {
    const auto x0 = command_number(w, 1), y0 = command_number(w, 2), x1 = command_number(w, 3),
               y1 = command_number(w, 4);
    // All four corners are required: one bad number drops the command, where "staff", "guide" and
    // "glyph" read it as 0.
    if (!x0 || !y0 || !x1 || !y1) return;
    add_rectangle_drawing(s, {"Rectangle", "Rectangle"}, rect_contour(*x0, *y0, *x1, *y1));
    v.board_selection = {current_board(s)->items.size() - 1};
    v.board_fit_request = true;
  } else if (cmd == "tool" && w.size() > 1) {
    for (const BoardRailRow& row : kBoardRailRows)
      if (ascii_iequals(w[1], row.fr) || ascii_iequals(w[1], row.en)) {
        v.board_tool = row.tool;
        break;
      }
  } else if (cmd == "send" && w.size() > 1) {
    v.board_send_name = w[1];
    bool asis = false, add = false;
    // The two words may come in any order after the name: "asis" sends without the staff, "add"
    // turns replacing off.
    for (const auto& word : w) {
      asis = asis || word == "asis";
      add = add || word == "add";
    }
    v.board_send_on_staff = !asis;
    v.board_send_replace = !add;
    send_board_selection_to_glyph(s, board_selected_items(s), staff_under_selection(s));
    out << tr(s.lang, "board send : ", "board send: ") << v.board_status << "\n";
  } else if (cmd == "etool") {
    if (const auto tool = w.size() > 1 ? etool_named(w[1]) : std::nullopt) {
      choose_board_draw_tool(s, *tool);
    } else {
      // A missing or unknown tool name leaves drawing and returns to the object tool.
      v.board_tool = BoardTool::Objects;
      v.board_draw_tool.reset();
    }
  } else if (cmd == "staff") {
    add_staff(s, number_or_zero(w, 1), number_or_zero(w, 2));
    v.board_fit_request = true;
  } else if (cmd == "guide" && w.size() > 1) {
    const double at = number_or_zero(w, 2);
    // "guide v 300" gives a guide through x 300 at 90 degrees; another word in place of "v" gives
    // a horizontal one at y 300.
    const Guide guide = w[1] == "v" ? Guide{at, 0, 90, false} : Guide{0, at, 0, false};
    add_board_guide(s, {"Repère", "Guide"}, guide);
    v.board_selection = {current_board(s)->items.size() - 1};
  } else if (cmd == "glyph" && w.size() > 1) {
    board_place_glyph(s, w[1], number_or_zero(w, 2), number_or_zero(w, 3));
    v.board_fit_request = true;
  } else if (cmd == "image" && w.size() > 1) {
    board_place_picture(s, w[1], number_or_zero(w, 2), number_or_zero(w, 3));
    v.board_fit_request = true;
  } else if (cmd == "apply") {
    board_apply_command(s, w, out);
  } else if (cmd == "canvas") {
    out << board_canvas_summary(s) << "\n";
  } else if (cmd == "select" && w.size() > 1) {
    const std::size_t count = current_board(s)->items.size();
    std::set<std::size_t> chosen;
    // Bad words and indices past the end are left out, and duplicates merge: with three items,
    // "select 2 0 2 9" chooses 0 and 2. If nothing valid is named the selection becomes empty.
    for (std::size_t i = 1; i < w.size(); ++i)
      if (const auto index = item_index_word(w[i]); index && *index < count) chosen.insert(*index);
    v.board_selection = std::move(chosen);
    v.board_node_selection.clear();
  } else if (cmd == "export" && w.size() > 2) {
    // A script names one of the three formats; another word writes nothing.
    if (w[1] == "pdf" || w[1] == "svg" || w[1] == "png") export_whole_board(s, w[1], joined_from(w, 2));
  } else if (cmd == "delete") {
    board_delete_selection(s);
  } else if (cmd == "sendwin") {
    open_send_to_glyph_window(s);
    // Set after opening, so the given name replaces the one filled in from the selection.
    if (w.size() > 1) v.board_send_name = w[1];
  } else if (cmd == "dissolve" && w.size() > 1) {
    if (const auto n = command_number(w, 1)) open_drawing_in_free_drawing(s, index_from_number(*n));
  } else if (cmd == "duplicate") {
    board_duplicate_selection(s);
  } else if (cmd == "exportsel" && w.size() > 2) {
    // An unknown format is reported as a failure here, and the export is not called.
    const bool known = w[1] == "pdf" || w[1] == "svg" || w[1] == "png";
    const bool ok = known && export_board_selection(s, w[1], joined_from(w, 2));
    out << scripted_result_line(tr(s.lang, "export de la sélection ", "selection export ") + w[1] + " " + w[2], ok, s.lang)
        << "\n";
  }
}

}  // namespace quillora
