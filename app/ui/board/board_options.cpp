/*
 * Draws the Board view's options bar as one line: board picker, settings of the active tool, grid
 * and snap, then export and zoom. board_options checks for a font and a board before calling the
 * helpers, which dereference both without testing. Values tied to the view are written into
 * doc(s).board, while grid, snap and brush choices go into the shared settings and are saved to
 * disk. Opening the export and delete windows or fitting the view only raises a flag here.
 */
#include "app/ui/board/board_options.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "app/board/board_items.h"
#include "app/board/board_actions.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/ui/widgets.h"
#include "core/model/glyph_set.h"

namespace quillora::ui {
namespace {

// Needs a current board, which board_options has checked. The combo only records what was picked,
// and the change is made after it closes, so the list of boards is not altered while it is being
// walked.
void board_picker(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  const Board& current = *current_board(std::as_const(s));
  ImGui::SetNextItemWidth(150);
  const std::string closed = fmt::format("{}{} {}", tr(lang, "Planche", "Board"), name_separator(lang), current.name);
  std::optional<std::size_t> chosen;
  bool add = false;
  if (ImGui::BeginCombo("##board-pick", closed.c_str())) {
    for (std::size_t i = 0; i < doc(s).font->boards.size(); ++i)
      if (ImGui::Selectable(fmt::format("{}##{}", doc(s).font->boards[i].name, i).c_str(), i == doc(s).board.board_index))
        chosen = i;
    ImGui::Separator();
    if (ImGui::Selectable(tr(lang, "+ Nouvelle planche", "+ New board"))) add = true;
    ImGui::EndCombo();
  }
  (void)p;
  if (add) {
    add_board(s);
  } else if (chosen && *chosen != doc(s).board.board_index) {
    // Picking the board already shown does nothing and so keeps its selection and zoom. On a real
    // change, the selections, the press in progress and the cached pictures are dropped with the
    // old board, since item indices mean other items on the new one, and a fit is requested.
    doc(s).board.board_index = *chosen;
    clear_board_selections(s);
    doc(s).board.board_scale_prev.reset();
    doc(s).board.board_press.reset();
    doc(s).board.board_picture_cache.clear();
    doc(s).board.board_fit_request = true;
  }
}

void tool_settings(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  BoardViewState& v = doc(s).board;
  // A drawing tool takes precedence: while one is set, the Staff and Text settings stay hidden
  // even if board_tool still names one of them.
  const bool board_tool = !v.board_draw_tool;
  if (board_tool && v.board_tool == BoardTool::Staff) {
    muted_label(p, tr(lang, "Largeur", "Width"));
    ImGui::SameLine();
    number_field("board-staff-width", tr(lang, "Largeur", "Width"), v.board_staff_width, 70,
                 {5, 100.0, 20000.0, "%.0f"});
    ImGui::SameLine();
    if (with_hover_text(text_button(p, tr(lang, "Portée depuis le master", "Staff from master")),
                        tr(lang, "Pose une portée aux métriques du master courant, en (0, 0)",
                           "Places a staff at the current master's metrics, at (0, 0)"))
            .clicked)
      add_staff(s, 0, 0);
  } else if (board_tool && v.board_tool == BoardTool::Text) {
    muted_label(p, tr(lang, "Texte", "Text"));
    ImGui::SameLine();
    text_field(p, "board-text-draft", tr(lang, "Texte", "Text"), v.board_text_draft, "", proportional(kBodyTextSize),
               180);
    if (doc(s).font->masters.size() > 1) {
      ImGui::SameLine();
      // The combo changes the document's current master, not a setting of the text tool alone. If
      // the id matches no master, the closed label ends without a name.
      const Master* m = master_by_id(*doc(s).font, doc(s).current_master);
      const std::string closed = fmt::format("Master{} {}", name_separator(lang), m ? m->name : std::string());
      if (begin_fitted_combo("##board-text-master", "Master", closed, 110, 260)) {
        for (std::size_t i = 0; i < doc(s).font->masters.size(); ++i) {
          const Master& each = doc(s).font->masters[i];
          if (ImGui::Selectable(fmt::format("{}##{}", each.name, i).c_str(), each.id == doc(s).current_master))
            doc(s).current_master = each.id;
        }
        ImGui::EndCombo();
      }
    }
  } else if (v.board_draw_tool == Tool::Brush) {
    muted_label(p, tr(lang, "Pinceau de l'Édition", "The Edit view's brush"));
    ImGui::SameLine();
    if (with_hover_text(choice_button(p, tr(lang, "Squelette", "Skeleton"), s.settings.brush_skeleton),
                        tr(lang, "Le trait reste un squelette encré, réglable ; sinon il est développé en contour",
                           "The stroke stays an inked, editable skeleton; otherwise it becomes an outline"))
            .clicked) {
      // Flipped and saved at once, as a click is a single event, unlike the grid step's drag.
      s.settings.brush_skeleton = !s.settings.brush_skeleton;
      save_settings(s.settings);
    }
  } else {
    // Any other tool has no settings, so the bar shows the number of objects instead.
    muted_label(p, fmt::format("{} {}", tr(lang, "Objets", "Objects"), current_board(std::as_const(s))->items.size()));
  }
}

void grid_and_snap(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  if (choice_button(p, tr(lang, "Grille", "Grid"), s.settings.show_grid).clicked) {
    s.settings.show_grid = !s.settings.show_grid;
    save_settings(s.settings);
  }
  ImGui::SameLine();
  const char* step_name = tr(lang, "Pas de la grille (unités)", "Grid step (units)");
  const Response step = describe_response(
      number_field("board-grid-step", step_name, s.settings.grid_step, 56, {1, 1.0, 1000.0, "%.0f"}), std::nullopt,
      step_name);
  // Saved once the drag or the typing ends, not at every frame of it.
  if (step.changed) doc(s).board.board_grid_step_unsaved = true;
  // The flag outlives the frame in which the value changed. A drag over thirty frames raises it
  // again and again but saves once, in the first frame where the field is no longer active. A
  // change that leaves the field inactive is saved in the same frame.
  if (doc(s).board.board_grid_step_unsaved && !step.active) {
    save_settings(s.settings);
    doc(s).board.board_grid_step_unsaved = false;
  }
  ImGui::SameLine();
  if (with_hover_text(
          accent_choice_button(p, tr(lang, "Aimant", "Snap"), s.settings.snap),
          tr(lang, "Portées, repères et grille · Ctrl tenu : non", "Staves, guides and grid · hold Ctrl: no"))
          .clicked) {
    s.settings.snap = !s.settings.snap;
    save_settings(s.settings);
  }
}

void zoom_group(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  BoardViewState& v = doc(s).board;
  if (accent_button(p, tr(lang, "Exporter…", "Export…")).clicked) v.board_export_open = true;
  ImGui::SameLine();
  // Each click multiplies the zoom by 1.25, up to 40: 1.0 becomes 1.25, while 35 would give 43.75
  // and stops at 40.
  if (describe_response(text_button(p, "+"), std::nullopt, tr(lang, "Agrandir", "Zoom in")).clicked)
    v.board_zoom = std::min(v.board_zoom * 1.25f, 40.0f);
  ImGui::SameLine();
  // The zoom is a factor, shown as a rounded percentage: 1.25 reads "125 %".
  muted_label(p, fmt::format("{} %", std::lround(v.board_zoom * 100)));
  ImGui::SameLine();
  // Divides by the same 1.25, so it undoes a zoom in unless a limit was reached. The floor is
  // 0.02: 0.024 would give 0.0192 and stops there.
  if (describe_response(text_button(p, "\xE2\x88\x92"), std::nullopt, tr(lang, "Réduire", "Zoom out")).clicked)
    v.board_zoom = std::max(v.board_zoom / 1.25f, 0.02f);
  ImGui::SameLine();
  if (with_hover_text(text_button(p, tr(lang, "Ajuster", "Fit")), "Ctrl+0").clicked) v.board_fit_request = true;
}

}  // namespace

void board_options(AppState& s) {
  // These tests protect the helpers below; ensure_board must run between them, as it needs the
  // font and provides the board.
  if (!doc(s).font) return;
  ensure_board(s);
  if (!current_board(std::as_const(s))) return;
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  ImGui::SetCursorPosY(5);
  ImGui::AlignTextToFramePadding();  // the title on the line of the fields beside it
  strong_label(p, tr(lang, "Planche", "Board"));
  ImGui::SameLine();
  board_picker(s, p);
  ImGui::SameLine();
  // Copies the current name as the text to start from; the board itself is not renamed by this
  // click.
  if (text_button(p, tr(lang, "Renommer…", "Rename…")).clicked)
    doc(s).board.board_rename_text = current_board(std::as_const(s))->name;
  ImGui::SameLine();
  // Only asks: the board is removed by the delete window's own button.
  if (text_button(p, tr(lang, "Supprimer", "Delete")).clicked) doc(s).board.board_delete_open = true;
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  tool_settings(s, p);
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  grid_and_snap(s, p);
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  zoom_group(s, p);
}

}  // namespace quillora::ui
