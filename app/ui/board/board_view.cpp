/*
 * Runs the Board view for one frame: a tool rail at the left and, beside it, either the board's
 * own canvas or the glyph editor's canvas. board_view draws the rail first and only then reads the
 * drawing flag that picks the canvas. For the board's canvas, ImGui's input is gathered into one
 * BoardInput, which the viewport, the pointer handling and the keys read in turn; painting comes
 * after them and shows the state they leave. The board's windows follow, and a waiting board
 * message moves to the status bar last.
 */
#include "app/ui/board/board_view.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/board/board_items.h"
#include "app/board/board_keys.h"
#include "app/board/board_pointer.h"
#include "app/dock/dock_state.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/board/board_paint.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/canvas/canvas_textures.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/board/board_windows.h"
#include "app/ui/icons.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

namespace {

// board_rail draws the rail's edge line at a literal 39.5, half a point inside this width, so the
// two must change together.
constexpr float kBoardRailWidth = 40;

// The switch has no default; a value outside the listed tools gets the Select icon from the return
// after it.
IconKind board_tool_icon(BoardTool tool) {
  switch (tool) {
    case BoardTool::Objects: return IconKind::Select;
    case BoardTool::Text: return IconKind::Text;
    case BoardTool::Staff: return IconKind::Measure;
    case BoardTool::Guide: return IconKind::Guide;
    case BoardTool::Hand: return IconKind::Hand;
    case BoardTool::Zoom: return IconKind::Zoom;
  }
  return IconKind::Select;
}

// One rail button: its sensing area named by the tooltip, its fill and icon.
bool board_rail_button(const AppState& s, const std::string& id, Rect box, float icon_side, IconKind icon,
                       bool active, const std::string& tooltip) {
  ImGui::SetCursorScreenPos(ImVec2(box.min.x, box.min.y));
  Response r = clickable_area(id, box.width(), box.height());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Palette& p = s.palette;
  // The active fill wins over the hover fill, so hovering the current tool changes nothing in its
  // look.
  if (active) dl->AddRectFilled({box.min.x, box.min.y}, {box.max.x, box.max.y}, packed(palette_colour(p, 14)), 4);
  else if (r.hovered) dl->AddRectFilled({box.min.x, box.min.y}, {box.max.x, box.max.y}, packed(palette_colour(p, 17)), 4);
  const Point2 c = box.centre();
  draw_icon(dl, {{c.x - icon_side / 2, c.y - icon_side / 2}, {c.x + icon_side / 2, c.y + icon_side / 2}}, icon,
            palette_colour(p, active ? 16 : 11));
  describe_response(r, active, tooltip);
  return r.clicked;
}

void board_rail(AppState& s, Rect rail) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Palette& p = s.palette;
  dl->AddRectFilled({rail.min.x, rail.min.y}, {rail.max.x, rail.max.y}, packed(palette_colour(p, 2)));
  dl->AddLine({rail.min.x + 39.5f, rail.min.y}, {rail.min.x + 39.5f, rail.max.y}, packed(palette_colour(p, 7)), 1);
  const std::vector<ToolRailRow> drawing = rail_drawing_tools();
  const float pitch = board_rail_pitch(rail.height());
  // Buttons leave 4 points between rows and stop growing at 30. A pitch of 34 gives a side of 30,
  // set 5 points in from the rail's left; a pitch of 22 gives 18.
  const float side = std::min(pitch - 4, 30.0f);
  const float left = rail.min.x + (kBoardRailWidth - side) / 2;
  auto box_at = [&](float top) { return Rect{{left, top}, {left + side, top + side}}; };
  // The pitch never goes below 22, so on a short rail the last rows run past the bottom; the clip
  // keeps them from being painted outside it.
  dl->PushClipRect({rail.min.x, rail.min.y}, {rail.max.x, rail.max.y}, true);
  float top = rail.min.y + 6;
  // The 6 board rows are also counted in the button ids of the second loop and in
  // board_rail_pitch; a row added to the table needs all three changed.
  for (int k = 0; k < 6; ++k, top += pitch) {
    const BoardRailRow& row = kBoardRailRows[k];
    // board_tool keeps its value while a drawing tool is chosen, so the second test is what stops
    // two buttons from showing as active.
    const bool active = doc(s).board.board_tool == row.tool && !doc(s).board.board_draw_tool;
    if (board_rail_button(s, "board-tool" + std::to_string(k), box_at(top), 20, board_tool_icon(row.tool), active,
                          board_rail_tooltip(row, s.lang)))
      choose_board_tool(s, row.tool);
  }
  const float line_y = top + 1;
  dl->AddLine({rail.min.x + 8, line_y}, {rail.min.x + kBoardRailWidth - 8, line_y}, packed(palette_colour(p, 7)), 1);
  top = line_y + 6;
  // The icon keeps 5 points of margin on each side but never shrinks below 14: a side of 30 gives
  // 20, a side of 18 gives 14 rather than 8.
  const float icon = std::max(side - 10, 14.0f);
  for (std::size_t k = 0; k < drawing.size(); ++k, top += pitch) {
    const ToolRailRow& row = drawing[k];
    const bool active = doc(s).board.board_draw_tool == row.tool();
    const std::string tip = std::string(tr(s.lang, row.fr, row.en)) + " (" + row.shortcut + ")";
    // Ids continue from the board rows (board-tool6 onwards), so no two rail buttons share one.
    if (board_rail_button(s, "board-tool" + std::to_string(6 + k), box_at(top), icon, IconKind(row.icon()), active,
                          tip))
      choose_board_draw_tool(s, row.tool());
  }
  dl->PopClipRect();
}

// The window's key codes (SDL scancodes) of the keys the board reads.
struct BoardKeyCode {
  int code;
  BoardKey key;
};
constexpr int kBoardLetter = 4;  // the code of A; the letters follow in order
// C and V are here and among the clipboard codes below, X only there. Ctrl+C therefore reaches the
// board both as a Copy event and as the key C.
constexpr BoardKeyCode kBoardKeyCodes[] = {
    {39, BoardKey::Digit0},
    {kBoardLetter + 0, BoardKey::A},  {kBoardLetter + 1, BoardKey::B},  {kBoardLetter + 2, BoardKey::C},
    {kBoardLetter + 3, BoardKey::D},  {kBoardLetter + 4, BoardKey::E},  {kBoardLetter + 5, BoardKey::F},
    {kBoardLetter + 6, BoardKey::G},  {kBoardLetter + 7, BoardKey::H},  {kBoardLetter + 9, BoardKey::J},
    {kBoardLetter + 11, BoardKey::L}, {kBoardLetter + 12, BoardKey::M}, {kBoardLetter + 13, BoardKey::N},
    {kBoardLetter + 14, BoardKey::O}, {kBoardLetter + 15, BoardKey::P}, {kBoardLetter + 16, BoardKey::Q},
    {kBoardLetter + 17, BoardKey::R}, {kBoardLetter + 18, BoardKey::S}, {kBoardLetter + 19, BoardKey::T},
    {kBoardLetter + 21, BoardKey::V}, {kBoardLetter + 25, BoardKey::Z},
    {41, BoardKey::Escape},           {76, BoardKey::Delete},           {42, BoardKey::Backspace},
    {80, BoardKey::Left},             {79, BoardKey::Right},            {82, BoardKey::Up},
    {81, BoardKey::Down},
};
constexpr int kBoardSpaceCode = 44;
constexpr int kBoardCodeC = kBoardLetter + 2, kBoardCodeV = kBoardLetter + 21, kBoardCodeX = kBoardLetter + 23;

BoardInput board_input_snapshot(const AppState& s, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  BoardInput in;
  in.hovered = hovered;
  in.alt = io.KeyAlt;
  // Set before the wheel is read, because it decides what a notch does: two notches with it zoom
  // by 1.1 * 1.1 = 1.21 and leave the scroll untouched.
  in.ctrl = io.KeyCtrl || io.KeySuper;
  in.shift = io.KeyShift;
  in.space = io.KeysDown[kBoardSpaceCode];
  // Keys and clipboard events are gathered even while a text field has the keyboard; this flag
  // lets their reader tell.
  in.text_field_focused = field_has_keyboard();
  // A wheel notch is 50 points of scroll; with Ctrl it zooms by 1.1.
  if (in.ctrl && io.MouseWheel != 0) in.zoom_factor = std::pow(1.1f, io.MouseWheel);
  else if (s.zoom_factor != 1) in.zoom_factor = s.zoom_factor;
  else in.scroll = {io.MouseWheelH * 50, io.MouseWheel * 50};
  if (ImGui::IsMousePosValid()) in.pointer = Point2{io.MousePos.x, io.MousePos.y};
  in.pointer_delta = {io.MouseDelta.x, io.MouseDelta.y};
  // One bad axis clears both, so no infinite or NaN step enters the snapshot.
  if (!std::isfinite(in.pointer_delta.x) || !std::isfinite(in.pointer_delta.y)) in.pointer_delta = {};
  // A press must start over the canvas, but down and released are passed on wherever the pointer
  // is, so a drag that leaves the canvas can still end.
  in.pressed = hovered && ImGui::IsMouseClicked(0);
  in.down = io.MouseDown[0];
  in.released = ImGui::IsMouseReleased(0);
  in.double_clicked = hovered && ImGui::IsMouseDoubleClicked(0);
  // Repeat is off, so holding Ctrl+V pastes once. Alt rules the shortcut out, as some keyboards
  // report AltGr as Ctrl+Alt.
  for (const int k : {kBoardCodeC, kBoardCodeX, kBoardCodeV}) {
    if (!in.ctrl || in.alt || !ImGui::IsKeyPressed(k, false)) continue;
    BoardClipEvent e;
    e.kind = k == kBoardCodeC ? BoardClipEvent::Kind::Copy
             : k == kBoardCodeX ? BoardClipEvent::Kind::Cut
                                : BoardClipEvent::Kind::Paste;
    // ImGui may return null here; the Paste event is then still sent, with empty text.
    if (k == kBoardCodeV)
      if (const char* text = ImGui::GetClipboardText()) e.text = text;
    in.clipboard.push_back(std::move(e));
  }
  for (const auto& [code, key] : kBoardKeyCodes) {
    // Only the arrows repeat while held; other keys count once per press.
    const bool arrow = key == BoardKey::Left || key == BoardKey::Right || key == BoardKey::Up || key == BoardKey::Down;
    if (ImGui::IsKeyPressed(code, arrow)) in.keys.push_back(key);
  }
  return in;
}

void board_cursor(AppState& s) {
  PointerShape shape = PointerShape::Toolkit;
  ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
  switch (doc(s).board.board_tool) {
    case BoardTool::Objects: break;
    case BoardTool::Text: cursor = ImGuiMouseCursor_TextInput; break;
    case BoardTool::Hand: shape = PointerShape::OpenHand; cursor = ImGuiMouseCursor_Hand; break;
    case BoardTool::Zoom: shape = PointerShape::ZoomIn; break;
    case BoardTool::Staff:
    case BoardTool::Guide: shape = PointerShape::Crosshair; break;
  }
  ImGui::SetMouseCursor(cursor);
  // Sent for every tool, Toolkit included, so that a hand or crosshair set for an earlier tool is
  // replaced.
  if (s.gui) s.gui->set_pointer_shape(shape);
}

void move_board_status(AppState& s) {
  if (doc(s).board.board_status.empty()) return;
  s.status_text = std::move(doc(s).board.board_status);
  // A moved-from string has no guaranteed content; clearing it makes the empty test above hold on
  // the next frame.
  doc(s).board.board_status.clear();
}

void board_canvas(AppState& s, Rect canvas) {
  ImGui::SetCursorScreenPos(ImVec2(canvas.min.x, canvas.min.y));
  // ImGui asserts on an item of zero size, hence the minimum of 1.
  ImGui::InvisibleButton("board-canvas", ImVec2(std::max(canvas.width(), 1.0f), std::max(canvas.height(), 1.0f)));
  // The second half keeps the canvas hovered while a drag begun on it goes beyond its edge.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
                       (ImGui::IsItemActive() && ImGui::IsMouseDown(0));
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = tr(s.lang, "Zone de dessin de la planche", "Board canvas");
  w.rect = canvas;
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));

  const BoardInput in = board_input_snapshot(s, hovered);
  update_viewport(s, canvas, in);
  // Written only when there is a message, so an earlier status text stays.
  if (auto message = board_pointer_frame(s, canvas, in)) s.status_text = *message;
  // The text line's field is on the Object tab: shown, it takes the typing.
  if (doc(s).board.board_focus_text) s.dock_top_tab[dock_slot(View::Board)] = 0;
  if (auto clip = board_keys_and_clipboard(s, in)) ImGui::SetClipboardText(clip->c_str());

  // Made anew each frame and kept alive through paint_board; the texture handles themselves stay
  // in the document's picture cache.
  std::optional<WindowTextures> uploader;
  if (s.gui) uploader.emplace(*s.gui);
  CanvasPainter painter(ImGui::GetWindowDrawList(), canvas, false);
  paint_board(painter, s, canvas, uploader ? &*uploader : nullptr);
  if (doc(s).board.board_hovered) board_cursor(s);
}

}  // namespace

std::vector<ToolRailRow> rail_drawing_tools() {
  std::vector<ToolRailRow> out;
  for (const auto& row : tool_rail_table) {
    const Tool t = row.tool();
    if (t == Tool::Liquid || t == Tool::Text || t == Tool::Hand || t == Tool::Zoom) continue;
    // A copy of the row, so the shortcut can be changed below without touching the shared table.
    out.push_back(row);
    // G is the board's Guide: the Polygon takes Shift+G there.
    if (t == Tool::Polygon) out.back().shortcut = "Shift+G";
  }
  return out;
}

float board_rail_pitch(float rail_height) {
  const float rows = float(rail_drawing_tools().size() + 6);
  // The 24 points cover 6 above the first row, 7 for the separator and 11 to spare. With 20 rows,
  // a height of 624 gives a pitch of 30; 324 would give 15 and is raised to 22.
  return std::clamp((rail_height - 24) / rows, 22.0f, 34.0f);
}

std::string board_rail_tooltip(const BoardRailRow& row, Lang lang) {
  return std::string(tr(lang, row.fr, row.en)) + " (" + row.key + ")";
}

void board_view(AppState& s, Rect view) {
  if (!doc(s).font) return;
  ensure_board(s);
  // In a view narrower than the rail, the rail takes the whole width and the canvas gets none; the
  // size tests below then skip it.
  const Rect rail{view.min, {std::min(view.max.x, view.min.x + kBoardRailWidth), view.max.y}};
  board_rail(s, rail);
  const Rect canvas{{rail.max.x, view.min.y}, view.max};
  if (doc(s).editor.board_drawing) {
    // Drawing mode: the glyph editor's canvas works on the free drawing. A V
    // while its tool is already Select comes back to the board's objects.
    const ImGuiIO& io = ImGui::GetIO();
    const bool plain = !io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper;
    // Tested before edit_canvas runs, so a V that makes Select the tool in there cannot also leave
    // drawing mode in the same frame.
    if (plain && !field_has_keyboard() && doc(s).editor.tool == Tool::Select && ImGui::IsKeyPressed(kBoardCodeV, false)) {
      choose_board_tool(s, BoardTool::Objects);
      doc(s).board.board_hovered = false;
    }
    if (canvas.width() > 1 && canvas.height() > 1) edit_canvas(s, canvas);
  } else if (canvas.width() > 1 && canvas.height() > 1) {
    board_canvas(s, canvas);
  }
  board_windows(s);
  // Comes after the canvas and the windows, so a message either of them left shows without waiting
  // a frame.
  move_board_status(s);
}

}  // namespace quillora::ui
