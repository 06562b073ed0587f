/*
 * Turns one frame's keys and clipboard events on the board canvas into tool choices, selection
 * changes, board edits and clipboard text. Shortcuts and tool letters act first, the arrow keys
 * are then summed into one nudge, and clipboard events run last in their order, so each stage sees
 * the selection the earlier ones left. Selections are sets of indexes into the current board's
 * items and free-drawing contours; they are checked against the board's size before use. The edits
 * written here first make sure there is something to change, then record the undo step, reach the
 * board again, change it and call touch.
 */
#include "app/board/board_keys.h"

#include <algorithm>
#include <utility>

#include "app/board/board_items.h"
#include "app/board/board_objects.h"
#include "app/edit/canvas_frame.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "core/board/item_geometry.h"
#include "core/json/mapping.h"
#include "core/json/records/clip_json.h"
#include "core/outline/decompose.h"
#include "core/outline/node_move.h"

namespace quillora {
namespace {

bool board_item_locked(const BoardItem& item) {
  return std::visit([](const auto& v) { return v.locked; }, item);
}

struct DrawKey {
  BoardKey key;
  // Compared for equality with the frame's Shift state, so a row with false does not answer to
  // Shift and the letter: E alone is Knife, Shift+E is Eraser.
  bool shift;
  Tool tool;
};

constexpr DrawKey kDrawKeys[] = {
    {BoardKey::P, false, Tool::Pen},          {BoardKey::O, false, Tool::Spiro},
    {BoardKey::C, false, Tool::Pencil},       {BoardKey::A, false, Tool::Smooth},
    {BoardKey::B, false, Tool::Brush},        {BoardKey::E, false, Tool::Knife},
    {BoardKey::E, true, Tool::Eraser},        {BoardKey::M, true, Tool::ShapeBuilder},
    {BoardKey::F, false, Tool::Rect},         {BoardKey::F, true, Tool::Ellipse},
    {BoardKey::R, false, Tool::Rotate},       {BoardKey::S, false, Tool::Scale},
    {BoardKey::Q, false, Tool::Lasso},        {BoardKey::J, false, Tool::Seam},
    {BoardKey::N, false, Tool::Note},         {BoardKey::L, false, Tool::Measure},
    {BoardKey::G, true, Tool::Polygon},  // G alone is the board's Guide
};

struct ToolKey {
  BoardKey key;
  BoardTool tool;
};

// Read only while Shift is up. M and G also stand in kDrawKeys, but there with Shift, so one
// letter never chooses a board tool and a drawing tool at once.
constexpr ToolKey kToolKeys[] = {{BoardKey::V, BoardTool::Objects}, {BoardKey::T, BoardTool::Text},
                                 {BoardKey::M, BoardTool::Staff},   {BoardKey::G, BoardTool::Guide},
                                 {BoardKey::H, BoardTool::Hand},    {BoardKey::Z, BoardTool::Zoom}};

bool has_key(const BoardInput& in, BoardKey k) { return std::find(in.keys.begin(), in.keys.end(), k) != in.keys.end(); }

// The selected free-drawing contours as one unnamed drawing, open contours
// without a brush taking the free drawing's.
std::optional<Drawing> canvas_selection_drawing(const Board& b, const std::set<std::size_t>& selection) {
  Layer layer;
  for (std::size_t i : selection) {
    if (i >= b.canvas.contours.size()) continue;
    Contour c = b.canvas.contours[i];
    // The brush is written into the copied contour because the layer built here gets no ink of its
    // own. Closed contours and those with their own brush are copied unchanged.
    if (!c.closed && !c.ink && b.canvas.ink) c.ink = b.canvas.ink;
    layer.contours.push_back(std::move(c));
  }
  if (layer.contours.empty()) return std::nullopt;
  return Drawing{"", std::move(layer), false};
}

}  // namespace

void choose_board_tool(AppState& s, BoardTool tool) {
  doc(s).board.board_draw_tool.reset();
  doc(s).board.board_tool = tool;
}

void choose_board_draw_tool(AppState& s, Tool tool) {
  doc(s).board.board_draw_tool = tool;
  doc(s).board.board_selection.clear();
  doc(s).board.board_canvas_selection.clear();
  doc(s).board.board_node_selection.clear();
  doc(s).board.board_drag = {};
  // The tool goes to the live editor while that one is on the free drawing, and otherwise to the
  // editor state kept aside for the board. board_tool is left as it was.
  if (doc(s).editor.board_drawing) doc(s).editor.tool = tool;
  else doc(s).board.board_drawing_editor.tool = tool;
}

std::vector<BoardItem> selected_board_items(const Board& b, const std::set<std::size_t>& selection) {
  std::vector<BoardItem> out;
  for (std::size_t i : selection)
    if (i < b.items.size()) out.push_back(b.items[i]);
  return out;
}

std::set<std::size_t> selectable_item_indices(const Board& b) {
  std::set<std::size_t> out;
  for (std::size_t i = 0; i < b.items.size(); ++i)
    if (!board_item_locked(b.items[i])) out.insert(i);
  return out;
}

std::optional<std::string> board_copy_text(const AppState& s) {
  const Board* b = current_board(s);
  if (!b || (doc(s).board.board_selection.empty() && doc(s).board.board_canvas_selection.empty())) return std::nullopt;
  BoardClip clip;
  clip.quillora_board = selected_board_items(*b, doc(s).board.board_selection);
  if (auto d = canvas_selection_drawing(*b, doc(s).board.board_canvas_selection)) clip.quillora_board.push_back(*d);
  // Outlines are written beside the items. An item without an outline adds no contours but stays
  // in the item list. On reading, board_paste_text uses the contours only when the clip has no
  // board items.
  for (const auto& item : clip.quillora_board)
    if (auto outline = board_item_outline(item, *doc(s).font))
      for (auto& c : outline->contours) clip.contours.push_back(std::move(c));
  JsonWriter w;
  write_json(w, clip);
  return w.take();
}

void board_paste_text(AppState& s, std::string_view text) {
  if (text.size() > kMaxBoardPasteBytes || !current_board(std::as_const(s))) return;
  const auto start = text.find_first_not_of(" \t\r\n\f\v");
  const std::string_view lead = start == std::string_view::npos ? std::string_view{} : text.substr(start);
  // Besides the two usual beginnings, an svg tag is looked for in the whole text, which catches
  // files that start with a comment or a doctype. This has to come before the JSON reading, which
  // would drop such text.
  if (lead.starts_with("<?xml") || lead.starts_with("<svg") || text.find("<svg") != std::string_view::npos) {
    import_svg_to_board(s, text, tr(s.lang, "presse-papiers", "clipboard"));
    return;
  }
  auto read = read_json_text<BoardClip>(text, BoardClip{});
  if (!read || read->quillora_clip != 1) return;
  BoardClip clip = std::move(*read);
  std::vector<BoardItem> items = std::move(clip.quillora_board);
  // A clip with outlines but no board items becomes one drawing. Its components are resolved into
  // contours with the current master, and the layer's ink is then taken from the resulting
  // contours, so the decomposition must come first.
  if (items.empty() && (!clip.contours.empty() || !clip.components.empty())) {
    Layer layer;
    layer.contours = std::move(clip.contours);
    layer.components = std::move(clip.components);
    decompose_layer_components(*doc(s).font, layer, doc(s).current_master);
    layer.ink = first_stroke_brush(layer.contours);
    items.push_back(Drawing{tr(s.lang, "Collé", "Pasted"), std::move(layer), false});
  }
  if (items.empty()) return;
  Board* b = current_board(s);
  // When every pasted item equals one already on the board, the paste would lie exactly over its
  // originals, so the whole group is shifted: an item at (100, 0) arrives at (120, -20). If even
  // one has no equal, as after a cut, all keep their places and their spacing.
  const bool all_present = std::all_of(items.begin(), items.end(), [&](const BoardItem& item) {
    return std::find(b->items.begin(), b->items.end(), item) != b->items.end();
  });
  if (all_present)
    for (auto& item : items) move_board_item(item, 20, -20);
  record_font_undo_bilingual(s, {"Coller", "Paste"});
  b = current_board(s);
  // The pasted items are appended, so their indexes run from the old size: with 5 items on the
  // board and 2 pasted, the selection becomes 5 and 6.
  const std::size_t first = b->items.size();
  for (auto& item : items) b->items.push_back(std::move(item));
  touch(s);
  doc(s).board.board_selection.clear();
  for (std::size_t i = first; i < b->items.size(); ++i) doc(s).board.board_selection.insert(i);
  doc(s).board.board_node_selection.clear();
}

// Chooses one of three cases: only free-drawing contours selected, nodes selected in a single
// drawing or glyph copy, or whole items. Selected contours move along in each of them. A zero move
// returns before any undo step is recorded.
void nudge_board_selection(AppState& s, double dx, double dy) {
  const Board* shown = current_board(std::as_const(s));
  if (!shown || (dx == 0 && dy == 0)) return;
  BoardViewState& v = doc(s).board;
  if (v.board_selection.empty()) {
    if (v.board_canvas_selection.empty()) return;
    record_font_undo_bilingual(s, {"Déplacer", "Move"});
    move_canvas_selection(s, dx, dy);
    touch(s);
    return;
  }
  if (const auto i = sole_editable_item(s); i && !v.board_node_selection.empty()) {
    record_font_undo_bilingual(s, {"Déplacer des nœuds", "Move nodes"});
    // Must come after the undo step, so that undoing brings the glyph copy back, and before
    // std::get, which throws if the item is still a glyph copy.
    convert_glyph_copy_to_drawing(s, *i);
    move_canvas_selection(s, dx, dy);
    move_nodes_scaling_handles(std::get<Drawing>(current_board(s)->items[*i]).layer, v.board_node_selection, dx, dy);
    touch(s);
    return;
  }
  // Locked items stay where they are. If the selection holds nothing but locked items and no
  // contour, the function leaves without adding an undo step that changes nothing.
  bool any = !v.board_canvas_selection.empty();
  for (std::size_t i : v.board_selection)
    if (i < shown->items.size() && !board_item_locked(shown->items[i])) any = true;
  if (!any) return;
  record_font_undo_bilingual(s, {"Déplacer", "Move"});
  Board* b = current_board(s);
  move_canvas_selection(s, dx, dy);
  for (std::size_t i : v.board_selection)
    if (i < b->items.size() && !board_item_locked(b->items[i])) move_board_item(b->items[i], dx, dy);
  touch(s);
}

std::optional<std::string> board_keys_and_clipboard(AppState& s, const BoardInput& in) {
  BoardViewState& v = doc(s).board;
  if (in.text_field_focused || !current_board(std::as_const(s))) return std::nullopt;
  if (!v.board_hovered && v.board_selection.empty() && v.board_canvas_selection.empty()) return std::nullopt;
  const bool cmd = in.ctrl;
  if (cmd && has_key(in, BoardKey::Digit0)) v.board_fit_request = true;
  if (cmd && has_key(in, BoardKey::D)) board_duplicate_selection(s);
  if (cmd && has_key(in, BoardKey::A)) {
    v.board_selection = selectable_item_indices(*current_board(s));
    v.board_node_selection.clear();
  }
  if (has_key(in, BoardKey::Escape)) clear_board_selections(s);
  if (has_key(in, BoardKey::Delete) || has_key(in, BoardKey::Backspace)) board_delete_selection(s);
  // Letters count only without Ctrl and Alt; otherwise Ctrl+A would select everything and then
  // choose Smooth, which empties the selection again.
  if (!in.alt && !cmd) {
    for (const auto& k : kToolKeys)
      if (!in.shift && has_key(in, k.key)) choose_board_tool(s, k.tool);
    for (const auto& k : kDrawKeys)
      if (k.shift == in.shift && has_key(in, k.key)) choose_board_draw_tool(s, k.tool);
  }
  // Ctrl wins over Shift: Ctrl+Shift+Left moves by -100, Shift+Left by -10. Left with Right
  // cancels to zero and records nothing, while Up with Right gives one diagonal move and one undo
  // step. Board y grows upwards, hence the plus for Up.
  const double step = cmd ? 100 : in.shift ? 10 : 1;
  double dx = 0, dy = 0;
  for (BoardKey k : in.keys) {
    if (k == BoardKey::Left) dx -= step;
    if (k == BoardKey::Right) dx += step;
    if (k == BoardKey::Up) dy += step;
    if (k == BoardKey::Down) dy -= step;
  }
  nudge_board_selection(s, dx, dy);
  std::optional<std::string> out;
  for (const auto& event : in.clipboard) {
    if (event.kind == BoardClipEvent::Kind::Paste) {
      board_paste_text(s, event.text);
      continue;
    }
    if (v.board_selection.empty() && v.board_canvas_selection.empty()) continue;
    // The text is built before a cut deletes the selection it describes. With several copies in
    // one frame the last one replaces the earlier text.
    out = board_copy_text(s);
    if (event.kind == BoardClipEvent::Kind::Cut) board_delete_selection(s);
  }
  return out;
}

}  // namespace quillora
