/*
 * Draws the board's floating windows, each shown while its flag or optional in the document's
 * board state is set. A window function opens its window, draws the body, closes it with
 * ImGui::End and only then applies the outcome, so closing and most actions happen outside the
 * window. The send and place bodies report a confirmation through a bool reference, which their
 * window function turns into a board action. board_windows is the entry point and needs a loaded
 * font before it runs any of them.
 */
#include "app/ui/board/board_windows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "app/board/board_actions.h"
#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_panel_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/ui/board/board_dock_tabs.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/placement.h"
#include "app/ui/widgets.h"
#include "core/board/glyph_send.h"
#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "platform/file_dialog.h"

namespace quillora::ui {
namespace {

// The windows open at the screen area's top-left corner moved by (300, 120).
WindowPlace board_window_place(float width = 0) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  WindowPlace w;
  // The viewport's position is added because the main viewport need not start at (0, 0): one at
  // (100, 50) gives (400, 170).
  w.at = Point2{vp->Pos.x + 300, vp->Pos.y + 120};
  w.pivot = {0, 0};
  w.width = width;
  return w;
}

// Auto-resize refits the window to its content, so a message line that appears or goes changes the
// height. The export window leaves this flag out.
constexpr int kBoardWindowFlags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;

// The bodies space their rows 8 points apart.
struct RowSpacing8 {
  // The push and the pop are tied to a scope, so the style stack is balanced again before
  // ImGui::End, even if a body returns early. Horizontal spacing keeps the current style's value.
  RowSpacing8() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 8)); }
  ~RowSpacing8() { ImGui::PopStyleVar(); }
};

// The optional text is both the open flag and the draft. The field edits a copy that is stored
// back at the end of the frame, so cancelling only has to reset the optional.
void rename_window(AppState& s) {
  if (!doc(s).board.board_rename_text) return;
  const Lang lang = s.lang;
  const Palette& p = s.palette;
  bool open = true;
  bool confirmed = false;
  std::string copy = *doc(s).board.board_rename_text;
  // ImGui takes the window's identity from "###" onwards, so switching language changes the
  // visible title but not the window or its position.
  const std::string title = std::string(tr(lang, "Renommer la planche", "Rename board")) + "###board-rename";
  if (begin_placed_window(title, &open, kBoardWindowFlags, board_window_place())) {
    bool focus = ImGui::IsWindowAppearing();
    const Response field = board_name_field(p, lang, copy, focus);
    // Keys go through the key map: the ImGuiKey value itself names no key.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // Enter counts only in the frame where the field gives up focus, so the key does not confirm
    // when pressed elsewhere. Key repeat is turned off in both tests above.
    if (field.lost_focus && enter) confirmed = true;
    if (accent_button(p, "OK").clicked) confirmed = true;
    ImGui::SameLine();
    if (text_button(p, tr(lang, "Annuler", "Cancel")).clicked) open = false;
  }
  // End stands outside the if, since ImGui wants it for each Begin, including one that returned
  // false.
  ImGui::End();
  // A confirmation wins over a close in the same frame. This branch leaves board_rename_text to
  // confirm_board_rename, while the other two store the draft or drop it.
  if (confirmed) confirm_board_rename(s, copy);
  else if (open) doc(s).board.board_rename_text = copy;
  else doc(s).board.board_rename_text.reset();
}

void delete_window(AppState& s) {
  if (!doc(s).board.board_delete_open) return;
  const Lang lang = s.lang;
  const Palette& p = s.palette;
  bool open = true;
  const std::string title = std::string(tr(lang, "Supprimer la planche", "Delete board")) + "###board-delete";
  if (begin_placed_window(title, &open, kBoardWindowFlags, board_window_place())) {
    if (const Board* b = current_board(std::as_const(s))) {
      muted_label(p, board_delete_question(b->name, b->items.size(), lang));
      // The buttons get the mutable state, so b is not used after this call.
      board_delete_buttons(s, p);
      // The buttons signal that they are done by clearing the flag itself. Copying that into open
      // keeps both in step for the test after End.
      if (!doc(s).board.board_delete_open) open = false;
    }
  }
  ImGui::End();
  if (!open) doc(s).board.board_delete_open = false;
}

// The merged drawing the send would write, over the master's metric lines.
void send_preview(const Palette& p, Lang lang, const Layer& layer, const Master& master) {
  const Path path = layer_outline_path(layer);
  const auto b = path_bounds(path);
  auto [box, painter] = framed_box(p, 300, 150);
  // std::min and std::max return their first argument when it is NaN, since the comparison is
  // false. Without this replacement a NaN bound would spread into the scale and the origin.
  const auto pick = [](double v, double other) { return std::isnan(v) ? other : v; };
  // The shown range covers at least x from 0 to 0.6 of the cap height and y from descender to
  // ascender, so an empty drawing still gets a sensible frame. With a cap height of 700 and a
  // drawing from 50 to 600, x runs from 0 to 600.
  const double x0 = b ? std::min(pick(b->x_min, 0), 0.0) : 0.0;
  const double x1 = b ? std::max(pick(b->x_max, 0), 0.6 * master.cap_height) : 0.6 * master.cap_height;
  const double y0 = b ? std::min(pick(b->y_min, master.descender), master.descender) : master.descender;
  const double y1 = b ? std::max(pick(b->y_max, master.ascender), master.ascender) : master.ascender;
  const Rect r = box.rect;
  // The smaller ratio wins so that both directions fit with 8 points of margin, and the floor of 1
  // prevents a division by zero. In a 300 by 150 rectangle, a range of 600 by 1000 gives
  // min(284/600, 134/1000) = 0.134.
  const double scale =
      std::min((r.width() - 16) / std::max(x1 - x0, 1.0), (r.height() - 16) / std::max(y1 - y0, 1.0));
  // (ox, oy) is where the drawing's origin lands so that the middle of the range sits in the
  // middle of the box. Screen y grows downwards, hence the plus for oy: a y range of −200 to 800
  // at scale 0.134 puts the baseline 40.2 points below the centre.
  const float ox = float((r.min.x + r.max.x) / 2 - (x0 + x1) / 2 * scale);
  const float oy = float((r.min.y + r.max.y) / 2 + (y0 + y1) / 2 * scale);
  CanvasPainter canvas(painter.list, painter.clip);
  const Stroke rule{1, palette_colour(p, 7)};
  for (double y : {0.0, master.x_height, master.cap_height, master.ascender, master.descender}) {
    const float sy = float(oy - y * scale);
    canvas.line({r.min.x, sy}, {r.max.x, sy}, rule);
  }
  canvas.line({ox, r.min.y}, {ox, r.max.y}, rule);
  if (!path.elements.empty()) canvas.fill_path(path, ox, oy, float(scale), palette_colour(p, 10));
  std::string caption = master.name + " \xC2\xB7 " +
                        counted(layer.contours.size(), {"contour", "contour"}, {"contours", "contours"}, lang);
  if (layer.ink) caption += tr(lang, " \xC2\xB7 pinceau gardé", " \xC2\xB7 brush kept");
  muted_label(p, caption);
}

void send_window(AppState& s) {
  BoardViewState& v = doc(s).board;
  if (!v.board_send_open) return;
  // Staff and items are read once per frame, so the preview and the send below work on the same
  // selection.
  const std::optional<Staff> staff = staff_under_selection(s);
  const std::vector<std::size_t> items = board_selected_items(s);
  bool open = true;
  bool send = false;
  const std::string title = std::string(tr(s.lang, "Envoyer vers le glyphe", "Send to glyph")) + "###board-send";
  if (begin_placed_window(title, &open, kBoardWindowFlags, board_window_place(320)))
    send_window_body(s.palette, s.lang, s, staff, items, send);
  ImGui::End();
  // The title bar's close arrives through open, whereas Cancel clears board_send_open inside the
  // body.
  if (!open) v.board_send_open = false;
  // The staff is passed as found, even if the user chose plain units; that choice stays in
  // board_send_on_staff.
  if (send) send_board_selection_to_glyph(s, items, staff);
}

void place_window(AppState& s) {
  BoardViewState& v = doc(s).board;
  if (!v.board_place_open) return;
  bool open = true;
  bool place = false;
  const std::string title =
      std::string(tr(s.lang, "Poser un glyphe sur la planche", "Place a glyph on the board")) + "###board-place";
  // The body receives board_place_open itself, so Cancel clears it directly and the local open
  // reports only the title bar's close button.
  if (begin_placed_window(title, &open, kBoardWindowFlags, board_window_place()))
    place_glyph_window_body(s.palette, s.lang, *doc(s).font, v.board_place_name, v.board_place_open, place);
  ImGui::End();
  if (!open) v.board_place_open = false;
  if (place) place_glyph_from_window(s);
}

void export_window(AppState& s) {
  if (!doc(s).board.board_export_open) return;
  const Lang lang = s.lang;
  const Palette& p = s.palette;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  bool open = true;
  const std::string title = std::string(tr(lang, "Exporter la planche", "Export board")) + "###board-export";
  // The offset of 380 less the width of 340 leaves 40 points to the right edge: a viewport 1440
  // wide from x = 0 puts the window at 1060 to 1400.
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse,
                          {.at = Point2{vp->Pos.x + vp->Size.x - 380, vp->Pos.y + 72}, .pivot = {0, 0}, .width = 340})) {
    const RowSpacing8 spacing;
    if (const Board* b = current_board(std::as_const(s))) strong_label(p, b->name);
    board_export_menu(s);
  }
  ImGui::End();
  if (!open) doc(s).board.board_export_open = false;
}

}  // namespace

// Two buttons show one bool, so exactly one mode is stored and a click on the current one changes
// nothing.
void send_layer_mode_choice(const Palette& p, Lang lang, bool& replace) {
  if (choice_button(p, tr(lang, "Remplacer le calque", "Replace the layer"), replace).clicked) replace = true;
  ImGui::SameLine();
  if (choice_button(p, tr(lang, "Ajouter au calque", "Add to the layer"), !replace).clicked) replace = false;
}

// Without a staff the plain-units button shows as chosen whatever on_staff holds. The stored value
// is kept, so the staff choice comes back once a staff lies under the selection again.
void send_scale_choice(const Palette& p, Lang lang, bool& on_staff, const std::optional<Staff>& staff) {
  muted_label(p, tr(lang, "Échelle", "Scale"));
  ImGui::SameLine();
  const Response on = with_hover_text(
      choice_button(p, tr(lang, "Sur la portée", "On the staff"), on_staff && staff.has_value()),
      tr(lang, "La ligne de base de la portée sous la sélection devient y = 0, sa hauteur de capitale celle du master",
         "The baseline of the staff under the selection becomes y = 0, its cap height the master's"));
  // The staff button is still clickable without a staff, so the click is ignored here.
  if (on.clicked && staff) on_staff = true;
  ImGui::SameLine();
  if (choice_button(p, tr(lang, "Unités telles quelles", "Units as they are"), !on_staff || !staff).clicked)
    on_staff = false;
}

void place_glyph_window_body(const Palette& p, Lang lang, const Font& font, std::string& name, bool& open,
                             bool& place) {
  const RowSpacing8 spacing;
  const int label_record = form_row(p, tr(lang, "Glyphe", "Glyph"), 56);
  // The window opens on its field: the keys typed next land in it.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const Response field = text_field(p, "board-place-name", tr(lang, "Glyphe", "Glyph"), name, "a, eacute, U+00E9",
                                    proportional(kBodyTextSize), 200);
  if (RecordedWidget* w = recorded_widget(field.record)) w->labelled_by = label_record;
  const std::string line = place_glyph_line(font, name, lang);
  if (!line.empty()) muted_label(p, line);
  const bool found = place_glyph_found(font, name);
  // A text that names no glyph of the font has nothing to place.
  ImGui::BeginDisabled(!found);
  if (accent_button(p, tr(lang, "Poser", "Place")).clicked && found) place = true;
  ImGui::EndDisabled();
  // Enter bypasses the disabled button, so found has to be tested again on this path.
  if (field.lost_focus && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) && found) place = true;
  ImGui::SameLine();
  if (text_button(p, tr(lang, "Annuler", "Cancel")).clicked) open = false;
}

void send_window_body(const Palette& p, Lang lang, AppState& s, const std::optional<Staff>& staff,
                      const std::vector<std::size_t>& items, bool& send) {
  BoardViewState& v = doc(s).board;
  const RowSpacing8 spacing;
  const int label_record = form_row(p, tr(lang, "Glyphe", "Glyph"), 56);
  const Response field =
      text_field(p, "board-send-name", tr(lang, "Glyphe", "Glyph"), v.board_send_name,
                 tr(lang, "nom ou caractère : a, eacute, U+00E9", "name or character: a, eacute, U+00E9"),
                 proportional(kBodyTextSize), 200);
  if (RecordedWidget* w = recorded_widget(field.record)) w->labelled_by = label_record;
  // The name is resolved after the field has drawn, so the line below and the test on Send follow
  // the text typed in this frame.
  const SendTarget target = send_target(*doc(s).font, v.board_send_name, lang);
  if (!target.line.empty()) muted_label(p, target.line);
  send_scale_choice(p, lang, v.board_send_on_staff, staff);
  if (!staff) muted_label(p, tr(lang, "Aucune portée sous la sélection.", "No staff under the selection."));
  send_layer_mode_choice(p, lang, v.board_send_replace);
  // The preview needs both a master and a board. When either is absent it is left out and the rest
  // of the window still works.
  if (const Master* master = master_by_id(*doc(s).font, doc(s).current_master)) {
    const Board* b = current_board(std::as_const(s));
    if (b) {
      // An empty staff stands for plain units. It results from that choice or from a selection
      // with no staff under it.
      const std::optional<Staff> used = v.board_send_on_staff && staff ? staff : std::nullopt;
      send_preview(p, lang, board_items_to_layer(*doc(s).font, *b, items, used, *master), *master);
    }
  }
  // The Send button stays enabled, so a click is dropped here while the name is empty or not
  // acceptable.
  if (accent_button(p, tr(lang, "Envoyer", "Send")).clicked && !target.empty && target.acceptable) send = true;
  ImGui::SameLine();
  if (text_button(p, tr(lang, "Annuler", "Cancel")).clicked) v.board_send_open = false;
}

void board_windows(AppState& s) {
  // The send and place windows dereference the font without a test of their own and rely on this
  // return.
  if (!doc(s).font) return;
  rename_window(s);
  delete_window(s);
  send_window(s);
  place_window(s);
  export_window(s);
}

}  // namespace quillora::ui
