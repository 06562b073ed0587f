/*
 * Draws the window that sets up a new brush font, and builds that font. The window edits the
 * settings in s.handwritten directly, frame by frame, so they are up to date whenever the button
 * is pressed. The press is only noted while the window is being drawn; create_handwritten_font
 * runs after it has ended, installs the font as a document and prepares the editor for drawing.
 */
#include "app/ui/dialogs/handwritten_font.h"
#include "app/ui/placement.h"

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/services/reference_fonts.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/features/handwritten_font.h"
#include "core/model/glyph_set.h"

namespace quillora::ui {
namespace {

// A key that is none of the three tested gets the last label, which is how "latin-plus" is named.
// A new key needs its own line here, or it will show that label as well.
std::string charset_face(Lang l, const std::string& key) {
  if (key == "ascii") return "ASCII";
  if (key == "latin1") return "Latin-1";
  if (key == "upper") return tr(l, "Capitales", "Uppercase");
  return tr(l, "Europe de l'Ouest et centrale", "Western and Central Europe");
}

// Draws one labelled number field per metric. Each row points at a member of `h`, so a field
// writes straight into the settings and nothing is copied back.
void metric_grid(AppState& s, HandwrittenSettings& h) {
  const Lang l = s.lang;
  struct Row {
    double* value;
    const char* fr;
    const char* en;
  };
  const Row rows[] = {{&h.ascender, "Ascendante", "Ascender"},       {&h.cap_height, "Capitales", "Cap height"},
                      {&h.x_height, "Hauteur d'x", "x-height"},      {&h.descender, "Descendante", "Descender"},
                      {&h.connection_height, "Liaison", "Connection"}, {&h.italic_angle, "Pente (°)", "Slant (°)"}};
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
  for (const Row& r : rows) {
    const std::string label = tr(l, r.fr, r.en);
    // Keeps the label's place in the widget record, so that the field drawn next can be tied to
    // it.
    const int index = form_row(s.palette, label, 120);
    // The English name serves as the field's identity in both languages, so switching language
    // does not turn it into another widget.
    const Response field = number_field(r.en, label, *r.value, 120, NumberStyle{1, std::nullopt, std::nullopt, "%g"});
    // There may be no recorded widget for the field, hence the null check.
    if (RecordedWidget* w = recorded_widget(field.record)) w->labelled_by = index;
  }
  ImGui::PopStyleVar();
}

}  // namespace

// The document is installed first, because every later doc(s) has to reach the new font and not
// the one that was open before.
void create_handwritten_font(AppState& s) {
  HandwrittenDialog& d = s.handwritten;
  // A copy, so that the brush read below is the one the font was built with, whatever installing
  // the document does to `s`.
  const HandwrittenSettings chosen = d.settings;
  install_document(s, std::make_shared<Font>(build_handwritten_font(chosen)), std::nullopt);
  s.settings.brush_skeleton = true;
  // When no brush was chosen, the application's current brush and preset stay as they are.
  if (chosen.brush) {
    s.settings.brush = *chosen.brush;
    s.settings.brush_preset = d.brush_preset;
  }
  doc(s).editor.tool = Tool::Brush;
  d.open = false;
  std::vector<std::string> names;
  // Takes the first glyph whose first code point is the letter, so the tabs come in the order a,
  // b, c whatever the order in the font. A letter the character set lacks is passed over.
  for (uint32_t c : {uint32_t('a'), uint32_t('b'), uint32_t('c')})
    for (const auto& g : doc(s).font->glyphs)
      if (!g->unicodes.empty() && g->unicodes.front() == c) {
        names.push_back(g->name);
        break;
      }
  // Without any of the three letters no tab is opened, but the view still changes to Edit.
  if (!names.empty()) open_glyph_tab(doc(s).editor, names);
  doc(s).view = View::Edit;
  s.show_welcome = false;
  s.status_text = tr(s.lang, "Fonte manuscrite créée\xC2\xA0: dessinez les squelettes, le pinceau fait le trait.",
                     "Handwritten font created: draw the skeletons, the brush makes the stroke.");
}

void new_handwritten_font_dialog(AppState& s) {
  HandwrittenDialog& d = s.handwritten;
  if (!d.open) return;
  const Lang l = s.lang;
  const Palette& p = s.palette;
  HandwrittenSettings& h = d.settings;
  // The settings start from the French preset whatever the interface language, so its family name
  // is replaced here; any other name is left alone.
  if (l == Lang::En && h.family == "Manuscrite") h.family = "Handwritten";
  // Separate from d.open because the window's own close box clears this one, while Cancel and
  // Escape clear d.open. The two are joined after the window has ended.
  bool open = true;
  bool create = false;
  // ImGui takes the identity from the part after ###, so the window stays the same one when its
  // title changes language.
  const std::string title =
      std::string(tr(l, "Nouvelle fonte manuscrite", "New handwritten font")) + "###handwritten-font";
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = 360, .max_width = 360})) {
    ImGui::PushItemWidth(340);
    tinted_label_info(p.text_muted, tr(l, "Famille", "Family"));
    text_field(p, "family", tr(l, "Famille", "Family"), h.family, "", proportional(kBodyTextSize), 340);
    vertical_space(4);
    metric_grid(s, h);
    vertical_space(4);
    tinted_label_info(p.text_muted, tr(l, "Pinceau d'encrage", "Inking brush"));
    const auto presets = brush_presets();
    const std::string none = tr(l, "aucun (contours fermés)", "none (closed outlines)");
    // An index past the end stands for no brush, so it is checked before each use as an index.
    const std::string face =
        d.brush_preset < presets.size() ? brush_display_name(presets[d.brush_preset].name, l) : none;
    ImGui::SetNextItemWidth(220);
    if (ImGui::BeginCombo("##cursive-brush", face.c_str())) {
      for (size_t i = 0; i < presets.size(); ++i) {
        // Keeps two presets apart even if their display names are the same.
        ImGui::PushID(static_cast<int>(i));
        selectable_value(d.brush_preset, i, brush_display_name(presets[i].name, l));
        ImGui::PopID();
      }
      if (selectable_button(d.brush_preset >= presets.size(), none).clicked) d.brush_preset = presets.size();
      ImGui::EndCombo();
    }
    // Derived anew each frame from the index, which is what the list above changes. With 4
    // presets, index 1 copies the second brush and index 4 clears it.
    h.brush = d.brush_preset < presets.size() ? std::optional<Brush>(presets[d.brush_preset]) : std::nullopt;
    tinted_label_info(p.text_muted, tr(l, "Jeu de caractères", "Character set"));
    ImGui::SetNextItemWidth(220);
    if (ImGui::BeginCombo("##cursive-charset", charset_face(l, h.charset).c_str())) {
      // The keys are what the settings store; the labels are for display and follow the language.
      for (const char* key : {"ascii", "latin1", "latin-plus"})
        selectable_value(h.charset, std::string(key), charset_face(l, key));
      ImGui::EndCombo();
    }
    vertical_space(4);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 340);
    tinted_label_info(p.text_muted, tr(l, "Fantômes de référence (gris, derrière le dessin, à tracer par-dessus)",
                                       "Reference ghosts (grey, behind the drawing, to trace over)"));
    // The reference buttons act on the application at once and are not part of the settings, so
    // Cancel does not take them back.
    if (text_button(p, tr(l, "Choisir…", "Choose…")).clicked) choose_reference_font(s);
    ImGui::SameLine(0, 6);
    if (text_button(p, "Inter").clicked) load_reference_font(s, std::nullopt);
    muted_label(p, tr(l,
                      "Une fonte manuscrite en référence donne des fantômes à tracer au pinceau ; la note du glyphe "
                      "garde son nom et sa licence.",
                      "A handwritten reference font gives ghosts to trace with the brush; the glyph note keeps its "
                      "name and licence."));
    vertical_space(4);
    check_box(p, tr(l, "Lettres liées (écriture attachée) : ancres entry et exit sur la ligne de liaison (feature curs)",
                    "Joined letters (connected script): entry and exit anchors on the connection line (curs feature)"),
              h.joined);
    // Shown only while the box is ticked; the automatically sized window grows and shrinks with
    // it.
    if (h.joined)
      muted_label(p, tr(l,
                        "Les ancres se posent sur les lettres dessinées : une fois l\xE2\x80\x99" "alphabet tracé, "
                        "lancez Automatisations › Poser les ancres de liaison. Pour une écriture aux lettres "
                        "détachées, laissez décoché.",
                        "Anchors go on drawn letters: once the alphabet is drawn, run Automations › Place connection "
                        "anchors. For handwriting with separate letters, leave this unticked."));
    check_box(p, tr(l, "Formes initiales et finales des minuscules (a.init, a.fina → calt)",
                    "Initial and final lowercase forms (a.init, a.fina → calt)"),
              h.initial_final);
    vertical_space(6);
    muted_label(p, tr(l,
                      "Chaque glyphe porte le pinceau : dessinez les squelettes à la plume ou au pinceau en mode "
                      "Squelette, le pinceau fait le trait. La ligne de liaison est un repère global ; "
                      "Automatisations › Recalculer les ancres de liaison les remet d\xE2\x80\x99" "accord avec le dessin.",
                      "Every glyph carries the brush: draw skeletons with the pen or the brush in Skeleton mode, the "
                      "brush makes the stroke. The connection line is a global guide; Automations › Recompute "
                      "connection anchors brings them back in line with the drawing."));
    ImGui::PopTextWrapPos();
    vertical_space(6);
    if (accent_button(p, tr(l, "Créer la fonte", "Create the font")).clicked) create = true;
    ImGui::SameLine(0, 6);
    // Only closes the window: the values already typed are in d.settings and remain there.
    if (text_button(p, tr(l, "Annuler", "Cancel")).clicked) d.open = false;
    ImGui::PopItemWidth();
    // Escape closes the window as Cancel does.
    close_on_escape(d.open);
  }
  // ImGui wants this call even when the window's contents were skipped.
  ImGui::End();
  if (!open) d.open = false;
  // Done last, once the window is closed off, since it replaces the active document. It also
  // clears d.open itself.
  if (create) create_handwritten_font(s);
}

}  // namespace quillora::ui
