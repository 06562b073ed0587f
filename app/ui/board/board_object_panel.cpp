/*
 * Shows and edits what is selected on the current board, redrawn each frame. With one object
 * selected, board_object_panel copies the item and one_item draws the shared rows, then the
 * section for the item's type; with several, it shows their number and common bounds. Each section
 * edits local copies of the item's values and hands them, with the item's index, to a board
 * operation. Number rows and the opacity slider pass through board_row_edit, which takes the
 * field's active and changed state, so that one drag makes one undo step. The actions on the whole
 * selection come last.
 */
#include "app/ui/board/board_object_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "app/board/board_actions.h"
#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_panel_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/widgets.h"
#include "core/board/item_geometry.h"
#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "core/poster/poster_geometry.h"

namespace quillora::ui {
namespace {

constexpr float kObjectFieldWidth = 90;

// An id that matches no master gives an empty string, so labels and the closed combo show a blank
// in place of a name.
std::string master_name_of(const Font& font, std::string_view id) {
  const Master* m = master_by_id(font, id);
  return m ? m->name : std::string();
}

// A number row whose change goes through the interaction's single undo step.
bool number_row(AppState& s, const Palette& p, const char* label, double& value, float speed,
                const std::function<void()>& edit) {
  // The field writes into the caller's variable first; the edit callback captured that variable by
  // reference and so sees the new number. board_row_edit is called on every frame, changed or not,
  // because it also needs to see when the field stops being active.
  const Response r = labelled_number_field(p, label, value, speed, kObjectFieldWidth);
  board_row_edit(s, r.id, r.active, r.changed, edit);
  return r.changed;
}

void position_row(AppState& s, const Palette& p, std::size_t index, const quillora::Rect& box) {
  double x = box.x_min, y = box.y_min;
  // Captures x and y by reference, so one callback serves both rows: changing X sends the new x
  // with the y of the current box.
  const auto move = [&] { move_board_item_to(s, index, x, y); };
  number_row(s, p, "X", x, 1, move);
  number_row(s, p, "Y", y, 1, move);
  // A box from 10 to 110 across and 0 to 50 up reads as 100 × 50.
  caption_label(p, fmt::format("{:.0f} \xC3\x97 {:.0f}", box.x_max - box.x_min, box.y_max - box.y_min));
}

void drawing_section(AppState& s, const Palette& p, std::size_t index, const Drawing& d) {
  const Lang lang = s.lang;
  // The item is read-only here, so the field edits a copy and the rename sends that to the board
  // by index.
  std::string name = d.name;
  if (labelled_text_field(p, tr(lang, "Nom", "Name"), name).changed)
    rename_drawing(s, {"Renommer", "Rename"}, index, name);
  std::string caption = counted(d.layer.contours.size(), {"contour", "contour"}, {"contours", "contours"}, lang);
  if (d.layer.ink) caption += tr(lang, " \xC2\xB7 encré", " \xC2\xB7 inked");
  caption_label(p, caption);
  // The button is submitted only for a drawing that has ink, so it disappears once the ink is
  // gone.
  if (d.layer.ink && text_button(p, tr(lang, "Figer l'encrage", "Bake the ink")).clicked)
    bake_drawing_ink(s, {"Figer l'encrage", "Bake the ink"}, index);
}

void text_section(AppState& s, const Palette& p, std::size_t index, const TextLine& line) {
  const Lang lang = s.lang;
  // Text, size and master are all edited in this one copy, so whichever field changes, the edit
  // sends a consistent set of three.
  TextLine copy = line;
  bool changed = false;
  muted_label(p, tr(lang, "Texte", "Text"));
  // Reads the request and clears it in one step, so the text field takes the focus for one frame
  // only. The call must come before the field, as ImGui focuses the next widget.
  if (std::exchange(doc(s).board.board_focus_text, false)) ImGui::SetKeyboardFocusHere();
  // Uses the same id as the field below; the two strings must stay equal.
  escape_keeps_typed_text("board-text-line");
  changed |= text_field(p, "board-text-line", tr(lang, "Texte", "Text"), copy.text, "", proportional(kBodyTextSize), -1)
                 .changed;
  const Response size = labelled_number_field(p, tr(lang, "Corps", "Size"), copy.size, 5, kObjectFieldWidth);
  // With a single master there is nothing to choose, so the row is left out.
  if (doc(s).font->masters.size() >= 2) {
    form_row(p, "Master", 56);
    const std::string closed = master_name_of(*doc(s).font, copy.master);
    if (begin_fitted_combo("##board-item-master", "Master", closed, 130,
                           std::max(130.0f, ImGui::GetContentRegionAvail().x))) {
      for (std::size_t i = 0; i < doc(s).font->masters.size(); ++i) {
        const Master& m = doc(s).font->masters[i];
        // ImGui hides what follows "##" but uses it for identity, so the index keeps two masters
        // with the same name apart.
        if (ImGui::Selectable(fmt::format("{}##{}", m.name, i).c_str(), m.id == copy.master)) {
          copy.master = m.id;
          changed = true;
        }
      }
      ImGui::EndCombo();
    }
  }
  // Captures the copy by reference, so it stores the values as they stand when it is called, after
  // the fields have run.
  const auto edit = [&] { edit_text_line(s, {"Texte", "Text"}, index, copy.text, copy.master, copy.size); };
  // A changed text or master is stored at once, while the size goes through the row edit so that a
  // drag stays one step. Only one path runs per frame; if text and size change together, the
  // direct call stores both.
  if (changed) edit();
  else board_row_edit(s, size.id, size.active, size.changed, edit);
  // If the line yields no outline, nothing is replaced. The new drawing is named after the line's
  // text, trimmed and limited to 24 characters.
  if (text_button(p, tr(lang, "Convertir en dessin", "Convert to drawing")).clicked)
    if (auto layer = board_item_outline(BoardItem{line}, *doc(s).font))
      replace_with_drawing(s, {"Convertir en dessin", "Convert to drawing"}, index, std::move(*layer),
                           trimmed_first_chars(line.text, 24));
}

void picture_section(AppState& s, const Palette& p, std::size_t index, const Picture& picture) {
  const Lang lang = s.lang;
  // The slider works on a float, so the stored opacity is narrowed into a local for the frame and
  // written back only through the callback. The range is 0 to 1.
  float opacity = float(picture.opacity);
  const Response slider = slider_field("board-opacity", tr(lang, "Opacité", "Opacity"), opacity, 0, 1, 140);
  ImGui::SameLine();
  muted_label(p, tr(lang, "Opacité", "Opacity"));
  board_row_edit(s, slider.id, slider.active, slider.changed,
                 [&] { set_picture_opacity(s, {"Opacité", "Opacity"}, index, opacity); });
  // A local copy that the row changes and the callback reads, like the opacity above.
  double scale = picture.image.scale;
  number_row(s, p, tr(lang, "Échelle", "Scale"), scale, 0.01f,
             [&] { set_picture_scale(s, {"Mettre à l'échelle", "Scale"}, index, scale); });
}

void staff_section(AppState& s, const Palette& p, std::size_t index, const Staff& staff) {
  const Lang lang = s.lang;
  // Every row shares this copy and one callback that stores the whole set. Changing the width
  // therefore sends the other four metrics back with the values they already had.
  Staff values = staff;
  const auto store = [&] { set_staff_metrics(s, index, values); };
  number_row(s, p, tr(lang, "Largeur", "Width"), values.width, 5, store);
  number_row(s, p, tr(lang, "Ascend.", "Ascender"), values.ascender, 1, store);
  number_row(s, p, tr(lang, "Capitales", "Caps"), values.cap_height, 1, store);
  number_row(s, p, tr(lang, "Haut. d'x", "x-height"), values.x_height, 1, store);
  number_row(s, p, tr(lang, "Descend.", "Descender"), values.descender, 1, store);
}

void guide_section(AppState& s, const Palette& p, std::size_t index, const Guide& guide) {
  // Works like the staff's copy: x, y and angle are stored together whichever one was changed.
  Guide values = guide;
  const auto store = [&] { set_guide_values(s, index, values); };
  number_row(s, p, "X", values.x, 1, store);
  number_row(s, p, "Y", values.y, 1, store);
  number_row(s, p, "Angle", values.angle, 1, store);
}

void glyph_copy_section(AppState& s, const Palette& p, std::size_t index, const GlyphCopy& copy) {
  const Lang lang = s.lang;
  muted_label(p, copy.glyph + " \xC2\xB7 " + master_name_of(*doc(s).font, copy.master));
  double scale = copy.scale;
  number_row(s, p, tr(lang, "Échelle", "Scale"), scale, 0.01f,
             [&] { set_glyph_copy_scale(s, {"Mettre à l'échelle", "Scale"}, index, scale); });
  note_paragraph(p, tr(lang,
                       "Suit le dessin du glyphe dans la fonte ; devient un dessin indépendant dès qu'on le "
                       "modifie.",
                       "Follows the glyph's drawing in the font; becomes an independent drawing as soon as it is "
                       "edited."));
  if (text_button(p, tr(lang, "Convertir en dessin", "Convert to drawing")).clicked) {
    // The undo step is recorded before the conversion, so that it keeps the glyph copy; the
    // document is touched once the change is made.
    record_font_undo_bilingual(s, {"Convertir en dessin", "Convert to drawing"});
    convert_glyph_copy_to_drawing(s, index);
    touch(s);
  }
}

void one_item(AppState& s, const Palette& p, std::size_t index, const BoardItem& item) {
  const Lang lang = s.lang;
  strong_label(p, board_item_label(item, *doc(s).font, lang));
  // Reads the flag whatever the item's type, so every type held by BoardItem must have a member
  // named locked.
  bool locked = std::visit([](const auto& i) { return i.locked; }, item);
  if (check_box(p, tr(lang, "Verrouillé", "Locked"), locked).changed) set_board_item_locked(s, index, locked);
  // An item without an extent gets no position rows and no size caption.
  if (const auto box = board_item_extent(s, item)) position_row(s, p, index, *box);
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        // The type is chosen while compiling. The last branch takes whatever is left, which must
        // be a GlyphCopy, so a type added to BoardItem needs a branch of its own here.
        if constexpr (std::is_same_v<T, Drawing>) drawing_section(s, p, index, it);
        else if constexpr (std::is_same_v<T, TextLine>) text_section(s, p, index, it);
        else if constexpr (std::is_same_v<T, Picture>) picture_section(s, p, index, it);
        else if constexpr (std::is_same_v<T, Staff>) staff_section(s, p, index, it);
        else if constexpr (std::is_same_v<T, Guide>) guide_section(s, p, index, it);
        else glyph_copy_section(s, p, index, it);
      },
      item);
}

void object_actions(AppState& s, const Palette& p) {
  const Lang lang = s.lang;
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 4));
  if (selection_can_be_sent(s)) {
    if (accent_button(p, tr(lang, "Envoyer vers le glyphe\xE2\x80\xA6", "Send to glyph\xE2\x80\xA6")).clicked)
      open_send_to_glyph_window(s);
    if (text_button(p, tr(lang, "Nouveau glyphe depuis la sélection", "New glyph from selection")).clicked)
      new_glyph_from_selection(s);
  }
  if (selection_has_staff_and_guides(s)) {
    // The staff is dereferenced below without a test of its own and relies on the condition above;
    // keep the two together.
    const auto staff = first_selected_staff(s);
    const auto guides = selected_guides(s);
    ImGui::Dummy(ImVec2(0, 4));
    muted_label(p, counted(guides.size(), {"repère avec la portée", "guide with the staff"},
                           {"repères avec la portée", "guides with the staff"}, lang, kCountPlain));
    muted_label(p, tr(lang, "Glyphe", "Glyph"));
    ImGui::SameLine();
    // The name is typed straight into the document's board state, so it survives from frame to
    // frame until a button uses it.
    text_field(p, "board-guide-glyph", tr(lang, "Glyphe", "Glyph"), doc(s).board.board_send_name, "a",
               proportional(kBodyTextSize), 60);
    // Passes the typed name, so the guides go to that glyph; the next button passes nullopt for
    // the whole master.
    if (text_button(p, tr(lang, "Appliquer les repères au glyphe", "Apply guides to the glyph")).clicked)
      apply_board_guides(s, *staff, guides, doc(s).board.board_send_name);
    if (with_hover_text(text_button(p, tr(lang, "\xE2\x80\xA6 à tous les glyphes du master",
                                          "\xE2\x80\xA6 to every glyph of the master")),
                        tr(lang, "Repères globaux du master courant", "Global guides of the current master"))
            .clicked)
      apply_board_guides(s, *staff, guides, std::nullopt);
  }
  ImGui::Dummy(ImVec2(0, 4));
  if (with_hover_text(text_button(p, tr(lang, "Dupliquer", "Duplicate")), "Ctrl+D").clicked)
    board_duplicate_selection(s);
  ImGui::SameLine();
  if (text_button(p, tr(lang, "Supprimer", "Delete")).clicked) board_delete_selection(s);
}

}  // namespace

// Ensures a board first, then draws one of three bodies: a hint when nothing is selected, the
// inspector for one object, or a summary for several. Without a selection it returns before the
// actions, which would have nothing to work on.
void board_object_panel(AppState& s, const Palette& p) {
  ensure_board(s);
  const Board* board = current_board(std::as_const(s));
  if (!board) return;
  const Lang lang = s.lang;
  const auto& selection = doc(s).board.board_selection;
  ImGui::Dummy(ImVec2(0, 8));
  if (selection.empty()) {
    // Paths of the free drawing are selected separately from objects, so they are looked at only
    // when no object is selected.
    const std::size_t paths = doc(s).board.board_canvas_selection.size();
    if (paths > 0) {
      strong_label(p, counted(paths, {"tracé du dessin libre", "free-drawing path"},
                              {"tracés du dessin libre", "free-drawing paths"}, lang));
      ImGui::Dummy(ImVec2(0, 4));
      note_paragraph(p, tr(lang,
                           "Glissez pour déplacer, poignées du cadre pour mettre à l\xE2\x80\x99\xC3\xA9"
                           "chelle, "
                           "flèches pour décaler, Suppr pour effacer. Pour retoucher leurs nœuds : un outil de tracé "
                           "du rail (Sélection, Plume, Lissage…).",
                           "Drag to move, frame handles to scale, arrows to nudge, Delete to erase. To retouch their "
                           "nodes: a drawing tool from the rail (Select, Pen, Smooth…)."));
    } else {
      note_paragraph(p, tr(lang,
                           "Aucun objet sélectionné. Cliquez un objet de la planche, ou choisissez-le dans la liste "
                           "des objets.",
                           "Nothing selected. Click an object on the board, or pick it in the object list."));
    }
    return;
  }
  if (selection.size() == 1) {
    const std::size_t index = *selection.begin();
    // The selection holds plain indices, which can outlast their item: index 4 on a board of three
    // items ends the panel here, before anything is read.
    if (index >= board->items.size()) return;
    // Copied, not referenced, because a row may change the board while the rows after it still
    // read the item.
    const BoardItem item = board->items[index];
    one_item(s, p, index, item);
  } else {
    strong_label(p, fmt::format("{} {}", selection.size(), tr(lang, "objets", "objects")));
    if (const auto box = board_selection_bounds(s))
      caption_label(p, fmt::format("x {:.0f}  y {:.0f}  \xC2\xB7  {:.0f} \xC3\x97 {:.0f}", box->x_min, box->y_min,
                                   box->x_max - box->x_min, box->y_max - box->y_min));
  }
  // Stays after the rows above, since its buttons can replace or delete the very items those rows
  // read.
  object_actions(s, p);
}

}  // namespace quillora::ui
