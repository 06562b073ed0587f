/*
 * Draws the Element tab's value rows, the Page and Export tab bodies and the export format
 * buttons, afresh each frame. A value row loads the model's value into a local, lets the widget
 * edit that local, and hands it to a setter only in a frame where the widget reports a change.
 * Number fields go through gesture_value, which opens the undo step before the caller stores the
 * value. Duplicate and delete clicks are only noted while the buttons are drawn and carried out
 * afterwards.
 */
#include "app/ui/poster/poster_dock_tabs.h"

#include <array>
#include <functional>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "app/poster/poster_ops.h"
#include "app/poster/poster_page_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/dock/dock_tabs.h"
#include "app/ui/poster/poster_panels.h"
#include "app/ui/widgets.h"
#include "core/poster/poster_geometry.h"

namespace quillora::ui {
namespace {

// The same width as kElementLabelWidth in poster_panels.cpp: the Element tab mixes rows of both
// files, and their fields line up only while the two agree.
constexpr float kRowLabelWidth = 84;

// Every row starts 10 points in.
void row_start() {
  ImGui::Dummy(ImVec2(10, 0));
  ImGui::SameLine();
}

// The Page tab's rows start 10 points in; the Element tab's body is indented already.
void labelled_row_start(const Palette& p, std::string_view label, bool indent = true) {
  // poster_element_body has already called Indent, so its rows pass false here; a second indent
  // would put them out of line with the rows drawn in poster_panels.cpp.
  if (indent) row_start();
  form_row(p, label, kRowLabelWidth);
  ImGui::SameLine();
}

// A drag value whose gesture (activation to release) is one undo step.
bool gesture_value(AppState& s, std::string_view id, std::string_view name, double& value, float width,
                   const NumberStyle& style) {
  // number_field edits `value` in place. The gesture opens on a change as well as on a start, and
  // before the caller stores the value, so the step begins while the model still holds the old
  // one.
  const Response r = number_field(id, name, value, width, style);
  if (r.started || r.changed) begin_poster_gesture(s, std::string(name));
  return r.changed;
}

Response error_text_button(const Palette& p, std::string_view text) {
  return styled_button({text, p.error}, {0, 0, 0, 0}, p.border, p.hover);
}

}  // namespace

// ---- Element ----

void element_empty_state(const Palette& p, Lang lang) {
  ImGui::PushTextWrapPos(0);
  muted_label(p, tr(lang,
                    "Aucun élément sélectionné. Cliquez un cadre sur la page, ou tirez-en un avec l'outil Cadre de "
                    "texte, Rectangle, Ellipse ou Filet.",
                    "Nothing selected. Click a frame on the page, or drag one with the Text frame, Rectangle, "
                    "Ellipse or Rule tool."));
  ImGui::PopTextWrapPos();
}

void font_size_row(AppState& s, const Palette& p, const TextFrame& copy, std::size_t index) {
  double v = copy.size;
  labelled_row_start(p, tr(s.lang, "Corps", "Size"), false);
  if (gesture_value(s, "poster-size", tr(s.lang, "Corps", "Size"), v, 90,
                    {0.5f, kFrameSizeMin, kFrameSizeMax, "%.1f pt"}))
    set_frame_size(s, index, v);
}

void leading_row(AppState& s, const Palette& p, const TextFrame& copy, std::size_t index) {
  double v = copy.leading;
  labelled_row_start(p, tr(s.lang, "Interligne", "Leading"), false);
  if (gesture_value(s, "poster-leading", tr(s.lang, "Interligne", "Leading"), v, 90,
                    {0.5f, 0.0, kLeadingMax, "%.1f pt"}))
    set_frame_leading(s, index, v);
  // Zero is a real setting: it is the field's lower bound, and the note then says that the lines
  // follow the baseline grid. The test reads the snapshot, so after a drag down to 0 the note
  // appears on the next frame.
  if (copy.leading <= 0) {
    ImGui::SameLine();
    muted_label(p, tr(s.lang, "= grille de base", "= baseline grid"));
  }
}

void tracking_row(AppState& s, const Palette& p, const TextFrame& copy, std::size_t index) {
  double v = copy.tracking;
  labelled_row_start(p, tr(s.lang, "Interlettrage", "Tracking"), false);
  if (gesture_value(s, "poster-tracking", tr(s.lang, "Interlettrage", "Tracking"), v, 90,
                    {1, kTrackingMin, kTrackingMax, "%.0f \u2030"}))
    set_frame_tracking(s, index, v);
}

void stroke_row(AppState& s, const Palette& p, const ShapeItem& copy, std::size_t index) {
  const Lang lang = s.lang;
  bool on = copy.stroke.has_value();
  // A shape without an outline shows 17, 17, 17 on the button, and that is the colour handed over
  // when the box is ticked.
  Rgb colour = copy.stroke.value_or(Rgb{17, 17, 17});
  double width = copy.stroke_width;
  const bool ticked = check_box(p, tr(lang, "Contour", "Stroke"), on).changed;
  ImGui::SameLine();
  const bool recoloured =
      poster_colour_button(s, "##poster-stroke", tr(lang, "Couleur du contour", "Stroke colour"), colour);
  ImGui::SameLine();
  // Each widget's result is kept in a bool first: with the calls inside the `||` below, a change
  // in one would leave the next ones undrawn for that frame.
  const bool widened = gesture_value(s, "poster-stroke-width", tr(lang, "Épaisseur du contour", "Stroke width"), width,
                                     80, {0.05f, kStrokeMin, kStrokeMax, "%.2f mm"});
  if (ticked || recoloured || widened) set_shape_stroke(s, index, on ? std::optional<Rgb>(colour) : std::nullopt, width);
}

void position_row(AppState& s, const Palette& p, const PosterItem& copy, std::size_t index) {
  // The qualified name picks the page rectangle with x_min to y_max; the screen rectangle used for
  // widgets has min and max points instead.
  const quillora::Rect r = poster_item_rect(copy);
  double x = r.x_min, y = r.y_min;
  labelled_row_start(p, "Position", false);
  bool changed = gesture_value(s, "poster-x", "Position x", x, 76, {0.5f, std::nullopt, std::nullopt, "x %.1f mm"});
  ImGui::SameLine();
  // `|=` on a bool does not short-circuit, so the second field is drawn even when the first has
  // just changed.
  changed |= gesture_value(s, "poster-y", "Position y", y, 76, {0.5f, std::nullopt, std::nullopt, "y %.1f mm"});
  // The extents go back unchanged, so the item moves without being resized: with a rectangle from
  // x 10 to 60 and x set to 15, the call passes 15 and a width of 50, which ends at 65.
  if (changed) set_poster_item_rect(s, index, x, y, r.x_max - r.x_min, r.y_max - r.y_min);
}

void item_size_row(AppState& s, const Palette& p, const PosterItem& copy, std::size_t index) {
  const quillora::Rect r = poster_item_rect(copy);
  double w = r.x_max - r.x_min, h = r.y_max - r.y_min;
  labelled_row_start(p, tr(s.lang, "Taille", "Size"), false);
  bool changed = gesture_value(s, "poster-w", tr(s.lang, "Largeur", "Width"), w, 76,
                               {0.5f, kItemSideMin, kItemSideMax, "l %.1f mm"});
  ImGui::SameLine();
  changed |= gesture_value(s, "poster-h", tr(s.lang, "Hauteur", "Height"), h, 76,
                           {0.5f, kItemSideMin, kItemSideMax, "h %.1f mm"});
  if (changed) set_poster_item_rect(s, index, r.x_min, r.y_min, w, h);
}

// Both buttons are drawn before either acts, so the poster does not change in the middle of the
// row. After a deletion `index` may stand for another item or for none, so this row has to be the
// last to use it.
void item_actions(AppState& s, const Palette& p, std::size_t index) {
  const bool duplicate = text_button(p, tr(s.lang, "Dupliquer", "Duplicate")).clicked;
  ImGui::SameLine();
  const bool remove = error_text_button(p, tr(s.lang, "Supprimer", "Delete")).clicked;
  if (duplicate) duplicate_poster_item(s, index);
  else if (remove) delete_poster_item(s, index);
}

// ---- Page ----

void poster_page_tab(AppState& s, const Palette& p) {
  // Has to come before current_poster, whose result is still checked for null.
  ensure_poster_state(s);
  const Poster* current = current_poster(s);
  if (!current) return;
  // A full copy, as the setters below change the poster that the pointer leads to. Rows further
  // down keep this frame's starting values and show a change on the next frame.
  const Poster copy = *current;
  const Lang lang = s.lang;
  ImGui::Dummy(ImVec2(0, 4));
  // Name.
  {
    std::string name = copy.name;
    labelled_row_start(p, tr(lang, "Nom", "Name"));
    const Response r =
        text_field(p, "poster-name", tr(lang, "Nom", "Name"), name, "", proportional(kBodyTextSize), 150);
    if (r.started || r.changed) begin_poster_gesture(s, tr(lang, "Nom", "Name"));
    if (r.changed) set_poster_name(s, name);
  }
  // Page size.
  {
    double w = copy.width, h = copy.height;
    labelled_row_start(p, "Page");
    // Four significant digits: 210 reads "210 mm" and 148.5 reads "148.5 mm".
    const NumberStyle style{1, kPageSideMin, kPageSideMax, "%.4g mm"};
    bool changed = gesture_value(s, "poster-page-w", tr(lang, "Largeur de page", "Page width"), w, 68, style);
    ImGui::SameLine();
    muted_label(p, "\u00D7");
    ImGui::SameLine();
    changed |= gesture_value(s, "poster-page-h", tr(lang, "Hauteur de page", "Page height"), h, 68, style);
    if (changed) set_poster_page_size(s, w, h);
  }
  // Margins.
  {
    // id, the field's shown format in French and in English, its name in French and in English.
    static constexpr std::array<std::array<const char*, 6>, 4> kMargins = {{
        {"poster-margin-top", "h %.3g", "t %.3g", "Marge haute", "Top margin"},
        {"poster-margin-right", "d %.3g", "r %.3g", "Marge droite", "Right margin"},
        {"poster-margin-bottom", "b %.3g", "b %.3g", "Marge basse", "Bottom margin"},
        {"poster-margin-left", "g %.3g", "l %.3g", "Marge gauche", "Left margin"},
    }};
    // The order is top, right, bottom, left, as in kMargins: entry i of the table edits m[i], so
    // the two have to be kept in step.
    std::array<double, 4> m = copy.margins;
    labelled_row_start(p, tr(lang, "Marges", "Margins"));
    bool changed = false;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i > 0) ImGui::SameLine();
      // Columns 1 and 2 hold the formats, 3 and 4 the names: with i = 1 in French, a margin of
      // 12.5 reads "d 12.5" under the name "Marge droite".
      changed |= gesture_value(s, kMargins[i][0], tr(lang, kMargins[i][3], kMargins[i][4]), m[i], 40,
                               {0.5f, 0.0, kMarginMax, tr(lang, kMargins[i][1], kMargins[i][2])});
    }
    if (changed) set_poster_margins(s, m);
  }
  // Canon.
  row_start();
  if (with_hover_text(text_button(p, tr(lang, "Canon de Van de Graaf", "Van de Graaf canon")),
                      tr(lang, "Marges classiques : 1/9 et 2/9 de la page", "Classic margins: 1/9 and 2/9 of the page"))
          .clicked)
    apply_margin_canon(s);
  // Background.
  {
    Rgb colour = copy.background;
    labelled_row_start(p, tr(lang, "Fond", "Background"));
    if (poster_colour_button(s, "##poster-background", tr(lang, "Fond", "Background"), colour))
      set_poster_background(s, colour);
  }
  // The poster list actions.
  row_start();
  const bool duplicate = text_button(p, tr(lang, "Dupliquer l'affiche", "Duplicate poster")).clicked;
  bool remove = false;
  // Delete is offered only while another poster remains, so the last one cannot be removed from
  // this tab.
  if (doc(s).font->posters.size() > 1) {
    ImGui::SameLine();
    remove = error_text_button(p, tr(lang, "Supprimer l'affiche", "Delete poster")).clicked;
  }
  if (duplicate) duplicate_current_poster(s);
  else if (remove) delete_current_poster(s);
  // The closing note.
  const DockMargins frame = dock_frame_margins(DockFrame::Standard);
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Indent(frame.left);
  // The wrap position and GetContentRegionMax are both measured from the window's own left edge,
  // so they combine without adding the screen position.
  ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x - frame.right);
  muted_label(p, tr(lang, "Les affiches sont enregistrées dans le fichier .quillora avec la fonte.",
                    "Posters are saved in the .quillora file with the font."));
  ImGui::PopTextWrapPos();
  ImGui::Unindent(frame.left);
  ImGui::Dummy(ImVec2(0, frame.bottom));
}

// ---- Export ----

void poster_export_note(const Palette& p, Lang lang) {
  muted_label(p, tr(lang,
                    "PDF vectoriel (texte en contours), SVG en mm, PNG à la résolution choisie ; fond perdu et "
                    "repères de coupe en option.",
                    "Vector PDF (text as outlines), SVG in mm, PNG at the chosen resolution; bleed and crop marks "
                    "optional."));
}

// The slot is written only on a click and otherwise left alone, so the caller passes it empty to
// learn what was chosen in this frame.
void poster_export_format_buttons(const Palette& p, std::optional<std::string>& slot) {
  if (styled_button({"PDF", p.on_accent}, p.accent, {0, 0, 0, 0}, p.hover).clicked) slot = "pdf";
  ImGui::SameLine();
  if (text_button(p, "SVG").clicked) slot = "svg";
  ImGui::SameLine();
  if (text_button(p, "PNG").clicked) slot = "png";
}

void poster_export_tab(AppState& s, const Palette& p) {
  ensure_poster_state(s);
  const Lang lang = s.lang;
  ImGui::Dummy(ImVec2(0, 8));
  row_start();
  if (accent_button(p, tr(lang, "Exporter l'affiche…", "Export poster…")).clicked) doc(s).poster.export_open = true;
  const DockMargins frame{10, 10, 0, 12};
  // The indent and the wrap position are undone here after the body, so a body has to leave both
  // stacks as it found them.
  const auto framed = [&](const std::function<void()>& body) {
    ImGui::Indent(frame.left);
    ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x - frame.right);
    body();
    ImGui::PopTextWrapPos();
    ImGui::Unindent(frame.left);
    ImGui::Dummy(ImVec2(0, frame.bottom));
  };
  framed([&] { poster_export_note(p, lang); });
  if (!doc(s).poster.export_message.empty()) {
    const std::string message = doc(s).poster.export_message;
    framed([&] { caption_label(p, message); });
  }
}

}  // namespace quillora::ui
