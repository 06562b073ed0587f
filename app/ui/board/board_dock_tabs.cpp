/*
 * Draws the Board view's dock bodies with ImGui and turns their clicks into operations on the
 * shared AppState. Everything is redrawn each frame, so the button rows hold no state of their
 * own: they report a format through an optional, and board_export_menu acts on it once the row is
 * drawn. Both the Board tab and the Export tab end in that menu, which passes exports to
 * save_board_export for the file dialog and the writing. The list and the two tabs need a font and
 * call ensure_board before they read the current board. Selection, PNG resolution and the open
 * flags of windows live in doc(s).board and so last between frames.
 */
#include "app/ui/board/board_dock_tabs.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "app/board/board_actions.h"
#include "app/board/board_export.h"
#include "app/board/board_items.h"
#include "app/board/board_panel_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/export_dialog.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/dock/dock_tabs.h"
#include "core/board/item_geometry.h"
#include "platform/file_dialog.h"

namespace quillora::ui {
namespace {

constexpr const char* kLockMark = "\xF0\x9F\x94\x92";  // the padlock

// Scales each channel by 0.85 and rounds to the nearest integer: 200 becomes 170. Alpha is scaled
// too, so an opaque 255 becomes 217.
Rgba darkened_85(Rgba c) {
  return {std::uint8_t(std::lround(c.r * 0.85)), std::uint8_t(std::lround(c.g * 0.85)),
          std::uint8_t(std::lround(c.b * 0.85)), std::uint8_t(std::lround(c.a * 0.85))};
}

Response accent_styled_button(const Palette& p, std::string_view text) {
  return styled_button({text, p.on_accent}, p.accent, p.accent, darkened_85(p.accent));
}

// The cast to unsigned char matters because toupper is undefined for negative values other than
// EOF, which a plain char can hold. "png" becomes "PNG", the label of the file type in the save
// dialog.
std::string upper_format(const std::string& format) {
  std::string up = format;
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

// The save dialog for a board export, then the export on a confirmed path.
void save_board_export(AppState& s, const std::string& format, bool selection) {
  // The board is needed here only for its name, which goes into the proposed file name; the
  // exports take the state and find their board themselves.
  const Board* b = current_board(std::as_const(s));
  if (!b) return;
  const std::string proposed =
      selection ? board_selection_file_name(b->name, format) : whole_board_file_name(b->name, format);
  auto path = export_save_dialog(s, tr(s.lang, "Exporter la planche", "Export board"),
                                 {{upper_format(format), {format}}}, proposed);
  // The dialog has three outcomes: an error, whose text goes to the status line; no path, which
  // ends quietly; and a path. That is why the result is unwrapped twice below.
  if (!path) {
    s.status_text = path.error();
    return;
  }
  if (!*path) return;
  if (selection) export_board_selection(s, format, **path);
  else export_whole_board(s, format, **path);
}

// Passed to copy_board_selection as its way to the clipboard. ImGui takes a C string, so text is
// cut at the first null character. ImGui reports no failure, hence the constant true.
bool set_text_clipboard(const std::string& text) {
  ImGui::SetClipboardText(text.c_str());
  return true;
}

// Does nothing without a board. Any text is accepted as it is typed, the empty string included.
void rename_current_board(AppState& s, const std::string& name) {
  Board* b = current_board(s);
  if (!b) return;
  // Naming is not an undoable edit: the document is only marked changed.
  b->name = name;
  doc(s).modified = true;
}

}  // namespace

void no_objects_note(const Palette& p, Lang lang) {
  ImGui::Dummy(ImVec2(0, 8));
  note_paragraph(p, tr(lang, "Aucun objet.", "No objects."));
}

void board_objects_list(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  // Has to come before the lookup, so that there is a board to list; the null test after it still
  // guards the dereference.
  ensure_board(s);
  const Board* board = current_board(std::as_const(s));
  if (!board) return;
  const Lang lang = s.lang;
  if (board->items.empty()) {
    // The empty list skips the scroll area, so it applies the dock frame's left and bottom margins
    // by hand. Indent and Unindent must use the same amount, or whatever is drawn next would stay
    // shifted.
    const DockMargins m = dock_frame_margins(DockFrame::Board);
    ImGui::Indent(m.left);
    no_objects_note(p, lang);
    ImGui::Unindent(m.left);
    ImGui::Dummy(ImVec2(0, m.bottom));
    return;
  }
  // Row i stands for item i: the same index is used below for the selection and for the board's
  // items.
  const std::vector<BoardObjectRows::Row>& rows = board_object_rows(s);
  const bool shift = ImGui::GetIO().KeyShift;
  // Clicks are only noted in the loop and applied after it, so the selection and the items stay
  // unchanged while the rows that show them are being drawn.
  std::optional<std::size_t> click, lock;
  // The rows scroll in an area of their own inside the dock's.
  dock_scroll_area([&] {
    // Runs from the last item, the top one, down to the first. Testing before the decrement keeps
    // the unsigned index from wrapping: three rows give 2, 1, 0, and an empty list gives none.
    for (std::size_t i = rows.size(); i-- > 0;) {
      // The index keeps rows with the same label apart for ImGui.
      ImGui::PushID(int(i));
      // The row's name keeps the padlock character; the interface font has no
      // glyph for it, so the mark is drawn as an icon.
      ListRowTexts texts = list_row_texts(rows[i].label, rows[i].locked ? kLockMark : "");
      if (rows[i].locked) {
        texts.detail_icon = IconKind::Lock;
        texts.detail_size = {14, 14};
      }
      const Response r = list_row(p, doc(s).board.board_selection.count(i) > 0, texts);
      if (r.clicked) click = i;
      // ImGui answers for the item submitted last, so this must directly follow list_row.
      const bool hovered = ImGui::IsItemHovered();
      // A right click, a double click and a long press all toggle the lock; the long press needs
      // no hover test.
      if ((hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ||
          (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) || r.long_pressed)
        lock = i;
      ImGui::PopID();
    }
  });
  if (click) {
    auto& sel = doc(s).board.board_selection;
    // A plain click replaces the selection and Shift toggles one row. With {1, 3} selected,
    // clicking 3 leaves {3}, while Shift and 3 leaves {1}.
    if (!shift) sel = {*click};
    else if (sel.count(*click)) sel.erase(*click);
    else sel.insert(*click);
    // Selected nodes are dropped on every row click, with or without Shift.
    doc(s).board.board_node_selection.clear();
  }
  if (lock) {
    Board* b = current_board(s);
    const bool exists = b && *lock < b->items.size();
    // Read before the toggle because it names the undo step: a locked item is recorded as
    // "Unlock". The bounds test comes first, so a missing item is not visited.
    const bool locked = exists && std::visit([](const auto& it) { return it.locked; }, b->items[*lock]);
    record_font_undo_bilingual(s, {locked ? "Déverrouiller" : "Verrouiller", locked ? "Unlock" : "Lock"});
    // The step shares the boards until they are written: write through the
    // board as it is after the step, not the one seen before.
    if (exists) std::visit([](auto& it) { it.locked = !it.locked; }, current_board(s)->items[*lock]);
    touch(s);
  }
}

// The answer lasts for one frame, the one in which the button was clicked; the copying is left to
// the caller.
std::optional<std::string> selection_copy_buttons(const Palette& p, Lang lang) {
  std::optional<std::string> chosen;
  if (with_hover_text(accent_styled_button(p, tr(lang, "Copier en PNG", "Copy as PNG")),
                      tr(lang, "Image sur fond transparent, à coller dans un message, un document ou une app.",
                         "Image on a transparent background, to paste into a message, a document or an app."))
          .clicked)
    chosen = "png";
  ImGui::SameLine();
  if (with_hover_text(text_button(p, tr(lang, "Copier en SVG", "Copy as SVG")),
                      tr(lang, "Le code SVG, sans fond, à coller dans un éditeur vectoriel ou une page.",
                         "The SVG code, without background, to paste into a vector editor or a page."))
          .clicked)
    chosen = "svg";
  return chosen;
}

// The slot is written only on a click and is not cleared here, so the caller must pass in an empty
// one each frame.
void board_export_formats(const Palette& p, Lang lang, std::optional<std::string>& slot) {
  ImGui::AlignTextToFramePadding();
  muted_label(p, tr(lang, "Exporter\u00A0:", "Export:"));
  ImGui::SameLine();
  if (text_button(p, "SVG").clicked) slot = "svg";
  ImGui::SameLine();
  if (text_button(p, tr(lang, "PNG transparent", "Transparent PNG")).clicked) slot = "png";
  ImGui::SameLine();
  if (text_button(p, "PDF").clicked) slot = "pdf";
}

void board_export_menu_items(const Palette& p, std::optional<std::string>& slot) {
  if (accent_styled_button(p, "PDF").clicked) slot = "pdf";
  ImGui::SameLine();
  if (text_button(p, "SVG").clicked) slot = "svg";
  ImGui::SameLine();
  if (text_button(p, "PNG").clicked) slot = "png";
}

void png_export_options(const Palette& p, Lang lang, double& dpi) {
  ImGui::AlignTextToFramePadding();
  muted_label(p, tr(lang, "PNG :", "PNG:"));
  for (double v : {150.0, 300.0, 600.0}) {
    ImGui::SameLine();
    // A choice is lit when the stored value lies less than 1 from it: 300.4 lights 300, while 200
    // lights none. A click stores the exact figure.
    if (choice_button(p, fmt::format("{:.0f} dpi", v), std::fabs(dpi - v) < 1).clicked) dpi = v;
  }
}

void board_export_menu(AppState& s) {
  if (!doc(s).font) return;
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  // Counted once, before any button is handled, so the heading and the decision to show the
  // selection's block agree within the frame.
  const std::size_t n = board_selection_count(s);
  if (n > 0) {
    strong_label(p, board_selection_heading(n, lang));
    // The selection's buttons and the whole board's share labels: each set has its own identity.
    ImGui::PushID("selection");
    const std::optional<std::string> copy = selection_copy_buttons(p, lang);
    std::optional<std::string> chosen;
    board_export_formats(p, lang, chosen);
    ImGui::PopID();
    // Copying and saving wait until the identity pushed above is popped, so the ImGui stack is
    // balanced when a file dialog opens.
    if (copy) copy_board_selection(s, *copy, set_text_clipboard);
    if (chosen) save_board_export(s, *chosen, true);
    ImGui::Dummy(ImVec2(0, 6));
    // Only the vertical spacing is changed around the separator; the horizontal one is read back
    // from the current style.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
    ImGui::Separator();
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 4));
    strong_label(p, tr(lang, "Planche entière", "Whole board"));
  }
  png_export_options(p, lang, doc(s).board.board_png_dpi);
  std::optional<std::string> whole;
  ImGui::PushID("whole");
  board_export_menu_items(p, whole);
  ImGui::PopID();
  // Drawn before the whole-board export runs, so a message set by that export appears from the
  // next frame.
  if (!doc(s).board.board_export_message.empty()) caption_label(p, doc(s).board.board_export_message);
  if (whole) save_board_export(s, *whole, false);
}

void board_export_tab(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  ensure_board(s);
  ImGui::Dummy(ImVec2(0, 8));
  note_paragraph(p, tr(s.lang,
                       "La planche entière, 1 000 unités = 100 mm, 10 mm de marge ; textes et glyphes en contours, "
                       "tracés ouverts, portées et repères en filets ; les images avec leur opacité.",
                       "The whole board, 1,000 units = 100 mm, 10 mm margin; texts and glyphs as outlines, open "
                       "paths, staves and guides as rules; images with their opacity."));
  board_export_menu(s);
}

void board_tab(AppState& s, const Palette& p) {
  if (!doc(s).font) return;
  ensure_board(s);
  const Board* board = current_board(std::as_const(s));
  if (!board) return;
  const Lang lang = s.lang;
  ImGui::Dummy(ImVec2(0, 8));
  // 2. The name, taken at every change.
  std::string name = board->name;
  // The field edits a copy, and the board is written only on a change, through the function that
  // also marks the document modified.
  if (labelled_text_field(p, tr(lang, "Nom", "Name"), name).changed) rename_current_board(s, name);
  // Looked up again because the rename wrote to the board through mutable access; the pointer
  // taken before it is not relied on.
  board = current_board(std::as_const(s));
  caption_label(p, board_counts_caption(board->items.size(), doc(s).font->boards.size(), lang));
  // 4. Place.
  ImGui::Dummy(ImVec2(0, 8));
  section_heading(p, tr(lang, "Poser", "Place"));
  if (text_button(p, tr(lang, "Un glyphe sur la planche…", "A glyph on the board…")).clicked)
    doc(s).board.board_place_open = true;
  if (text_button(p, tr(lang, "Portée depuis le master", "Staff from master")).clicked) {
    // While board_hovered is set, the staff takes the pointer's x rounded to a whole unit, 120.6
    // giving 121; otherwise x is 0. Its y is 0 in both cases.
    const double x = doc(s).board.board_hovered ? std::round(doc(s).board.board_pointer.x) : 0.0;
    add_staff(s, x, 0);
  }
  if (text_button(p, tr(lang, "Une image…", "An image…")).clicked) {
    const std::string title = tr(lang, "Une image", "An image");
    // Asked before the dialog opens; a refusal leaves the board as it is.
    if (modal_dialog_allowed(s, title)) {
      auto path = open_file_dialog(title, {{"Images", {"png", "jpg", "jpeg", "tif", "tiff", "bmp"}}});
      // An error goes to the status line, an empty answer does nothing, and a path is placed at
      // (0, 0).
      if (!path) s.status_text = path.error();
      else if (*path) board_place_picture(s, **path, 0, 0);
    }
  }
  if (with_hover_text(text_button(p, tr(lang, "Importer un SVG…", "Import an SVG…")),
                      tr(lang,
                         "Le dessin arrive au centre de la vue, 1 unité SVG = 1 unité ; Ctrl+V colle aussi un SVG "
                         "copié. La portée le met ensuite à l'échelle d'un glyphe.",
                         "The drawing lands at the view centre, 1 SVG unit = 1 unit; Ctrl+V also pastes a copied SVG. "
                         "The staff then scales it to a glyph."))
          .clicked) {
    const std::string title = tr(lang, "Importer un SVG", "Import an SVG");
    if (modal_dialog_allowed(s, title)) {
      // Has the same three outcomes as the picture dialog, but the import is given no position.
      auto path = open_file_dialog(title, {{"SVG", {"svg"}}});
      if (!path) s.status_text = path.error();
      else if (*path) import_svg_file_to_board(s, **path);
    }
  }
  // 5. Export.
  ImGui::Dummy(ImVec2(0, 8));
  section_heading(p, "Export");
  board_export_menu(s);
}

std::string board_delete_question(std::string_view name, std::size_t items, Lang lang) {
  const std::string count = board_object_count(items, lang);
  // The format string depends on the language, so fmt cannot check it while compiling. Both
  // versions must keep two placeholders, in the order name, then count.
  return fmt::format(
      fmt::runtime(tr(lang, "Supprimer \u00AB\u00A0{}\u00A0\u00BB ({})\u00A0?", "Delete \u201C{}\u201D ({})?")), name,
      count);
}

void board_delete_buttons(AppState& s, const Palette& p) {
  if (accent_styled_button(p, tr(s.lang, "Supprimer", "Delete")).clicked) delete_current_board(s);
  ImGui::SameLine();
  // Cancel only lowers the open flag and leaves the board untouched.
  if (text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked) doc(s).board.board_delete_open = false;
}

Response board_name_field(const Palette& p, Lang lang, std::string& buffer, bool& focus_request) {
  if (focus_request) {
    // Focuses the next widget submitted, so it must stand directly before the field. Clearing the
    // request keeps the field from taking the focus back each frame.
    ImGui::SetKeyboardFocusHere();
    focus_request = false;
  }
  return text_field(p, "board-rename", tr(lang, "Nom de la planche", "Board name"), buffer,
                    tr(lang, "Nom de la planche", "Board name"), proportional(kBodyTextSize), 240);
}

}  // namespace quillora::ui
