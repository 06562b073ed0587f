/*
 * Draws the Element tab, the layer list, the content of the export window and the options bar of
 * the Poster view, and picks the bar for a few other views. The document is read again each frame,
 * and what is shown is mostly copied first, because setters called halfway through the drawing
 * change the very poster being shown. Items are known by their index in the poster's list, so a
 * row looks its item up and gives up when it is gone or of the wrong kind. Edits that last several
 * frames call begin_poster_gesture before the new value is stored. Clicks that reorder or add
 * things are noted in an optional and applied once the list or popup is finished.
 */
#include "app/ui/poster/poster_panels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/poster/poster_ops.h"
#include "app/poster/poster_page_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/collide/collisions_view.h"
#include "app/ui/cross/cross_view.h"
#include "app/ui/board/board_dock_tabs.h"
#include "app/ui/board/board_options.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/icons.h"
#include "app/ui/placement.h"
#include "app/ui/poster/poster_dock_tabs.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/poster/poster_geometry.h"

namespace quillora::ui {
namespace {

// Equal to kRowLabelWidth in poster_dock_tabs.cpp, whose rows are stacked with these in the
// Element tab; change both or the fields no longer line up.
constexpr float kElementLabelWidth = 84;

// Opens the gesture's undo step when the widget becomes active (or changes
// from the keyboard); the view closes it once no widget is held.
void follow_gesture(AppState& s, const Response& r) {
  if (r.started || r.changed) begin_poster_gesture(s);
}

// Null when there is no poster or the index is past its items. The pointer leads into the live
// item list, so it is good only until that list changes: take out what is needed before calling a
// setter.
const PosterItem* selected_item(AppState& s, std::size_t index) {
  const Poster* p = current_poster(s);
  return p && index < p->items.size() ? &p->items[index] : nullptr;
}

// An alignment with its button text in French and in English.
struct AlignChoice {
  Align align;
  const char* fr;
  const char* en;
};

}  // namespace

// ---- Element rows ----

bool poster_colour_button(AppState& s, const char* id, std::string_view label, Rgb& colour) {
  // ImGui edits floats from 0 to 1 while the model keeps bytes. An untouched channel survives the
  // trip: 17 becomes 17/255, and times 255 rounds to 17 again.
  float rgb[3] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f};
  const bool changed = ImGui::ColorEdit3(id, rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
  // ImGui's own widget is entered in the widget record by hand. The item calls here and below
  // speak of the last item drawn, so no other widget may come between them and ColorEdit3.
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = std::string(label);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.hovered = ImGui::IsItemHovered();
  w.id = ImGui::GetItemID();
  record_widget(std::move(w));
  // Opened before the colour is handed back, so the callers need no gesture of their own and only
  // store the result.
  if (ImGui::IsItemActivated() || changed) begin_poster_gesture(s, std::string(label));
  // Clamped before the cast, since a byte wraps round: 1.2 would give 306 and be stored as 50.
  // With lround, 0.5 gives 127.5 and is stored as 128.
  if (changed)
    colour = {uint8_t(std::lround(std::clamp(rgb[0], 0.0f, 1.0f) * 255)), uint8_t(std::lround(std::clamp(rgb[1], 0.0f, 1.0f) * 255)),
              uint8_t(std::lround(std::clamp(rgb[2], 0.0f, 1.0f) * 255))};
  return changed;
}


// A line has no inside to fill, so it gets no row, and neither does a text frame.
void shape_fill_row(AppState& s, const Palette& p, std::size_t index) {
  const auto* shape = selected_item(s, index) ? std::get_if<ShapeItem>(selected_item(s, index)) : nullptr;
  if (!shape || shape->kind == ShapeKind::Line) return;
  bool filled = shape->fill.has_value();
  // An unfilled shape shows 17, 17, 17, and ticking the box gives it that colour. The fill itself
  // is the optional: unticking passes nullopt rather than a colour with a flag.
  Rgb colour = shape->fill.value_or(Rgb{17, 17, 17});
  ImGui::Dummy(ImVec2(0, 10));
  const bool ticked = check_box(p, tr(s.lang, "Remplissage", "Fill"), filled).changed;
  ImGui::SameLine();
  const bool recoloured =
      poster_colour_button(s, "##poster-fill", tr(s.lang, "Couleur de remplissage", "Fill colour"), colour);
  if (ticked || recoloured) set_shape_fill(s, index, filled ? std::optional<Rgb>(colour) : std::nullopt);
}

void text_alignment_rows(AppState& s, const Palette& p, std::size_t index) {
  static constexpr AlignChoice first[] = {
      {Align::Left, "Gauche", "Left"}, {Align::Center, "Centré", "Center"}, {Align::Right, "Droite", "Right"}};
  static constexpr AlignChoice second[] = {{Align::Justify, "Justifié", "Justify"},
                                           {Align::JustifyAll, "Justifié tout", "Justify all"}};
  const auto* frame = selected_item(s, index) ? std::get_if<TextFrame>(selected_item(s, index)) : nullptr;
  if (!frame) return;
  // Copied before the buttons are drawn: a click changes the frame at once, but the buttons of
  // both rows go on comparing with this value, so the highlight moves on the next frame.
  const Align current = frame->align;
  const auto row = [&](std::string_view label, std::span<const AlignChoice> choices) {
    // The second row's label column stays empty, so that both rows' buttons line up.
    if (label.empty()) ImGui::Dummy(ImVec2(kElementLabelWidth, kMinInteractHeight));
    else form_row(p, label, kElementLabelWidth);
    // Each button starts with SameLine, which places the first one beside the label or beside the
    // empty block that stands in for it.
    for (const AlignChoice& c : choices) {
      ImGui::SameLine();
      const Response r = choice_button(p, tr(s.lang, c.fr, c.en), current == c.align);
      if (c.align == Align::JustifyAll && r.hovered)
        ImGui::SetTooltip("%s", tr(s.lang, "Justifié, dernière ligne comprise", "Justified, last line included"));
      if (r.clicked) set_frame_align(s, index, c.align);
    }
  };
  row(tr(s.lang, "Alignement", "Alignment"), first);
  row("", second);
}

void text_colour_row(AppState& s, const Palette& p, std::size_t index) {
  const auto* frame = selected_item(s, index) ? std::get_if<TextFrame>(selected_item(s, index)) : nullptr;
  if (!frame) return;
  Rgb colour = frame->color;
  ImGui::Dummy(ImVec2(0, 10));
  const std::string_view label = tr(s.lang, "Couleur", "Color");
  form_row(p, label, kElementLabelWidth);
  ImGui::SameLine();
  if (poster_colour_button(s, "##poster-text-colour", label, colour)) set_frame_colour(s, index, colour);
}

void text_frame_features_row(AppState& s, const Palette& p, std::size_t index) {
  // The tags come from the preview font, so there is no row until that font exists and has at
  // least one feature.
  if (!doc(s).preview.preview_font || doc(s).preview.preview_font->feature_tags.empty()) return;
  const auto* frame = selected_item(s, index) ? std::get_if<TextFrame>(selected_item(s, index)) : nullptr;
  if (!frame) return;
  // A copy, because toggle_frame_feature changes the frame's own list while the loop is still
  // looking tags up.
  const std::vector<std::string> features = frame->features;
  form_row(p, "Features", kElementLabelWidth);
  // The content region is measured from the window, the item rectangles from the screen; adding
  // the window position lets the two be compared.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (const std::string& tag : doc(s).preview.preview_font->feature_tags) {
    const bool on = std::find(features.begin(), features.end(), tag) != features.end();
    // 60 is the room asked for the next button, whose real width is not measured. With the right
    // edge at 400, a last item ending at 330 keeps the button on the line (390 < 400), while one
    // ending at 345 sends it to a new line (405).
    if (ImGui::GetItemRectMax().x + 60 < right) ImGui::SameLine();
    if (choice_button(p, tag, on).clicked) toggle_frame_feature(s, index, tag);
  }
}

void text_frame_master_row(AppState& s, const Palette& p, std::size_t index) {
  const auto* frame = selected_item(s, index) ? std::get_if<TextFrame>(selected_item(s, index)) : nullptr;
  if (!frame || !doc(s).font) return;
  // Shown when the frame's master id matches none of the font's masters.
  std::string closed = "Master";
  for (const Master& m : doc(s).font->masters)
    if (m.id == frame->master) closed = m.name;
  // The id and the list are copied because the callback below calls set_frame_master while it is
  // still walking through them.
  const std::string current = frame->master;
  const std::vector<Master> masters = doc(s).font->masters;
  poster_master_row(p, closed, [&] {
    // The part after ## is not shown but counts in ImGui's id, so two masters of the same name
    // stay separate entries. The frame is given the master's location together with its id.
    for (const Master& m : masters)
      if (ImGui::Selectable((m.name + "##" + m.id).c_str(), m.id == current))
        set_frame_master(s, index, m.id, master_location(s, m.id));
  });
}

void text_frame_face_row(AppState& s, const Palette& p, std::size_t index) {
  const auto* frame = selected_item(s, index) ? std::get_if<TextFrame>(selected_item(s, index)) : nullptr;
  if (!frame) return;
  static constexpr std::pair<Face, std::pair<const char*, const char*>> faces[] = {
      {Face::Font, {"Fonte ouverte", "Open font"}},
      {Face::Label, {"Légende", "Label"}},
      {Face::LabelBold, {"Légende grasse", "Bold label"}}};
  const Face current = frame->face;
  // The table is indexed by the enumerator's number, so its order has to follow that of Face; the
  // remainder keeps the index within the three entries.
  const char* closed = tr(s.lang, faces[int(current) % 3].second.first, faces[int(current) % 3].second.second);
  const int label_record = form_row(p, tr(s.lang, "Fonte", "Typeface"), kElementLabelWidth);
  const RecordedWidget* label_cell = recorded_widget(label_record);
  // The hover state is taken out at once, so that the pointer into the widget record is not used
  // after more widgets are recorded.
  const bool label_hovered = label_cell && label_cell->hovered;
  ImGui::SameLine();
  ImGui::SetNextItemWidth(130);
  if (ImGui::BeginCombo("##poster-face", closed)) {
    for (const auto& [face, label] : faces)
      if (ImGui::Selectable(tr(s.lang, label.first, label.second), face == current)) set_text_face(s, index, face);
    ImGui::EndCombo();
  }
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = tr(s.lang, "Fonte", "Typeface");
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  w.rect = {{a.x, a.y}, {b.x, b.y}};
  w.id = ImGui::GetItemID();
  // Built by hand so that with_hover_text can serve the combo as it does the program's own
  // widgets. Hovering the label counts as hovering the combo. The rectangle and the id are read
  // from `w` before the last assignment moves it away.
  Response row;
  row.hovered = ImGui::IsItemHovered() || label_hovered;
  row.rect = w.rect;
  row.id = w.id;
  row.record = record_widget(std::move(w));
  with_hover_text(row, tr(s.lang,
                          "Les légendes sont en Pebble Mono, la fonte de Brambleway : elles restent lisibles quand "
                          "la fonte ne dessine pas tous les signes.",
                          "Labels are set in Pebble Mono, the Brambleway typeface: they stay readable when the font "
                          "does not draw every character."));
}

void poster_element_body(AppState& s, const Palette& p) {
  ensure_poster_state(s);
  ImGui::Dummy(ImVec2(0, 4));
  // Undone on both ways out of the function; a return added in between would leave whatever is
  // drawn next shifted.
  ImGui::Indent(12);
  const auto selection = doc(s).poster.selection;
  const Poster* poster = current_poster(s);
  // The selection is only an index and may outlive its item, so it is checked against the list and
  // not just for being set.
  if (!poster || !selection || *selection >= poster->items.size()) {
    element_empty_state(p, s.lang);
    ImGui::Unindent(12);
    return;
  }
  // The rows below work from this copy, and `frame` points into it, so the setters can change the
  // poster while the rest of the tab is drawn. Rows that take only the index read the live item
  // instead.
  const PosterItem copy = poster->items[*selection];
  const std::size_t index = *selection;
  strong_label(p, std::holds_alternative<TextFrame>(copy) ? tr(s.lang, "Cadre de texte", "Text frame")
                                                          : poster_item_label(copy, s.lang));
  if (const auto* frame = std::get_if<TextFrame>(&copy)) {
    std::string text = frame->text;
    // A request for one frame: SetKeyboardFocusHere acts on the next widget, so it has to stand
    // before the text field, and the flag is cleared at once or the field would take the focus
    // back on each frame.
    if (doc(s).poster.focus_frame_text) {
      ImGui::SetKeyboardFocusHere();
      doc(s).poster.focus_frame_text = false;
    }
    escape_keeps_typed_text("poster-frame-text");
    // A negative width means up to that distance from the right edge, so the field leaves 12 on
    // the right as the indent does on the left. The height is four lines plus 8.
    ImGui::InputTextMultiline("##poster-frame-text", &text, ImVec2(-12, ImGui::GetTextLineHeight() * 4 + 8));
    RecordedWidget w;
    w.role = WidgetRole::TextField;
    w.label = tr(s.lang, "Texte", "Text");
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    w.rect = {{a.x, a.y}, {b.x, b.y}};
    w.id = ImGui::GetItemID();
    record_widget(std::move(w));
    // The typing in one stay of the focus is one undo step.
    if (ImGui::IsItemActivated()) begin_poster_gesture(s, tr(s.lang, "Texte", "Text"));
    // Stored at each edit rather than when the focus leaves, and `text` is loaded from the frame
    // again on the next pass.
    if (ImGui::IsItemEdited()) set_frame_text(s, index, text);
    text_frame_master_row(s, p, index);
    text_frame_face_row(s, p, index);
    font_size_row(s, p, *frame, index);
    leading_row(s, p, *frame, index);
    tracking_row(s, p, *frame, index);
    text_alignment_rows(s, p, index);
    text_frame_features_row(s, p, index);
    text_colour_row(s, p, index);
  } else {
    shape_fill_row(s, p, index);
    // Whatever is not a text frame is taken for a shape; std::get throws if the item holds some
    // other kind, so a new kind of item needs a branch of its own.
    stroke_row(s, p, std::get<ShapeItem>(copy), index);
  }
  position_row(s, p, copy, index);
  item_size_row(s, p, copy, index);
  // Last, because duplicating or deleting changes the list that `index` counts in.
  item_actions(s, p, index);
  ImGui::Unindent(12);
}

// ---- Layers ----

std::string layer_row_detail(const PosterItem& item, Lang lang) {
  // The size is cut to whole millimetres for display only: a text frame of 120.5 by 80.2 reads
  // "text · 120 × 80" in English.
  const quillora::Rect r = poster_item_rect(item);
  const bool text = std::holds_alternative<TextFrame>(item);
  return fmt::format("{} · {} × {}", text ? tr(lang, "texte", "text") : tr(lang, "forme", "shape"),
                     // halves go to the even neighbour
                     std::llrint(r.x_max - r.x_min), std::llrint(r.y_max - r.y_min));
}

void poster_layer_row(const Palette& p, Lang lang, const PosterItem& item, bool selected, std::size_t index,
                      std::optional<std::size_t>& clicked) {
  // Rows can carry the same label, so the index goes into the id to keep them apart.
  ImGui::PushID(int(index));
  if (list_row(p, selected, poster_item_label(item, lang), layer_row_detail(item, lang)).clicked) clicked = index;
  ImGui::PopID();
}

// A higher index lies further forward, so up means index + 1. For item 1 of 3, ▲ asks for {1, 2}
// and ▼ for {1, 0}; the front item gets no ▲ and the back one no ▼. The move is only noted for the
// caller.
void stacking_buttons(const Palette& p, Lang lang, std::size_t index, std::size_t count,
                      std::optional<std::pair<std::size_t, std::size_t>>& move) {
  ImGui::Dummy(ImVec2(10, 0));
  // Written as an addition because the counts are unsigned: count - 1 would wrap round to a huge
  // number for an empty list.
  if (index + 1 < count) {
    ImGui::SameLine();
    if (describe_response(text_button(p, "▲"), std::nullopt, tr(lang, "Passer au-dessus", "Bring forward")).clicked)
      move = {index, index + 1};
  }
  if (index > 0) {
    ImGui::SameLine();
    if (describe_response(text_button(p, "▼"), std::nullopt, tr(lang, "Passer dessous", "Send backward")).clicked)
      move = {index, index - 1};
  }
}

void poster_layers_body(AppState& s, const Palette& p) {
  ensure_poster_state(s);
  const Poster* poster = current_poster(s);
  if (!poster) return;
  const std::vector<PosterItem> items = poster->items;
  ImGui::Dummy(ImVec2(0, 6));
  std::optional<std::size_t> clicked;
  std::optional<std::pair<std::size_t, std::size_t>> move;
  // Runs from the last item to the first, so the front of the stack heads the list. The test comes
  // before the decrement, which suits an unsigned index: three items give 2, 1, 0, and none gives
  // no pass.
  for (std::size_t i = items.size(); i-- > 0;) {
    const bool selected = doc(s).poster.selection == i;
    poster_layer_row(p, s.lang, items[i], selected, i, clicked);
    if (selected) stacking_buttons(p, s.lang, i, items.size(), move);
  }
  // Clicks take effect after the loop, so that all rows of one frame show the same selection and
  // order.
  if (clicked) doc(s).poster.selection = clicked;
  if (move) swap_poster_items(s, move->first, move->second);
}

// ---- Export window ----

std::optional<std::string> poster_export_panel(AppState& s) {
  // Returns the format clicked in this frame, or nothing; the export itself is left to the caller.
  const Palette& p = s.palette;
  PosterViewState& v = doc(s).poster;
  // Popped just before the return. An early return in between would leave the spacing on ImGui's
  // style stack.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 8));
  if (const Poster* poster = current_poster(s)) strong_label(p, poster->name);
  // The box stands for a number: any bleed above 0 shows as ticked, and the number is rewritten
  // only when the box is clicked. The crop marks are then set along with it, to the same state.
  bool bleed = v.export_options.bleed > 0;
  if (check_box(p, tr(s.lang, "Fond perdu 3 mm et repères de coupe", "3 mm bleed and crop marks"), bleed).changed) {
    v.export_options.bleed = bleed ? 3 : 0;
    v.export_options.crop_marks = bleed;
  }
  check_box(p, tr(s.lang, "Imprimer marges et grille (épreuve)", "Print margins and grid (proof)"),
            v.export_options.proof_guides);
  // With a single poster the choice would make no difference, so it is not shown.
  if (doc(s).font && doc(s).font->posters.size() > 1) {
    const std::size_t n = doc(s).font->posters.size();
    with_hover_text(check_box(p,
                              fmt::format(fmt::runtime(tr(s.lang, "PDF\u00A0: toutes les affiches ({} pages)",
                                                          "PDF: every poster ({} pages)")),
                                          n),
                              v.export_all_pdf),
                    tr(s.lang,
                       "Un seul PDF, une affiche par page, dans l'ordre du menu des affiches (une fiche : recto "
                       "puis verso)",
                       "One PDF, one poster per page, in the order of the poster menu (a type card: front then "
                       "back)"));
  }
  png_export_options(p, s.lang, v.png_dpi);
  std::optional<std::string> chosen;
  poster_export_format_buttons(p, chosen);
  // The format buttons stay usable while the font is building; this only tells the user to expect
  // a wait.
  if (!poster_current_font(s))
    muted_label(p, tr(s.lang, "La fonte compile encore : l'export attendra qu'elle soit prête.",
                      "The font is still building: export will wait for it."));
  if (!v.export_message.empty()) caption_label(p, v.export_message);
  ImGui::PopStyleVar();
  return chosen;
}

// ---- The options bar ----

void view_options_bar(AppState& s) {
  // Views not tested here have no bar, and the Board view has none while board_drawing is set.
  if (doc(s).view == View::Poster) poster_options(s);
  if (doc(s).view == View::Collisions) collisions_dock_panel(s);
  if (doc(s).view == View::Cross) cross_options(s);
  if (doc(s).view == View::Board && !doc(s).editor.board_drawing) board_options(s);
}

void poster_options(AppState& s) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  PosterViewState& v = doc(s).poster;
  // 1. A poster exists from here on; the fields show a copy taken now.
  ensure_poster_state(s);
  if (!current_poster(s)) return;
  // Held for the whole bar: the fields show the values from the start of the frame, even after a
  // setter further left has changed the poster.
  const Poster poster = *current_poster(s);
  ImGui::SetCursorPosY(5);
  ImGui::AlignTextToFramePadding();  // the title on the line of the fields beside it
  // 2. and 3. Title and picker.
  strong_label(p, tr(lang, "Affiche", "Poster"));
  if (doc(s).font->posters.size() >= 2) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150);
    const std::string closed = fmt::format("{}{} {}", tr(lang, "Affiche", "Poster"), name_separator(lang), poster.name);
    if (ImGui::BeginCombo("##poster-pick", closed.c_str())) {
      // The names are copied out before the loop, which calls choose_poster while it is still
      // listing them.
      const std::vector<std::string> names = [&] {
        std::vector<std::string> n;
        for (const Poster& each : doc(s).font->posters) n.push_back(each.name);
        return n;
      }();
      // The index after ## keeps posters of the same name apart: two called "A" become "A##0" and
      // "A##1", and both read "A".
      for (std::size_t i = 0; i < names.size(); ++i)
        if (ImGui::Selectable(fmt::format("{}##{}", names[i], i).c_str(), i == v.current_poster)) choose_poster(s, i);
      ImGui::EndCombo();
    }
  }
  // 4. New poster.
  ImGui::SameLine();
  if (describe_response(text_button(p, "+"), std::nullopt, tr(lang, "Nouvelle affiche", "New poster")).clicked)
    ImGui::OpenPopup("new-poster");
  // Applies to the next window begun. BeginPopup uses it up even when the popup is closed, so it
  // does not fall on a later window. At least 220 wide, with the height left free.
  ImGui::SetNextWindowSizeConstraints(ImVec2(220, 0), ImVec2(FLT_MAX, FLT_MAX));
  if (ImGui::BeginPopup("new-poster")) {
    // Filled by the entries and acted on after EndPopup, so the posters are not added while the
    // popup is being drawn.
    std::optional<SpecimenRequest> request;
    const char* card_hover =
        tr(lang,
           "Deux affiches en paysage, d'après les fiches de spécimen allemandes (norme DIN 16517) : "
           "jeu de caractères, fiche technique, cascade de corps au verso",
           "Two landscape posters after the German type specimen cards (DIN 16517 standard): "
           "character set, technical data, a waterfall of sizes on the back");
    if (ImGui::Selectable(tr(lang, "Spécimen", "Specimen"))) request = SpecimenRequest{};
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip(
          "%s",
          tr(lang,
             "Une page A4 : le nom, les alphabets et un texte d'essai, avec les seuls signes que la fonte dessine",
             "One A4 page: the name, the alphabets and a sample text, with only the characters the font draws"));
    // The two card entries differ only in the last value: false for A5, true for A4.
    if (ImGui::Selectable(tr(lang, "Fiche recto verso A5", "Type card, front and back, A5")))
      request = SpecimenRequest{2, 0, 0, false};
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", card_hover);
    if (ImGui::Selectable(tr(lang, "Fiche recto verso A4", "Type card, front and back, A4")))
      request = SpecimenRequest{2, 0, 0, true};
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", card_hover);
    if (!doc(s).preview.preview_font)
      muted_label(p, tr(lang, "La fonte compile : l'affiche viendra dès qu'elle sera prête.",
                        "The font is building: the poster will follow as soon as it is ready."));
    ImGui::EndPopup();
    if (request) add_specimen_posters(s, *request);
  }
  // 5. and 6. Format.
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  muted_label(p, "Format");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(96);
  const std::string format = page_format_label(poster, lang);
  // No entry is marked as selected; the closed field is what tells the current format.
  if (ImGui::BeginCombo("##poster-format", format.c_str())) {
    for (const PageFormat& f : page_formats())
      if (ImGui::Selectable(f.name, false)) set_page_format(s, f);
    ImGui::EndCombo();
  }
  // 7. Orientation.
  // The two buttons are as tall as the fields beside them: the strip's row
  // holds framed controls, and a taller button would pass its foot.
  const bool landscape = poster.width > poster.height;
  const float side = ImGui::GetFrameHeight();
  ImGui::SameLine();
  // Clicking the orientation already in force does nothing. A square page counts as portrait,
  // since landscape asks for a width greater than the height.
  if (rail_button(p, IconKind::PagePortrait, !landscape, "Portrait", side).clicked && landscape)
    set_page_landscape(s, false);
  ImGui::SameLine();
  if (rail_button(p, IconKind::PageLandscape, landscape, tr(lang, "Paysage", "Landscape"), side).clicked && !landscape)
    set_page_landscape(s, true);
  // 8. Margins, all four from the top one.
  ImGui::SameLine();
  muted_label(p, tr(lang, "Marges", "Margins"));
  ImGui::SameLine();
  // Only the top margin is shown, and a change overwrites all four: margins of 20, 15, 25 and 15
  // show as 20, and a drag to 21 makes them 21 all round. Left alone, the field keeps them
  // different.
  double margin = poster.margins[0];
  Response r = number_field("poster-margins", tr(lang, "Marges", "Margins"), margin, 64, {0.5f, 0.0, 80.0, "%g mm"});
  follow_gesture(s, r);
  if (r.changed) change_current_poster(s, [&](Poster& page) { page.margins = {margin, margin, margin, margin}; });
  // 9. and 10. Grid.
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  muted_label(p, tr(lang, "Grille", "Grid"));
  struct GridField {
    const char* id;
    const char* fr;
    const char* en;
    double value;
    NumberStyle style;
    float width;
  };
  // Refers to the copy taken above, so the setters below do not change it during the frame.
  const PageGrid& g = poster.grid;
  GridField fields[] = {
      {"poster-columns", "Colonnes", "Columns", double(g.columns), {0.1f, 1.0, 24.0, "%.0f col."}, 56},
      {"poster-gutter",
       "Gouttière",
       "Gutter",
       g.gutter,
       {0.2f, 0.0, 30.0, tr(lang, "gouttière %g mm", "gutter %g mm")},
       100},
      {"poster-rows", "Rangées", "Rows", double(g.rows), {0.1f, 0.0, 24.0, tr(lang, "rangées %.0f", "rows %.0f")}, 70},
      {"poster-baseline",
       "Grille de base",
       "Baseline grid",
       g.baseline,
       {0.25f, 0.0, 72.0, tr(lang, "base %.4g pt", "baseline %.4g pt")},
       90},
  };
  // The position in `fields` decides which grid member is written, so reordering the array means
  // renumbering the tests on i.
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    GridField& f = fields[i];
    ImGui::SameLine();
    Response fr = number_field(f.id, tr(lang, f.fr, f.en), f.value, f.width, f.style);
    follow_gesture(s, fr);
    if (!fr.changed) continue;
    const double value = f.value;
    change_current_poster(s, [&](Poster& page) {
      // Negative numbers are raised to 0 before the cast, which is undefined for them, and the
      // cast drops the fraction: 3.7 gives 3 columns. At least one column is kept, so 0.4 gives 1,
      // whereas 0 rows is allowed.
      if (i == 0) page.grid.columns = std::max<uint64_t>(uint64_t(std::max(value, 0.0)), 1);
      if (i == 1) page.grid.gutter = value;
      if (i == 2) page.grid.rows = uint64_t(std::max(value, 0.0));
      if (i == 3) page.grid.baseline = value;
    });
  }
  // 11. and 12. Show grid, snap.
  ImGui::SameLine();
  if (choice_button(p, tr(lang, "Afficher la grille", "Show grid"), g.show).clicked)
    change_current_poster(s, [](Poster& page) { page.grid.show = !page.grid.show; });
  ImGui::SameLine();
  // Unlike the grid switch, which belongs to the poster, snapping is a setting of the program: it
  // holds for all posters and is saved at the click.
  if (describe_response(
          accent_choice_button(p, tr(lang, "Aimant", "Snap"), s.settings.snap), s.settings.snap,
          tr(lang,
             "Les cadres s'aimantent aux colonnes, aux rangées, aux lignes de base et aux marges · Ctrl tenu : non",
             "Frames snap to columns, rows, baselines and margins · hold Ctrl: no"))
          .clicked) {
    s.settings.snap = !s.settings.snap;
    save_settings(s.settings);
  }
  // 13. Zoom group.
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  if (accent_button(p, tr(lang, "Exporter…", "Export…")).clicked) v.export_open = true;
  ImGui::SameLine();
  // Steps by a quarter and stops at 40 pixels per millimetre, about 1058 % on the label that
  // follows.
  if (describe_response(text_button(p, "+"), std::nullopt, tr(lang, "Agrandir", "Zoom in")).clicked)
    v.zoom = std::min(v.zoom * 1.25f, 40.0f);
  ImGui::SameLine();
  // The zoom is in pixels per millimetre, and 100 % is 96 pixels to the inch: 96 / 25.4 is about
  // 3.78, so a zoom of 7.56 reads 200 %.
  muted_label(p, fmt::format("{} %", std::lround(v.zoom / (96 / 25.4) * 100)));
  ImGui::SameLine();
  // Divides by the same factor, so one step out undoes one step in unless a limit was met; 0.2 is
  // the floor, about 5 %.
  if (describe_response(text_button(p, "−"), std::nullopt, tr(lang, "Réduire", "Zoom out")).clicked)
    v.zoom = std::max(v.zoom / 1.25f, 0.2f);
  ImGui::SameLine();
  // Only clears the flag; no zoom is worked out here.
  if (text_button(p, tr(lang, "Ajuster", "Fit")).clicked) v.fitted = false;
}

}  // namespace quillora::ui
