#include "app/board/board_items.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "app/board/board_drawing.h"
#include "app/commands/svg_import.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "core/board/item_geometry.h"
#include "core/formats/svg/svg_document.h"
#include "core/formats/svg/svg_markup.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/outline/node_edit.h"
#include "core/project/board_canvas.h"

namespace quillora {
namespace {

void set_board_message(AppState& s, std::string text) {
  s.status_text = text;
  doc(s).board.board_status = std::move(text);
}

}  // namespace

Board* current_board(AppState& s) {
  if (!doc(s).font || doc(s).board.board_index >= doc(s).font->boards.size()) return nullptr;
  return &doc(s).font->boards.edit()[doc(s).board.board_index];
}

const Board* current_board(const AppState& s) {
  if (!doc(s).font || doc(s).board.board_index >= doc(s).font->boards.size()) return nullptr;
  return &doc(s).font->boards[doc(s).board.board_index];
}

std::optional<BoardStamp> current_board_stamp(const AppState& s) {
  if (!current_board(s)) return std::nullopt;
  const auto version = doc(s).font->boards.settled_version();
  if (!version) return std::nullopt;
  return BoardStamp{*version, doc(s).board.board_index};
}

void clear_board_selections(AppState& s) {
  doc(s).board.board_selection.clear();
  doc(s).board.board_canvas_selection.clear();
  doc(s).board.board_node_selection.clear();
  doc(s).board.board_drag = {};
}

void ensure_board(AppState& s) {
  if (!doc(s).font) return;
  if (doc(s).font->boards.empty()) {
    Board b;
    b.name = tr(s.lang, "Planche 1", "Board 1");
    doc(s).font->boards.edit().push_back(std::move(b));
  }
  if (doc(s).board.board_index >= doc(s).font->boards.size()) {
    doc(s).board.board_index = doc(s).font->boards.size() - 1;
    clear_board_selections(s);
  }
}

void record_font_undo_bilingual(AppState& s, TextPair label) {
  record_font_undo_labelled(s, std::string(label.in(s.lang)));
}

void add_staff(AppState& s, double x, double y) {
  if (!current_board(std::as_const(s))) return;
  const Master* master = nullptr;
  for (const auto& m : doc(s).font->masters)
    if (m.id == doc(s).current_master) master = &m;
  if (!master) return;
  Staff staff;
  staff.master = master->id;
  staff.x = x;
  staff.y = y;
  staff.width = doc(s).board.board_staff_width;
  staff.ascender = master->ascender;
  staff.cap_height = master->cap_height;
  staff.x_height = master->x_height;
  staff.descender = master->descender;
  record_font_undo_bilingual(s, {"Portée", "Staff"});
  Board& b = *current_board(s);
  b.items.push_back(staff);
  touch(s);
  doc(s).board.board_selection = {b.items.size() - 1};
  doc(s).board.board_node_selection.clear();
}

void add_text_line(AppState& s, TextPair label, TextLine line) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, label);
  line.locked = false;
  current_board(s)->items.push_back(std::move(line));
  touch(s);
}

void add_board_guide(AppState& s, TextPair label, Guide guide) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, label);
  current_board(s)->items.push_back(guide);
  touch(s);
}

void convert_glyph_copy_to_drawing(AppState& s, std::size_t index) {
  Board* b = current_board(s);
  if (!b || index >= b->items.size()) return;
  const auto* copy = std::get_if<GlyphCopy>(&b->items[index]);
  if (!copy) return;
  Drawing d{copy->glyph, glyph_copy_outline(*copy, *doc(s).font), copy->locked};
  b->items[index] = std::move(d);
}

void board_delete_selection(AppState& s) {
  Board* b = current_board(s);
  if (!b) return;
  BoardViewState& v = doc(s).board;
  if (v.board_selection.size() == 1 && !v.board_node_selection.empty()) {
    const std::size_t i = *v.board_selection.begin();
    if (i < b->items.size() &&
        (std::holds_alternative<Drawing>(b->items[i]) || std::holds_alternative<GlyphCopy>(b->items[i]))) {
      record_font_undo_bilingual(s, {"Supprimer des nœuds", "Delete nodes"});
      convert_glyph_copy_to_drawing(s, i);
      b = current_board(s);
      delete_selected_nodes(std::get<Drawing>(b->items[i]).layer, v.board_node_selection);
      v.board_node_selection.clear();
      touch(s);
      return;
    }
  }
  if (v.board_selection.empty() && v.board_canvas_selection.empty()) return;
  record_font_undo_bilingual(s, {"Supprimer", "Delete"});
  b = current_board(s);
  for (auto it = v.board_selection.rbegin(); it != v.board_selection.rend(); ++it)
    if (*it < b->items.size()) b->items.erase(b->items.begin() + long(*it));
  auto& contours = b->canvas.contours;
  for (auto it = v.board_canvas_selection.rbegin(); it != v.board_canvas_selection.rend(); ++it)
    if (*it < contours.size()) contours.erase(contours.begin() + long(*it));
  touch(s);
  clear_board_selections(s);
  // Item indexes changed: the textures are rebuilt.
  v.board_picture_cache.clear();
}

void board_duplicate_selection(AppState& s) {
  Board* b = current_board(s);
  if (!b || doc(s).board.board_selection.empty()) return;
  std::vector<BoardItem> copies;
  for (std::size_t i : doc(s).board.board_selection)
    if (i < b->items.size()) copies.push_back(b->items[i]);
  record_font_undo_bilingual(s, {"Dupliquer", "Duplicate"});
  b = current_board(s);
  const std::size_t first = b->items.size();
  for (auto& item : copies) {
    move_board_item(item, 20, -20);
    b->items.push_back(std::move(item));
  }
  touch(s);
  doc(s).board.board_selection.clear();
  for (std::size_t i = first; i < b->items.size(); ++i) doc(s).board.board_selection.insert(i);
  doc(s).board.board_node_selection.clear();
}

bool open_drawing_in_free_drawing(AppState& s, std::size_t index) {
  Board* b = current_board(s);
  if (!b || index >= b->items.size() || !std::holds_alternative<Drawing>(b->items[index])) return false;
  record_font_undo_bilingual(s, {"Ouvrir dans le dessin libre", "Open in the free drawing"});
  b = current_board(s);
  Drawing d = std::get<Drawing>(std::move(b->items[index]));
  b->items.erase(b->items.begin() + long(index));
  const std::size_t first = b->canvas.contours.size();
  for (auto& c : d.layer.contours) {
    if (!c.closed && !c.ink && d.layer.ink) c.ink = d.layer.ink;
    b->canvas.contours.push_back(std::move(c));
  }
  if (!b->canvas.ink) b->canvas.ink = d.layer.ink;
  doc(s).board.board_selection.clear();
  doc(s).board.board_canvas_selection.clear();
  doc(s).board.board_node_selection.clear();
  NodeSelection nodes;
  for (std::size_t c = first; c < b->canvas.contours.size(); ++c)
    for (std::size_t n = 0; n < b->canvas.contours[c].nodes.size(); ++n) nodes.insert({c, n});
  doc(s).board.board_drawing_editor.node_selection = std::move(nodes);
  doc(s).board.board_drawing_editor.tool = Tool::Select;
  doc(s).board.board_draw_tool = Tool::Select;
  touch(s);
  return true;
}

bool import_svg_to_board(AppState& s, std::string_view text, const std::string& source) {
  const std::string sep = name_separator(s.lang) + " ";
  auto parsed = parse_svg(text);
  if (const auto* error = std::get_if<SvgError>(&parsed)) {
    set_board_message(s, "SVG" + sep + svg_error_text(*error, s.lang));
    return false;
  }
  const SvgDocument& svg = std::get<SvgDocument>(parsed);
  SvgLayerContours converted = svg_to_layer(svg, SvgScaleMode::Units, 1);
  std::vector<SvgIssue> notices = svg.issues;
  for (std::size_t i = 0; i < converted.dropped; ++i) notices.push_back(SvgIssueDegenerateContour{});
  const std::string ignored = tr(s.lang, "ignoré\xC2\xA0:", "ignored:");
  if (converted.contours.empty() || !current_board(std::as_const(s))) {
    std::string m = source + sep + tr(s.lang, "aucun contour dans ce SVG", "no contour in this SVG");
    if (!notices.empty()) m += " (" + ignored + " " + svg_issue_summary(notices, s.lang) + ")";
    set_board_message(s, std::move(m));
    return false;
  }
  Layer layer;
  layer.contours = std::move(converted.contours);
  if (const auto box = path_bounds(layer_outline_path(layer))) {
    const Point c = doc(s).board.board_view_centre;
    const double dx = std::round(c.x - (box->x_min + box->x_max) / 2);
    const double dy = std::round(c.y - (box->y_min + box->y_max) / 2);
    transform_layer_outline(layer, Affine{1, 0, 0, 1, dx, dy});
  }
  std::string name = "SVG";
  auto ends = [&](std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  name = source;
  if (ends(".svg") || ends(".SVG")) {
    while (ends(".svg")) name.resize(name.size() - 4);
    while (ends(".SVG")) name.resize(name.size() - 4);
  } else {
    name = "SVG";
  }
  const std::size_t n = layer.contours.size();
  record_font_undo_bilingual(s, {"Importer un SVG", "Import SVG"});
  Board& b = *current_board(s);
  b.items.push_back(Drawing{name, std::move(layer), false});
  touch(s);
  doc(s).board.board_selection = {b.items.size() - 1};
  doc(s).board.board_node_selection.clear();
  std::string m = source + sep +
                  counted(n, {"contour posé", "contour placed"}, {"contours posés", "contours placed"}, s.lang,
                          kCountPlain) +
                  " " +
                  tr(s.lang, "au centre de la vue, 1 unité = 1 unité", "at the view centre, 1 unit = 1 unit");
  if (!notices.empty()) m += " \xC2\xB7 " + ignored + " " + svg_issue_summary(notices, s.lang);
  set_board_message(s, std::move(m));
  return true;
}

bool open_board_drawing(AppState& s) {
  if (doc(s).view != View::Board || !doc(s).font || doc(s).font->boards.empty() || !doc(s).board.board_draw_tool) return false;
  const std::size_t index = std::min(doc(s).board.board_index, doc(s).font->boards.size() - 1);
  const auto name = open_board_canvas_glyph(*doc(s).font, index, doc(s).current_master);
  if (!name) return false;
  doc(s).board.staged_board = BoardViewState::StagedBoard{index, doc(s).current_master};
  std::swap(doc(s).editor, doc(s).board.board_drawing_editor);
  doc(s).editor.board_drawing = true;
  doc(s).editor.tabs = {*name};
  doc(s).editor.active_tab = 0;
  doc(s).editor.tool = *doc(s).board.board_draw_tool;
  // The drawing stays where the board showed it.
  doc(s).editor.zoom = doc(s).board.board_zoom;
  doc(s).editor.pan = {doc(s).board.board_pan_x, doc(s).board.board_pan_y};
  doc(s).editor.fit_requested = false;
  return true;
}

void close_board_drawing(AppState& s) {
  // Every canvas glyph goes back to the board its name carries (one whose
  // board is gone is dropped), wherever the frame left it in the glyph list.
  if (doc(s).font) sync_board_canvas_glyphs(*doc(s).font);
  doc(s).board.staged_board.reset();
  const Tool tool = doc(s).editor.tool;
  // A pan or zoom made while drawing carries over to the board.
  doc(s).board.board_zoom = std::clamp(doc(s).editor.zoom, 0.02f, 40.0f);
  doc(s).board.board_pan_x = doc(s).editor.pan.x;
  doc(s).board.board_pan_y = doc(s).editor.pan.y;
  std::swap(doc(s).editor, doc(s).board.board_drawing_editor);
  // Only while drawing mode lasts: V twice may have ended it in this frame.
  if (!doc(s).board.board_draw_tool) return;
  if (tool == Tool::Text) {
    doc(s).board.board_draw_tool.reset();
    doc(s).board.board_tool = BoardTool::Text;
  } else {
    doc(s).board.board_draw_tool = tool;
  }
}

}  // namespace quillora
